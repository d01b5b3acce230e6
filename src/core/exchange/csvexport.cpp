/*
 * Writes the weighings of the selected test series as TAB-separated UTF-16LE files for
 * spreadsheets. exportSelection builds a CsvExport from an Evaluation and calls
 * exportCurrentSeries, which goes through exportSeries to one of three paths: csvExport (one
 * file), exportTogether (one file for all) or exportSingle (one file per series). Each path gets a
 * target from chooseFile(proposal(...)), reads rows with query(), lays out a statistics block and
 * the weighing lines with fileLines, and hands them to save, which encodes and commits the file.
 * m_written is cleared at the start of each path and collects only committed files, so written()
 * reports the last run.
 */
#include "core/exchange/csvexport.h"
#include "core/db/gender.h"

#include "core/analysis/evaluation.h"
#include "core/analysis/statblock.h"
#include "core/app/clock.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/app/waitcursor.h"
#include "core/db/appcontext.h"
#include "core/db/queryrows.h"
#include "core/db/sqldate.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

// Width of the blank lines, the column headings and each weighing line; the three statistics lines
// at the top carry eight fields.
constexpr int LineFields = 7;

// Encoded as n-1 TABs followed by CR LF, so a blank line keeps the column count of the table.
QStringList emptyLine(int n = LineFields)
{
    return QStringList(n, QString());
}

// Prepares, binds every named parameter, then executes; a failed prepare or exec throws DbError
// with the driver's text. Forward-only because every caller reads the rows once, in order.
void run(QSqlQuery& q, const QString& sql, const QList<std::pair<QString, QVariant>>& params = {})
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text());
    for (const auto& [name, v] : params)
        q.bindValue(name, v);
    if (!q.exec())
        throw DbError(q.lastError().text());
}

} // namespace

// The selection and the figures of the whole selection are copied here; eval is not kept, so later
// changes to it do not reach this export.
CsvExport::CsvExport(AppContext& dm, const Evaluation& eval, Dialogs& dialogs)
    : m_dm(dm), m_sel(eval.sel), m_hasData(eval.hasData()), m_dialogs(dialogs)
{
    m_figures.birds = eval.identity.birds;
    m_figures.stats = eval.stats;
}

QString CsvExport::tr(const QString& german) const
{
    return m_dm.tr(german);
}

// ---------------------------------------------------------------------------------------------
// Entry points

void CsvExport::exportCurrentSeries()
{
    // Without data nothing happens and no message is shown.
    if (m_hasData) exportSeries(m_sel.currentId, m_sel.selectedCount());
}

void CsvExport::exportSeries(int id, int selectedRows)
{
    // selectedRows 0 and 1 both mean one file of `id`; 3 selected rows lead to the question.
    const int n = selectedRows == 0 ? 1 : selectedRows;
    if (n == 1) {
        csvExport(id);
        return;
    }
    // The Yes button carries the "together" label and No the "single" label; Cancel, or any other
    // answer, exports nothing.
    const int r = m_dialogs.messageBox(
        tr(QStringLiteral(
            "Sie haben mehr als 1 Testreihe ausgewählt. Wollen Sie die Testreihen zusammenfassen "
            "oder einzeln exportieren?")),
        Dialogs::ConfirmationMessage, Dialogs::YesButton | Dialogs::NoButton | Dialogs::CancelButton,
        {tr(QStringLiteral("Zusammen")), tr(QStringLiteral("Einzeln")), tr(QStringLiteral("Abbrechen"))});
    if (r == Dialogs::AnsweredYes)
        exportTogether();
    else if (r == Dialogs::AnsweredNo)
        exportSingle();
}

void CsvExport::csvExport(int id)
{
    // Cleared first so that written() lists only this run's files, also when the dialog is
    // cancelled.
    m_written.clear();
    const QString path = chooseFile(proposal({houseOf(id)}));
    if (path.isEmpty())
        return;
    WaitCursor busy;
    // A non-empty row list from the selection replaces `id` and is placed after `in` as it stands;
    // with none, id 12 gives "m.testseries_id in (12) and". The fragment goes with the selection's
    // gender to Selection::Filterparameter.
    QString list = m_sel.buildWhereString();
    const QString frag = list.isEmpty() ? QStringLiteral("m.testseries_id in (%1) and").arg(id)
                                        : QStringLiteral("m.testseries_id in %1 and").arg(list);
    const QList<Row> rows = query(Selection::Filterparameter(frag, m_sel.gender), Mode::One);
    // The file's house text is the first row's house; with no rows the file is still written,
    // holding the statistics block and headings only.
    save(path, fileLines(rows.isEmpty() ? QString() : rows.first().house, rows, m_figures));
}

