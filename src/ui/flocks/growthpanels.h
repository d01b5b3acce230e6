#pragma once

#include "core/flocks/growthcompare.h"
#include "core/flocks/targetbook.h"

#include <QLocale>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class AppContext;

// Which target curve the current flock is compared with, and the way to the curves and to the
// export of the day table.
class GrowthTargetPanel : public QWidget
{
    Q_OBJECT
public:
    explicit GrowthTargetPanel(QWidget* parent);
    void translate(AppContext& dm);
    // Lists the curves and shows the flock's choice.
    void load(AppContext& dm, int flockId);

Q_SIGNALS:
    // The user chose another curve (or "by breed" or none).
    void choiceChanged(const TargetBook::Choice& choice);
    void curvesRequested();
    void exportRequested();
    void printRequested();

private:
    QLabel* m_caption = nullptr;
    QComboBox* m_choice = nullptr;
    QPushButton* m_curvesButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_printButton = nullptr;
};

// The flock's weighing days against its target, one row per day; alert days are highlighted.
class GrowthDaysPanel : public QWidget
{
    Q_OBJECT
public:
    explicit GrowthDaysPanel(QWidget* parent);
    void translate(AppContext& dm);
    void show(const QList<GrowthDay>& days, const QLocale& locale);

    static QColor alertColor() { return QColor(255, 205, 205); }

private:
    QTableWidget* m_grid = nullptr;
    bool m_u15 = false;
};
