#pragma once

#include "core/analysis/evaluation.h"
#include "core/db/gender.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class Database;
class EventLog;
class PageStore;
class Translator;
class QColor;

// The evaluation report: the main window's current evaluation written into the report
// engine's page store, in portrait page units (695 x 983). Page 1 holds the header, the
// statistics box, the histogram and 100 weighings; every later page the header, the statistics
// box and 160 weighings.
//
// The statistics are the values the evaluation last computed, taken as const input: the report
// never changes the window's evaluation. Only the weighing list and the header series are
// queried. Query errors reach the caller as DbError.
class EvaluationReport
{
public:
    EvaluationReport(Database& db, Translator& translator, EventLog& log, const Evaluation& eval,
                     PageStore& store);

    // The UI language; dates and numbers follow its locale.
    UiLanguage::Position language = UiLanguage::German;
    // The width the window shows the histogram in; the report draws it at least
    // Histogram::MinChartWidth wide.
    int chartWidth = Histogram::MinChartWidth;
    // Product name in the title; empty means the configured brand's.
    QString productName;
    // Taken from the clock when the report starts.
    QDateTime printDate;
    // Called for every page started with the orientation ("Hoch"); the preview sets up its
    // rulers and factors there. Without it the store's orientation is set directly.
    std::function<void(const QString&)> setUpPage;

    // The whole report: page 1 emptied, header, statistics, histogram, weighing list. Does
    // nothing and returns false when there is no current series or no bird.
    bool writeReport();

    void writeHeader();
    void writeStatistics(int t);
    void writeStatisticsRows(const QString& p, int xkor, int ykor, int yfak, int xminus, int schriftgr);
    void writeHistogram();
    void writeWeighings(int t);

    // The pages a report for `anzahl` single weighings needs; "<max>" starts from it and ends
    // as the number of pages the rows really filled.
    static int expectedPages(int anzahl);

    // Label and value x of the statistics box's six columns for a language position; other
    // positions get the German table.
    struct Columns
    {
        std::array<int, 6> label;
        std::array<int, 6> value;
    };
    static Columns columnsFor(UiLanguage::Position language);

    // The series named in the statistics box, as the last box looked it up.
    const SelectionIdentity& header() const { return m_head; }

    // The weight text of one list row.
    QString weightText(double valu, int mt, int gn) const;
    static QString genderSign(Gender g);

private:
    QString tr(const QString& german) const;
    void text(int x, int y, int size, int style, const QString& s, const QString& align,
              const QColor& colour);
    void newPage();

    QLocale locale() const;

    Database& m_db;
    Translator& m_translator;
    EventLog& m_log;
    const Evaluation& m_eval;
    SelectionIdentity m_head;
    PageStore& m_store;
    // Width in page units of a text on the screen page (one unit per pixel at 96 dpi), the
    // widest the text ever gets: printers render the same point size smaller relative to the
    // page. Without a GUI application there are no font metrics, and 0 is returned.
    int screenWidth(const QString& text, int size, bool bold = false) const;
    struct Widths
    {
        std::shared_ptr<QFontMetricsF> metrics;
        QHash<QString, int> byText;
    };
    mutable QHash<int, Widths> m_widths;
    QString m_distributor;
};