void CsvExport::exportTogether()
{
    m_written.clear();
    // houseText joins every house with a trailing underscore (houses 3 and 7 give "3_7_"); the
    // list goes to proposal, which drops duplicates.
    const QList<int> ids = m_sel.effectiveIds();
    QString houseText;
    QStringList houses;
    for (int id : ids) {
        houseText += houseOf(id) + QLatin1Char('_');
        houses << houseOf(id);
    }
    const QString path = chooseFile(proposal(houses));
    if (path.isEmpty())
        return;
    WaitCursor busy;
    const QString where =
        Selection::Filterparameter(QStringLiteral("m.testseries_id in %1 and").arg(Selection::idList(ids)), m_sel.gender);
    // All series go into one file under the statistics of the whole selection, as the window shows
    // them.
    save(path, fileLines(houseText, query(where, Mode::Together), m_figures));
}

void CsvExport::exportSingle()
{
    m_written.clear();
    const QList<int> ids = m_sel.effectiveIds();
    // Each series gets its own dialog; index i makes the proposals end in _1, _2, and so on. A
    // cancelled dialog skips only that series, a failed save stops the rest.
    for (int i = 0; i < ids.size(); ++i) {
        const int id = ids.at(i);
        const QString path = chooseFile(proposal({houseOf(id)}, i));
        if (path.isEmpty())
            continue;
        // Declared inside the loop body, so the busy cursor ends before the next series' save
        // dialog opens.
        WaitCursor busy;
        // This series alone, computed as its own value: the window's figures stay those of
        // the whole selection.
        Selection one = m_sel;
        // A copy narrowed to this one series, so figuresFor computes its statistics alone while
        // m_sel stays untouched.
        one.selectedIds = {id};
        one.currentId = id;
        one.singleSeries = false;
        const Figures figures = figuresFor(m_dm, one);
        const QString where =
            Selection::Filterparameter(QStringLiteral("m.testseries_id in (%1) and").arg(id), m_sel.gender);
        const QList<Row> rows = query(where, Mode::Single);
        // save has already shown its error; the remaining series are not asked for.
        if (!save(path, fileLines(rows.isEmpty() ? QString() : rows.first().house, rows, figures))) return;
    }
}

// ---------------------------------------------------------------------------------------------
// File name and dialog

QString CsvExport::proposal(const QStringList& houses, int index) const
{
    // One word per part and no blanks or dots, so that the name survives shells, mail and
    // spreadsheet imports: Export_Stall-3-7_2026-12-13.csv
    static const QRegularExpression unsafe(QStringLiteral("[^\\p{L}\\p{N}]+"));
    // Parts start with the translated house word. Each house has every run of characters other
    // than letters and digits turned into "-" and dashes at both ends removed; "3 A" and "3.A"
    // both become "3-A" and are kept once, an empty result is dropped.
    QStringList parts{tr(QStringLiteral("Stall"))};
    for (const QString& h : houses) {
        const QString clean = QString(h)
                                  .replace(unsafe, QStringLiteral("-"))
                                  .remove(QRegularExpression(QStringLiteral("^-+|-+$")));
        if (!clean.isEmpty() && !parts.contains(clean)) parts << clean;
    }
    // The joined parts pass the pattern again because the translated house word itself may hold
    // blanks or dots. Today's date, from Clock, follows in ISO form.
    QString name = QStringLiteral("Export_") +
                   parts.join(QLatin1Char('-')).replace(unsafe, QStringLiteral("-")) + QLatin1Char('_') +
                   Clock::instance().now().date().toString(Qt::ISODate);
    // index 0 gives the suffix "_1".
    if (index >= 0) name += QLatin1Char('_') + QString::number(index + 1);
    // The proposal always lies in exportFolder(), whatever folder the dialog was last in.
    return QDir(exportFolder()).filePath(name + QStringLiteral(".csv"));
}

