#pragma once

#include "core/analysis/evaluation.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

class Dialogs;
class AppContext;

// The export button of the main window: the weighings of the selected test series, under a
// short statistics block, as a TAB-separated UTF-16 text file that spreadsheets open.
//
// One series gives one file (mode 0). With several selected the user chooses one file for all
// of them (mode 1, "together") or one file per series (mode 2, "single"); mode 2 computes each
// file's statistics for its series alone.
class CsvExport
{
public:
    enum class Mode { One = 0, Together = 1, Single = 2 };

    // The statistics and the selection are those of `eval`, read and never changed: mode 2
    // computes each series' figures on its own.
    CsvExport(AppContext& dm, const Evaluation& eval, Dialogs& dialogs);

    // Decimal separator and short date of the proposals; the user's locale (the UI language's
    // in the program) unless a caller sets another.
    QLocale locale;
    // The folder of a chosen file becomes [Export] dir, where the next save dialog starts. A
    // script's output folder is not the user's choice, and an export only reads otherwise: a
    // caller without a person (floka-cli) leaves settings.ini alone.
    bool remembersFolder = true;

    // The button: acts only when the current series has an _id > 0 and birds in the selection.
    void exportCurrentSeries();
    // n selected rows (0 counts as 1): one file, or the question together/single/cancel.
    void exportSeries(int id, int selectedRows);
    // Mode 0: the series `id` (or the selected rows, when there are any) into one file.
    void csvExport(int id);
    void exportTogether();
    void exportSingle();

    // The files written by the last run, in order (for callers that report them).
    QStringList written() const { return m_written; }

    // --- the file format, exposed for tests and the command line ---
    // A field with a TAB, a double quote or a line break in double quotes, inner quotes doubled.
    static QString quoteField(const QString& field);
    // A text that begins with "=", "+", "-" or "@" gets an apostrophe in front, so that a
    // spreadsheet shows it instead of running it as a formula. Numbers stay as they are.
    static QString textCell(const QString& field);
    // UTF-16LE with byte-order mark; fields joined by TAB, every line ended by CR LF. Every field
    // passes textCell and quoteField.
    static QByteArray encode(const QList<QStringList>& lines);
    // Where the save dialog starts: the folder of the last export, else the documents folder.
    static QString exportFolder();
    // ".csv" appended unless the name already ends in it (in any case).
    static QString withCsvExtension(const QString& path);
    // Weight of a weighing line: no decimals in grams, three in pounds.
    QString weightText(double v) const;
    // Fixed-point with `decimals` decimals and the locale's decimal separator, no grouping.
    QString fixed(double v, int decimals) const;
    // Gender text of a weighing line for one series (mode 0); modes 1 and 2 take theirs from SQL.
    static QString genderTextOne(int gender1);

private:
    struct Row
    {
        QString house;
        int number = 0;
        QString timestamp;
        double value = 0;
        QString devSn;
        QString comment;
        QString gender;
    };

    QString tr(const QString& german) const;
    // The proposed path: the export folder and Export_<house word>-<houses>_<date>[_<n>].csv.
    QString proposal(const QStringList& houses, int index = -1) const;
    // The save dialog; empty when cancelled, else the name with ".csv".
    QString chooseFile(const QString& proposed);
    QList<Row> query(const QString& where, Mode mode) const;
    QList<QStringList> fileLines(const QString& houseText, const QList<Row>& rows,
                                 const Figures& figures) const;
    bool save(const QString& path, const QList<QStringList>& lines);
    QString houseOf(int id) const;

    AppContext& m_dm;
    const Selection m_sel;
    Figures m_figures; // of the whole selection, as the window shows them
    bool m_hasData = false;
    Dialogs& m_dialogs;
    QStringList m_written;
};

// The main window's export button: runs the export over the window's evaluation (selection,
// gender, unit and the statistics it shows). Returns the files written.
QStringList exportSelection(AppContext& dm, const Evaluation& eval, Dialogs& dialogs);
// The same for a caller without a window: the statistics of `sel` are computed first.
QStringList exportSelection(AppContext& dm, const Selection& sel, Dialogs& dialogs);
