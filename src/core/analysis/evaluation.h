#pragma once

#include "core/analysis/histogram.h"
#include "core/analysis/histogramchart.h"
#include "core/analysis/selection.h"
#include "core/analysis/statblock.h"
#include "core/db/rowkeys.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class Database;
class StoredWeighingsModel;
class Translator;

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
    SummaryStatistics stats;
    int birds = 0;            // birds: sum of mt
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
Figures figuresFor(Database& db, const Selection& sel, int t, RowKeys* keys = nullptr);
inline Figures figuresFor(Database& db, const Selection& sel)
{
    return figuresFor(db, sel, sel.currentId);
}

// Identity of the selection.
struct SelectionIdentity
{
    int birds = 0; // birds: sum of mt
    QString sn;
    QDateTime date;
    int house = 0;
    int farm = 0;
};

// When the selection was weighed, as the statistics block shows it: the earliest and latest time
// of day (over several days the first and the last weighing with the latter's date), and the
// day of the earliest weighing. Kept from the last selection that had weighings.
struct WeighingTimes
{
    QString earliest;
    QString latest;
    QDate date;
    bool known = false; // a selection with weighings was evaluated
};

// The rows the weighing list shows for the evaluated selection: its WHERE clause, the unit
// factor and, when the figures' pass read those same rows, their keys (a large selection is not
// read twice).
struct WeighingListRows
{
    QString whereClause;
    double factor = 1.0;
    std::optional<RowKeys> keys;
};
// Fills a weighing list with the rows; the keys are handed over.
void showWeighingList(StoredWeighingsModel& list, WeighingListRows&& rows);

// The evaluation of the main window's selection as a value: the window fills `sel` from its list
// and gender buttons, calls evaluateCurrent() (or the single steps), and renders the figures, the
// times and the histogram's counts (HistogramChart draws them at the width it shows).
//
// The statistics come from figuresFor(); the evaluation keeps the figures of the selection it
// last computed, which the window shows and hands on as const input.
//
// Every query throws DbError on failure; values set before the failing step stay.
class Evaluation
{
public:
    Evaluation(Database& db, Translator& translator);

    Selection sel;
    SummaryStatistics stats;
    SelectionIdentity identity;
    WeighingTimes times;
    Histogram histo;
    // Filled when a step asks for the weighing list; taken by whoever shows the list.
    std::optional<WeighingListRows> weighingList;

    // The row click: reset, statistics, weighing list rows (optional), histogram counts. Does not
    // read the gender or unit: the window sets sel.gender and sel.unit first.
    void evaluateCurrent(bool fillWeighingList = true);
    // The row click on the given selection, which becomes the one evaluated.
    void evaluate(const Selection& s, bool fillWeighingList = true);
    // Reset and statistics of the given selection without the histogram (exports, the command
    // line).
    void computeFigures(const Selection& s, bool fillWeighingList = false);
    // The statistics and weighing list again for a selection shown in another unit.
    void refreshFigures(const Selection& s);
    // The figures again, for texts that follow the UI language now chosen (a date in the latest
    // time); the weighing list stays as it is.
    void relabel();

    // Step 1 of a row click: count, avg, spread, uniformity, house to 0, sn empty.
    void resetSelectionValues();
    // The statistics for the current series sel.currentId (and the weighing list rows when
    // fillWeighingList).
    void loadFigures(bool fillWeighingList = true);
    // Applies figures computed elsewhere (count, values, times).
    void setFigures(const Figures& f);
    void readValues(int t);
    void readSpread(int t);
    void readUniformity(int t);
    bool onlySingleBirds(int ID);
    void readBirdCount(int ID);
    void lookUpSeries(int t);
    // The same lookup as a value, for callers that must not change the evaluation.
    SelectionIdentity seriesData(int t) const;
    // The date line's text for a date: translated "Datum" and the short date.
    QString dateLabel(const QDate& d) const;
    // The three time texts of the statistics block: the date line, the earliest time and "-"
    // with the latest. The date line stays empty until a selection with weighings was seen.
    QString dateText() const { return times.known ? dateLabel(times.date) : QString(); }
    QString earliestText() const { return times.earliest; }
    QString latestText() const { return QLatin1Char('-') + times.latest; }

    // Panels with statistics, histogram and weighing list are shown only with data.
    bool hasData() const { return sel.currentId > 0 && identity.birds > 0; }

    // The main window's statistics block (font size 15 before the language rules). Numbers
    // follow the language's locale.
    StatBlock statBlock(UiLanguage::Position language, int fontSize = 15) const;

    // Counts the selection's birds into the histogram's classes: fits the range first for the
    // automatic interval.
    void countHistogram();
    // How the chart of these counts is drawn; `orange` for the distributor that asks for it.
    HistogramChart::Style chartStyle(bool orange) const;
    // Interval box: the captions of items 0..8 in the current unit, then "Automatisch".
    QStringList intervalCaptions() const;
    // The caption of interval item 0..8 in the current unit.
    QString intervalCaption(int item) const;
    // Applies the chosen interval item and counts again.
    void chooseInterval(int item);
    // For the automatic item: fits the histogram's range to the weights of the selection.
    void fitHistogramToSelection();

private:
    Database& m_db;
    Translator& m_translator;
    QString tr(const QString& german) const;
    // The times of figures that cover weighings; without any the earlier ones stay.
    void setTimes(const Figures& f);
    // The birds by weight of the selection loadFigures last read.
    WeightCounts m_counts;
    Selection m_countsFor;
    bool m_countsValid = false;
};
