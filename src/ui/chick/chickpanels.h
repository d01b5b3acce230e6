#pragma once

#include "core/chick/chickmode.h"
#include "core/chick/chicksession.h"

#include <QFrame>
#include <QPointer>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QAbstractItemModel;
class QItemSelectionModel;

using ChickTr = std::function<QString(const QString&)>;

// The fields and buttons of the chick weighing: tare, house number, and the commands.
class ChickControlPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ChickControlPanel(QWidget* parent);
    void translate(const ChickTr& tr);
    // The mode button names the weighing mode and explains it in its tooltip.
    void showMode(ChickMode mode, const ChickTr& tr);
    // The button that writes test series is there for the technician only.
    void setDebugVisible(bool on);

Q_SIGNALS:
    void tareTextChanged(const QString& text);
    void houseTextChanged(const QString& text);
    void tareRequested();
    void modeSwitchRequested();
    void finishRequested();
    void endRequested();
    void statisticsToggled(bool on);
    void testDataRequested();

private:
    QLabel* m_tareLabel = nullptr;
    QLabel* m_houseLabel = nullptr;
    QLabel* m_modeLabel = nullptr;
    QLineEdit* m_tare = nullptr;
    QLineEdit* m_house = nullptr;
    QPushButton* m_tareButton = nullptr;
    QPushButton* m_modeButton = nullptr;
    QPushButton* m_finishButton = nullptr;
    QPushButton* m_endButton = nullptr;
    QPushButton* m_statisticsButton = nullptr;
    QPushButton* m_testDataButton = nullptr;
};

// The live weight, the procedure's status and the results of the current series.
class ChickLivePanel : public QFrame
{
    Q_OBJECT
public:
    explicit ChickLivePanel(QWidget* parent);
    void translate(const ChickTr& tr);

    void showLiveWeight(const QString& text);
    void showStatus(const QString& text);
    void showState(ChickState state);
    void showGross(const QString& text);
    void showResults(const QString& average, const QString& net);
    // The procedure's step is shown to the technician only.
    void setDebugVisible(bool on);

private:
    QLabel* m_liveWeight = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_gross = nullptr;
    QLabel* m_net = nullptr;
    QLabel* m_average = nullptr;
    QLabel* m_step = nullptr;
    QLabel* m_grossCaption = nullptr;
    QLabel* m_netCaption = nullptr;
    QLabel* m_averageCaption = nullptr;
    // Until the balance sends its first weight the live field says so in the user's language.
    bool m_noWeight = true;
};

// The chick series stored so far, and the log of the current session.
class ChickSeriesPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ChickSeriesPanel(QWidget* parent);
    void translate(const ChickTr& tr);
    void setModel(QAbstractItemModel* model, const ChickTr& tr);
    // Every visible column as wide as the grid allows.
    void fillWidth(bool on);
    void appendLog(const QString& line);
    // The row of the series the user chose; -1 when none.
    int currentRow() const;

Q_SIGNALS:
    void currentSeriesChanged();
    void fillWidthToggled(bool on);

private:
    QTableView* m_seriesGrid = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QPushButton* m_fillButton = nullptr;
    QLabel* m_listCaption = nullptr;
    QLabel* m_logCaption = nullptr;
    QPointer<QItemSelectionModel> m_watched;
    bool m_fill = false;
};

// The weighings of the series chosen in the list, with their count and average.
class ChickStatsPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ChickStatsPanel(QWidget* parent);
    void translate(const ChickTr& tr);
    // `weight` writes the weight column as the rest of the window writes weights.
    void setModel(QAbstractItemModel* model, const ChickTr& tr, std::function<QString(double)> weight);
    void setSummary(const QString& text);

Q_SIGNALS:
    void timeZoneRequested();

private:
    QTableView* m_weighingsGrid = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_timeZoneButton = nullptr; // the system's time zone
    QLabel* m_caption = nullptr;
};