QString CsvExport::exportFolder()
{
    // The stored folder counts only while it still exists as a directory; otherwise the documents
    // folder, and when that is missing the home folder.
    const QString last = Settings().value(Keys::ExportDir);
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

QString CsvExport::withCsvExtension(const QString& path)
{
    // The check ignores case: "data.CSV" stays as it is, "data.txt" becomes "data.txt.csv".
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".csv");
}

QString CsvExport::chooseFile(const QString& proposed)
{
    const QString chosen = m_dialogs.saveFileName(
        QString(), proposed, tr(QStringLiteral("CSV-Trennzeichen getrennt (*.csv *.CSV)")));
    if (chosen.isEmpty())
        return QString();
    // The folder is stored only when remembersFolder is set and it differs from the stored one, so
    // an unchanged folder causes no settings write.
    const QString dir = QFileInfo(chosen).absolutePath();
    if (remembersFolder && dir != Settings().value(Keys::ExportDir))
        Settings().setValue(Keys::ExportDir, dir);
    // The extension is added after the dialog, so the returned path can differ from the name the
    // dialog returned.
    return withCsvExtension(chosen);
}

QString CsvExport::houseOf(int id) const
{
    // The house of a series as text; empty when no series has that _id.
    QSqlQuery q(m_dm.connection());
    run(q, QStringLiteral("SELECT houses_id from testseries\nWhere _id = :ID"), {{QStringLiteral(":ID"), id}});
    return QueryRows::next(q) ? q.value(0).toString() : QString();
}

// ---------------------------------------------------------------------------------------------
// The weighings

QList<CsvExport::Row> CsvExport::query(const QString& where, Mode mode) const
{
    // Every mode multiplies the value by the unit factor bound to :f and reads it under the alias
    // valu. Mode One returns the raw gender1 code for genderTextOne; the other modes turn the code
    // into text in SQL (1 f, 2 m, anything else x), and Together also selects testseries_id.
    QString select;
    if (mode == Mode::One) {
        select = QStringLiteral("Select t.houses_id, m.value* :f as valu,m.timestamp, t.dev_sn, t.comment ,m.gender1, "
                                "m.number as number from measurements m");
    } else {
        select = QStringLiteral("Select t.houses_id, m.value* :f as valu, m.timestamp, t.dev_sn, t.comment,\n"
                                " CASE gender1 WHEN 1 THEN 'f'\n"
                                "  WHEN  2 THEN 'm'\n"
                                "  WHEN  3 THEN 'x'\n"
                                " ELSE 'x' END AS gender,\n");
        select += mode == Mode::Together
                      ? QStringLiteral("m.testseries_id, m.number as number, m.gender1 from measurements m")
                      : QStringLiteral(" m.gender1, m.number as number from measurements m");
    }
    QSqlQuery q(m_dm.connection());
    // A left join keeps weighings whose series row is missing; their house, serial number and
    // comment then read as empty. The where text is appended right after the join.
    run(q, select + QStringLiteral("\nLeft Join testseries t on t._id = m.testseries_id \n") + where,
        {{QStringLiteral(":f"), m_sel.unit.factor}});
    QList<Row> rows;
    // There is no ORDER BY, so the lines appear in the order the database returns them.
    while (QueryRows::next(q)) {
        Row r;
        r.house = q.value(QStringLiteral("houses_id")).toString();
        r.number = q.value(QStringLiteral("number")).toInt();
        // The stored timestamp is read through SqlDate and written as "yyyy-MM-dd HH:mm:ss" text.
        r.timestamp = SqlDate::fromVariant(q.value(QStringLiteral("timestamp")))
                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        r.value = q.value(QStringLiteral("valu")).toDouble();
        r.devSn = q.value(QStringLiteral("dev_sn")).toString();
        r.comment = q.value(QStringLiteral("comment")).toString();
        r.gender = mode == Mode::One ? genderTextOne(q.value(QStringLiteral("gender1")).toInt())
                                     : q.value(QStringLiteral("gender")).toString();
        rows.append(r);
    }
    return rows;
}

// None and Undefined share the text "Undefined"; any other code gives an empty field.
QString CsvExport::genderTextOne(int gender1)
{
    // The stored code as it stands: a code the program never writes has no text.
    switch (gender1) {
    case code(Gender::Female): return QStringLiteral("f");
    case code(Gender::Male): return QStringLiteral("m");
    case code(Gender::None):
    case code(Gender::Undefined): return QStringLiteral("Undefined");
    default: return QString();
    }
}

// ---------------------------------------------------------------------------------------------
// The file

