#pragma once

#include <QFrame>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QAbstractItemModel;

using ChickTr = std::function<QString(const QString&)>;

// The fields and buttons of the chick weighing: tare, house number, and the commands.
class ChickControlPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ChickControlPanel(QWidget* parent);
    void translate(const ChickTr& tr);
    // The mode button names the weighing mode ("0", "1", "2") and explains it in its tooltip.
    void showMode(const QString& mode, const ChickTr& tr);

    QLineEdit* etara = nullptr;
    QLineEdit* estall = nullptr;
    QPushButton* bntTara = nullptr;
    QPushButton* btnmode = nullptr;
    QPushButton* Button2 = nullptr; // "Abschließen"
    QPushButton* btnend = nullptr;
    QPushButton* Button1 = nullptr; // statistics panel on and off
    QPushButton* Button3 = nullptr; // "TestData", debug only

private:
    QLabel* m_tareLabel = nullptr;
    QLabel* m_houseLabel = nullptr;
    QLabel* m_modeLabel = nullptr;
};

// The live weight, the procedure's status and the results of the current series.
class ChickLivePanel : public QFrame
{
    Q_OBJECT
public:
    explicit ChickLivePanel(QWidget* parent);
    void translate(const ChickTr& tr);

    QLabel* lbllivegewicht = nullptr;
    QLabel* lblstatus = nullptr;
    QLabel* lblbrutto = nullptr;
    QLabel* lblgewichteier = nullptr;
    QLabel* lblavgproei = nullptr;
    QLabel* Label18 = nullptr; // the procedure's step, debug only

private:
    QLabel* m_bruttoCaption = nullptr;
    QLabel* m_nettoCaption = nullptr;
    QLabel* m_avgCaption = nullptr;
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

    QTableView* dbtestkern = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPushButton* Button6 = nullptr;

private:
    QLabel* m_listCaption = nullptr;
    QLabel* m_logCaption = nullptr;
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

    QTableView* dbmeasure = nullptr;
    QLabel* lblsummary = nullptr;
    QPushButton* Button9 = nullptr; // the system's time zone

private:
    QLabel* m_caption = nullptr;
};
