#pragma once

#include "core/flocks/growthcompare.h"
#include "core/flocks/targetbook.h"

#include <QLocale>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class Tdm;

// Which target curve the current flock is compared with, and the way to the curves and to the
// export of the day table.
class GrowthTargetPanel : public QWidget
{
    Q_OBJECT
public:
    explicit GrowthTargetPanel(QWidget* parent);
    void translate(Tdm& dm);
    // Lists the curves and shows the flock's choice.
    void load(Tdm& dm, int flockId);

    QLabel* lblTarget = nullptr;
    QComboBox* cbTarget = nullptr;
    QPushButton* btnCurves = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnPrint = nullptr;

Q_SIGNALS:
    // The user chose another curve (or "by breed" or none).
    void choiceChanged(const TargetBook::Choice& choice);
};

// The flock's weighing days against its target, one row per day; alert days are highlighted.
class GrowthDaysPanel : public QWidget
{
    Q_OBJECT
public:
    explicit GrowthDaysPanel(QWidget* parent);
    void translate(Tdm& dm);
    void show(const QList<GrowthDay>& days, const QLocale& locale);

    static QColor alertColor() { return QColor(255, 205, 205); }

    QTableWidget* grid = nullptr;

private:
    bool m_u15 = false;
};