QString CsvExport::fixed(double v, int decimals) const
{
    // QString::number with 'f' always writes a dot and no grouping, so the dot is swapped for the
    // locale's decimal point only afterwards. For example, -0.004 with 2 decimals gives "-0.00";
    // with the sign removed the rest has only zeros and dots, so the sign goes, leaving "0.00", or
    // "0,00" for a comma locale.
    QString s = QString::number(v, 'f', decimals);
    // No "-0.00" from a small negative value that rounds to zero.
    if (s.startsWith(QLatin1Char('-')) && QStringView(s).mid(1).toString().remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty())
        s.remove(0, 1);
    s.replace(QLatin1Char('.'), locale.decimalPoint());
    return s;
}

QString CsvExport::weightText(double v) const
{
    // Any unit other than grams gets three decimals: 1234.6 g gives "1235", 2.5 gives "2.500".
    return fixed(v, m_sel.unit.isGrams() ? 0 : 3);
}

QList<QStringList> CsvExport::fileLines(const QString& houseText, const QList<Row>& rows,
                                         const Figures& figures) const
{
    // The figures passed in are the whole selection's, or in single mode those of the one series.
    const SummaryStatistics& a = figures.stats;
    const QString u = m_sel.unit.name;
    // A figure that was not computed is not written as a measured 0.
    const QString cv = a.stdaComputed ? fixed(a.varianz * 100, 2) : NotComputed;
    const QString sd = a.stdaComputed ? fixed(a.stda, 2) : NotComputed;
    const QString unif = a.unifComputed ? fixed(a.unif, 2) : NotComputed;
    const QString devSn = rows.isEmpty() ? QString() : rows.first().devSn;
    const QString comment = rows.isEmpty() ? QString() : rows.first().comment;
    const QString unitLabel = QLatin1Char('[') + u + QLatin1Char(']');

    const QString percent = QStringLiteral("[%]");
    // The colon of a label is the language's own (full width in Chinese).
    const QString label = tr(QStringLiteral("%1:"));

    QList<QStringList> lines;
    // Each statistics line holds three label/value pairs with an empty field between the groups.
    // The speed value is left empty.
    lines << QStringList{label.arg(tr(QStringLiteral("Datei"))),
                         houseText,
                         QString(),
                         label.arg(tr(QStringLiteral("Anzahl"))),
                         QString::number(figures.birds),
                         QString(),
                         label.arg(tr(QStringLiteral("Variationskoeffizient")) + percent),
                         cv};
    lines << QStringList{label.arg(tr(QStringLiteral("Waage"))),
                         QStringLiteral("SCALE ") + devSn,
                         QString(),
                         label.arg(tr(QStringLiteral("Durchschnitt")) + unitLabel),
                         fixed(a.avg, 2),
                         QString(),
                         tr(QStringLiteral("Uniformität")) + percent,
                         unif};
    lines << QStringList{label.arg(tr(QStringLiteral("Anmerkung"))),
                         comment,
                         QString(),
                         label.arg(tr(QStringLiteral("St.Abweichung")) + unitLabel),
                         sd,
                         QString(),
                         label.arg(tr(QStringLiteral("Geschwindigkeit")) + tr(QStringLiteral("[1/Stunde]"))),
                         QString()};
    // After the block come one blank line, the column headings, one line per weighing and three
    // blank lines at the end.
    lines << emptyLine();
    lines << QStringList{tr(QStringLiteral("Datei")),
                         tr(QStringLiteral("Nummer")),
                         tr(QStringLiteral("Datum und Zeit")),
                         tr(QStringLiteral("Gewicht")) + unitLabel,
                         tr(QStringLiteral("Geschlecht")),
                         QString(),
                         QString()};
    for (const Row& r : rows)
        lines << QStringList{r.house, QString::number(r.number), r.timestamp, weightText(r.value), r.gender,
                             QString(), QString()};
    for (int i = 0; i < 3; ++i)
        lines << emptyLine();
    return lines;
}

