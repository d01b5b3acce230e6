#pragma once

#include "core/analysis/histogram.h"
#include "core/analysis/selection.h"
#include "core/analysis/statblock.h"

#include <QDateTime>
#include <QImage>
#include <QString>

class Tdm;

// Statistics of the main selection, in display units.
struct TAuswertung
{
    double avg = 0;
    double min = 0;
    double max = 0;
    double stda = 0;
    double varianz = 0; // CV as a fraction
    double unif = 0;    // percent
};

// Identity of the selection.
struct TDatenbankData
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
// Arithmetic: value/mt and sum(value)/sum(mt) are left to SQLite, so for whole-gram weighings
// both are integer quotients (truncated) before the unit factor applies, exactly as the stored
// numbers have always been evaluated; weighings stored with decimals divide exactly.
//
// Every query throws DbError on failure; values set before the failing step stay.
class TEvaluation
{
public:
    explicit TEvaluation(Tdm& dm);

    Selection sel;
    TAuswertung Auswertung;
    TDatenbankData DatenbankData;
    // Label texts: earliest time, "-" latest time, translated "Datum" and the date.
    QString lblMinTime, lblMaxTime, lbldate;
    THistogram histo;
    QImage I_Histo;  // the chart
    QImage I_arrow;  // the overflow arrow strip above it

    // The row click: reset, statistics, weighing list (optional), histogram. Does not read the
    // gender or unit: the window sets sel.gender and sel.unit first (CheckGender, einheitladen).
    void onRowClick(bool fillWeighingList = true);

    // Step 1 of a row click: Anzahl, avg, stda, varianz, unif, house to 0, sn empty.
    void resetSelectionValues();
    // The statistics for the current series sel.currentId (and the weighing list of the data
    // module when fillWeighingList).
    void loadDBData(bool fillWeighingList = true);
    void getValues(int t, bool nomulti = false);
    void getSTDA(int t);
    void getUni(int t);
    bool CheckMulti(int ID);
    void getcount(int ID);
    void testseriesdata(int t);

    // Panels with statistics, histogram and weighing list are shown only with data.
    bool hasData() const { return sel.currentId > 0 && DatenbankData.Anzahl > 0; }

    // The main window's statistics block (mode 0, font size 15 before the language rules).
    TStatBlock statBlock(int language, int schriftgr = 15) const;

    // zeichnegrafik: clear, count, frame and bars on I_Histo/I_arrow (sized width x 314 and
    // width x 52; width at least 644). `distributor` is the [General] distributor value.
    void zeichnegrafik(int width = THistogram::MinChartWidth, const QString& distributor = QString());
    // Interval box: the captions of items 0..8 in the current unit.
    QStringList intervalCaptions() const;
    // checkBorderHisto(number): the caption for 0..8; for 9 applies the chosen item and redraws.
    QString checkBorderHisto(int number, int chosenItem = -1);

private:
    Tdm& m_dm;
    QString m_distributor;
    int m_width = THistogram::MinChartWidth;
};
