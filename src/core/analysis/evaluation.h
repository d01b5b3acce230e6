#pragma once

#include "core/analysis/histogram.h"
#include "core/analysis/selection.h"
#include "core/analysis/statblock.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>

class RowKeys;
class AppContext;

// Statistics of the main selection, in display units.
struct SummaryStatistics
{
    double avg = 0;
    double min = 0;
    double max = 0;
    double stda = 0;
    double varianz = 0; // CV as a fraction
    double unif = 0;    // percent
    // Whether stda/varianz and unif were computed: a single bird has no spread, and group
    // weights say nothing about how even the birds are. What was not computed is shown as "–".
    bool stdaComputed = false;
    bool unifComputed = false;
};

// The figures of one selection as a value: computed from a Selection in one pass over its
// weighings and handed to whoever shows them (window, report, export, command line).
struct Figures
{
    SummaryStatistics Auswertung;
    int Anzahl = 0;           // birds: sum of mt
    int weighings = 0;        // rows
    bool multi = false;       // a selected series holds a weighing of several birds
    QString minTime, maxTime; // earliest and latest time of day, "HH:mm:ss"
    QDate date;               // date of the earliest weighing
    WeightCounts perBird;    // the birds by whole grams, for the histogram of any interval
};

// The figures of `sel` for series t (the current series when nothing is selected, or the
// single-series flag is set). Mean and spread in real arithmetic; the uniformity band is
// decided in grams, so that a unit's rounding never moves a weighing across a limit.
// With `keys`, the keys of the rows the figures cover are collected too (see scanWeighings).
// Throws DbError.
Figures figuresFor(AppContext& dm, const Selection& sel, int t, RowKeys* keys = nullptr);
inline Figures figuresFor(AppContext& dm, const Selection& sel)
{
    return figuresFor(dm, sel, sel.currentId);
}

// Identity of the selection.
struct SelectionIdentity
{
    int Anzahl = 0; // birds: sum of mt
    QString sn;
    QDateTime date;
    int house = 0;
    int farm = 0;
};

// The evaluation of the main window's selection: the window fills `sel` from its list and
// gender buttons, calls onRowClick() (or the single steps), and reads the values, the texts of
// the statistics block and labels, and the histogram images.
//
// The statistics come from figuresFor(); the evaluation keeps the figures of the selection it
// last computed, which the window shows and hands on as const input.
//
// Every query throws DbError on failure; values set before the failing step stay.
class Evaluation
{
public:
    explicit Evaluation(AppContext& dm);

    Selection sel;
    SummaryStatistics Auswertung;
    SelectionIdentity DatenbankData;
    // Label texts: earliest time, "-" latest time, translated "Datum" and the date.
    QString lblMinTime, lblMaxTime, lbldate;
    Histogram histo;
    QImage I_Histo; // the chart
    QImage I_arrow; // the overflow arrow strip above it

    // The row click: reset, statistics, weighing list (optional), histogram. Does not read the
    // gender or unit: the window sets sel.gender and sel.unit first (CheckGender, einheitladen).
    void onRowClick(bool fillWeighingList = true);
    // The row click on the given selection, which becomes the one evaluated.
    void evaluate(const Selection& s, bool fillWeighingList = true);
    // Reset and statistics of the given selection without the histogram (exports, the command
    // line).
    void computeFigures(const Selection& s, bool fillWeighingList = false);
    // The statistics and weighing list again for a selection shown in another unit.
    void refreshFigures(const Selection& s);
    // The date and time labels of the statistics again, in the UI language now chosen; the
    // weighing list stays as it is.
    void relabel();

    // Step 1 of a row click: Anzahl, avg, stda, varianz, unif, house to 0, sn empty.
    void resetSelectionValues();
    // The statistics for the current series sel.currentId (and the weighing list of the data
    // module when fillWeighingList).
    void loadDBData(bool fillWeighingList = true);
    // Applies figures computed elsewhere (count, values, labels).
    void setFigures(const Figures& f);
    void getValues(int t);
    void getSTDA(int t);
    void getUni(int t);
    bool CheckMulti(int ID);
    void getcount(int ID);
    void testseriesdata(int t);
    // The same lookup as a value, for callers that must not change the evaluation.
    SelectionIdentity seriesData(int t) const;
    // The date label's text for a date: translated "Datum" and the short date.
    QString dateLabel(const QDate& d) const;

    // Panels with statistics, histogram and weighing list are shown only with data.
    bool hasData() const { return sel.currentId > 0 && DatenbankData.Anzahl > 0; }

    // The main window's statistics block (mode 0, font size 15 before the language rules).
    // Numbers follow the language's locale.
    StatBlock statBlock(int language, int schriftgr = 15) const;

    // zeichnegrafik: clear, count, frame and bars on I_Histo/I_arrow (sized width x 314 and
    // width x 52; 644 wide unless a window asks for another width, at least 400). `distributor`
    // is the [General] distributor value.
    void zeichnegrafik(int width = Histogram::MinChartWidth, const QString& distributor = QString());
    // Interval box: the captions of items 0..8 in the current unit, then "Automatisch".
    QStringList intervalCaptions() const;
    // checkBorderHisto(number): the caption for 0..8; for 9 applies the chosen item and redraws.
    QString checkBorderHisto(int number, int chosenItem = -1);
    // For the automatic item: fits the histogram's range to the weights of the selection.
    void fitHistogramToSelection();

private:
    AppContext& m_dm;
    QString m_distributor;
    int m_width = Histogram::MinChartWidth;
    // The birds by weight of the selection loadDBData last read.
    WeightCounts m_counts;
    Selection m_countsFor;
    bool m_countsValid = false;
};