QString CsvExport::quoteField(const QString& field)
{
    // Only a field holding a TAB, a double quote, CR or LF is quoted; a"b becomes "a""b" and "3 A"
    // stays as it is.
    if (!field.contains(QLatin1Char('\t')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\n'))
        && !field.contains(QLatin1Char('\r')))
        return field;
    QString f = field;
    f.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + f + QLatin1Char('"');
}

QString CsvExport::textCell(const QString& field)
{
    // An empty field, and any field that starts with a character other than = + - @, is returned
    // unchanged.
    if (field.isEmpty()) return field;
    const QChar c = field.at(0);
    if (c != QLatin1Char('=') && c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('@'))
        return field;
    // A signed number in either decimal convention is a value, not a formula.
    static const QRegularExpression number(QStringLiteral("^[+-][0-9]+([.,][0-9]+)?$"));
    // "-12,5" and "+3.25" pass as they are, while "-", "-1e5" and "=SUM(A1)" get the apostrophe,
    // for example "'=SUM(A1)".
    if (number.match(field).hasMatch()) return field;
    return QLatin1Char('\'') + field;
}

QByteArray CsvExport::encode(const QList<QStringList>& lines)
{
    QString text;
    for (const QStringList& line : lines) {
        QStringList quoted;
        quoted.reserve(line.size());
        for (const QString& f : line)
            quoted << quoteField(textCell(f));
        text += quoted.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    QByteArray out;
    // Room for the two byte-order bytes plus two bytes per UTF-16 code unit.
    out.reserve(2 + text.size() * 2);
    // FF FE is the byte-order mark for little-endian.
    out.append(char(0xFF)).append(char(0xFE));
    // Each UTF-16 code unit is written low byte first; a character outside the basic plane goes
    // out as its two surrogate units and so survives.
    for (QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        out.append(char(u & 0xFF)).append(char(u >> 8));
    }
    return out;
}

bool CsvExport::save(const QString& path, const QList<QStringList>& lines)
{
    // Written to a temporary file and renamed at the end: a failure leaves nothing behind.
    QSaveFile f(path);
    // Encoded before the file is opened, so the size is known for the full-disk test in fail.
    const QByteArray bytes = encode(lines);
    // Which file, and why, in words the farmer can act on: a full disk is the common case, and
    // the file layer often knows no better text for it than "Unknown error".
    // Only a write that ran out of room is a full disk: a file that cannot even be created (no
    // rights, a read-only medium, a missing folder) says the system's own reason, however little
    // room that place reports.
    auto fail = [&](bool writing) {
        QString why = f.errorString();
        const QStorageInfo disk(QFileInfo(path).absolutePath());
        // A resource error, or a failed write where the disk reports less free room than the file
        // plus 4096 bytes, is reported as a full disk. For example, a 10000-byte file with 12000
        // bytes free: 12000 < 14096, so the message says full.
        if (f.error() == QFileDevice::ResourceError ||
            (writing && disk.isValid() && !disk.isReadOnly() && disk.bytesAvailable() < bytes.size() + 4096))
            why = m_dm.tr(QStringLiteral("Der Datenträger ist voll"));
        m_dialogs.showError(m_dm.tr(QStringLiteral("Die Datei konnte nicht geschrieben werden: %1 (%2)"))
                                .arg(QDir::toNativeSeparators(path), why));
        return false;
    };
    // A failed open passes writing = false, so only a resource error, never the free-room check,
    // turns it into a full disk.
    if (!f.open(QIODevice::WriteOnly)) return fail(false);
    // A short write or a failed commit both end here; without a commit QSaveFile discards the
    // temporary file and the target keeps its old content.
    if (f.write(bytes) != bytes.size() || !f.commit()) return fail(true);
    // Only committed files are listed.
    m_written << path;
    return true;
}

// ---------------------------------------------------------------------------------------------

QStringList exportSelection(AppContext& dm, const Evaluation& eval, Dialogs& dialogs)
{
    // A FlokaError thrown anywhere in the export is shown as an error box and ends the export; the
    // files saved before it stay in the returned list.
    CsvExport e(dm, eval, dialogs);
    try {
        e.exportCurrentSeries();
    } catch (const FlokaError& err) {
        dialogs.showError(err.text());
    }
    return e.written();
}

QStringList exportSelection(AppContext& dm, const Selection& sel, Dialogs& dialogs)
{
    // The statistics are computed for `sel` first. If that fails, the error is shown and nothing
    // is asked or written.
    Evaluation eval(dm, dm.translator());
    try {
        eval.computeFigures(sel);
    } catch (const FlokaError& err) {
        dialogs.showError(err.text());
        return {};
    }
    return exportSelection(dm, eval, dialogs);
}
