/*
 * Builds a simulated scale's state from a text scenario and lays out its stored series as a memory
 * image. parse sorts lines into top-level keys, [series] sections and [faults], and load wraps it
 * for a file. generate adds synthetic weighings to a series. memory writes each series as
 * four-byte words after a filled header area and returns the matching header records.
 * writeIdentity goes the other way and rewrites only the top-level serial, timezone and params in
 * the file.
 */
#include "scalescenario.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>

using namespace Telegram;

namespace {

// "now" returns 0 with ok set, a plain integer is taken as UNIX seconds, and dates are read as
// UTC, e.g. "2024-03-01" gives 1709251200.
qint64 parseTime(const QString& v, bool* ok)
{
    *ok = true;
    if (v.compare(QLatin1String("now"), Qt::CaseInsensitive) == 0) return 0;
    bool isNum = false;
    const qint64 n = v.toLongLong(&isNum);
    if (isNum) return n;
    QDateTime dt = QDateTime::fromString(v, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(v, QStringLiteral("yyyy-MM-dd"));
    if (!dt.isValid()) {
        *ok = false;
        return 0;
    }
    // fromString yields local time; rebuilding the date in UTC keeps the host's offset out of the
    // seconds.
    return QDateTime(dt.date(), dt.time(), QTimeZone::utc()).toSecsSinceEpoch();
}

// Writes four bytes: a, b, then c as written by putU16.
void addWord(QByteArray& mem, quint8 a, quint8 b, quint16 c)
{
    mem.append(char(a)).append(char(b));
    putU16(mem, c);
}

} // namespace

// Continues intervalSec after the last weighing, or at the series start. Grams run 1500 + (i·37
// mod 900), and g takes 1, 2, 3 in runs of seven: i=0 gives 1500 g and g 1, i=7 gives 1759 g and g
// 2, and i=25 gives 1525 g and g 1.
void ScaleScenario::generate(SimSeries& s, int n, int intervalSec)
{
    qint64 t = s.weighings.isEmpty() ? s.ut : s.weighings.last().at + intervalSec;
    for (int i = 0; i < n; ++i) {
        SimWeighing w;
        w.at = t;
        w.grams = 1500 + (i * 37) % 900;
        w.g = 1 + (i / 7) % 3;
        s.weighings.append(w);
        t += intervalSec;
    }
}

QByteArray ScaleScenario::memory(QList<HeaderRecord>* headers) const
{
    // The area before MemoryStart is filled with 0xFF, so the first series begins at MemoryStart.
    QByteArray mem(MemoryStart, char(0xFF));
    for (const SimSeries& s : series) {
        HeaderRecord h;
        h.id = s.id;
        h.ut = quint32(s.ut);
        h.tz = qint8(s.tz);
        // The byte offset of this series' start word in the image.
        h.addr = quint32(mem.size());
        // An anzahl of 0 or more from the scenario is used as given even when the data holds a
        // different count.
        h.anzahl = quint16(s.anzahl >= 0 ? s.anzahl : s.weighings.size());
        h.stall = s.stall;
        if (headers) headers->append(h);

        // The start word is F0 00 with the id, with id+1 for WrongId, and all 0xFF for Missing.
        switch (s.start) {
        case SimSeries::Start::Normal:
            addWord(mem, 0xF0, 0x00, s.id);
            break;
        case SimSeries::Start::WrongId:
            addWord(mem, 0xF0, 0x00, quint16(s.id + 1));
            break;
        case SimSeries::Start::Missing:
            addWord(mem, 0xFF, 0xFF, 0xFFFF);
            break;
        }
        // Hold the last values written; day -1 forces a day word before the first weighing, and a
        // weighing with m 1 and g 3 needs no marker word.
        qint64 day = -1;
        int m = 1;
        int g = 3;
        for (qsizetype i = 0; i < s.weighings.size(); ++i) {
            const SimWeighing& w = s.weighings.at(i);
            // The cut word goes right before weighing number cutAfter (counted from 0); a cutAfter
            // beyond the last weighing inserts nothing.
            if (s.cut != SimSeries::Cut::None && i == s.cutAfter) {
                if (s.cut == SimSeries::Cut::ZeroWord)
                    addWord(mem, 0, 0, 0);
                else
                    addWord(mem, 0xF0, 0x00, quint16(s.id + 1));
            }
            const qint64 local = w.at;
            // A new day word (F1, the series timezone, the day number) is written whenever w.at,
            // taken as is, enters another 86400-second day.
            if (local / 86400 != day) {
                day = local / 86400;
                addWord(mem, 0xF1, quint8(qint8(s.tz)), quint16(day));
            }
            // An F2 word is written only when the count differs from the previous weighing.
            if (w.m != m) {
                m = w.m;
                addWord(mem, 0xF2, quint8(m), 0);
            }
            // An FE word is written only when g differs from the previous weighing.
            if (w.g != g) {
                g = w.g;
                addWord(mem, 0xFE, quint8(g), 0);
            }
            // The time within the day in two-second units, e.g. 06:00:15 is 21615 s and gives
            // 10807, so odd seconds are rounded down; the grams follow in 16 bits.
            putU16(mem, quint16((w.at - day * 86400) / 2));
            putU16(mem, quint16(w.grams));
        }
        // The rest of the block is unused; the next series starts on a block of its own.
        while (mem.size() % 128)
            mem.append(char(0xFF));
    }
    // The image ends with 128 zero bytes after the last series block.
    mem.append(QByteArray(128, '\0')); // end of the recorded data
    return mem;
}

// If the file cannot be opened, returns a default scenario and fills error; otherwise returns
// parse's result.
ScaleScenario ScaleScenario::load(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return {};
    }
    return parse(QString::fromUtf8(f.readAll()), error);
}

namespace {

// Only exactly "yes", "1" or "true" count; anything else is false and is not an error.
bool yes(const QString& v)
{
    return v == QLatin1String("yes") || v == QLatin1String("1") || v == QLatin1String("true");
}

} // namespace

// Rewrites serial, timezone and params among the lines before the first section, keeping every
// other line and any comment on a rewritten line. A key that is missing is inserted just before
// the first section, or at the end. A file that does not exist is created with the three keys.
bool ScaleScenario::writeIdentity(const QString& path, QString* error) const
{
    QFile f(path);
    QStringList lines;
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) {
            if (error) *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
            return false;
        }
        lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        f.close();
        // The trailing newline splits into an empty last element; dropping it keeps the file from
        // growing by a blank line on each write.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    }
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("serial"), serial},
        {QStringLiteral("timezone"), QString::number(timezone)},
        {QStringLiteral("params"), QString::fromLatin1(params.toHex())},
    };
    // The keys before the first section are the scale's own; a series' timezone is not.
    int firstSection = int(lines.size());
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).trimmed().startsWith(QLatin1Char('['))) {
            firstSection = i;
            break;
        }
    for (const auto& [key, value] : values) {
        bool found = false;
        // Only the first matching line is rewritten; a later duplicate of the key is left as it
        // is.
        for (int i = 0; i < firstSection && !found; ++i) {
            QString body = lines.at(i);
            const int hash = body.indexOf(QLatin1Char('#'));
            const QString comment = hash >= 0 ? body.mid(hash) : QString();
            if (hash >= 0) body.truncate(hash);
            const int eq = body.indexOf(QLatin1Char('='));
            // Keys are compared in lower case, so "Serial = x" matches too.
            if (eq < 0 || body.left(eq).trimmed().toLower() != key) continue;
            lines[i] = key + QStringLiteral(" = ") + value +
                       (comment.isEmpty() ? QString() : QStringLiteral("  ") + comment);
            found = true;
        }
        // Incrementing firstSection puts the next inserted key after this one and keeps the later
        // keys' search range covering it.
        if (!found) lines.insert(firstSection++, key + QStringLiteral(" = ") + value);
    }
    // QSaveFile writes to a temporary file and replaces the original only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !out.commit()) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        return false;
    }
    return true;
}

ScaleScenario ScaleScenario::parse(const QString& text, QString* error)
{
    ScaleScenario sc;
    QString section;
    int lineNo = 0;
    // Keeps only the first error and lets parsing continue; lineNo counts every line, blank or
    // comment lines included.
    auto fail = [&](const QString& why) {
        if (error && error->isEmpty()) *error = QStringLiteral("line %1: %2").arg(lineNo).arg(why);
    };
    // A token is an optional count "Nx", the grams, an optional f/m/x and an optional "@S":
    // "3x5400" gives m 3, 5400 g and g 3, and "1720m@600" gives m 1, g 2 and start + 600 s.
    static const QRegularExpression tokenRe(QStringLiteral("^(?:(\\d+)x)?(\\d+)([fmx]?)(?:@(\\d+))?$"));
    for (QString line : text.split(QLatin1Char('\n'))) {
        ++lineNo;
        const int hash = line.indexOf(QLatin1Char('#'));
        // '#' cuts the line wherever it appears, inside a value as well.
        if (hash >= 0) line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            // Each [series] appends a series numbered by its position, taking the top-level
            // timezone as set at that point.
            if (section == QLatin1String("series")) {
                SimSeries s;
                s.id = quint16(sc.series.size() + 1);
                s.tz = sc.timezone;
                sc.series.append(s);
            } else if (section != QLatin1String("faults")) {
                fail(QStringLiteral("unknown section [%1]").arg(section));
            }
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            fail(QStringLiteral("expected key = value"));
            continue;
        }
        const QString key = line.left(eq).trimmed().toLower();
        const QString v = line.mid(eq + 1).trimmed();
        bool ok = true;
        if (section.isEmpty()) {
            if (key == QLatin1String("serial"))
                sc.serial = v;
            else if (key == QLatin1String("version"))
                sc.version = v;
            else if (key == QLatin1String("clock"))
                sc.clock = parseTime(v, &ok);
            else if (key == QLatin1String("timezone"))
                sc.timezone = v.toInt(&ok);
            else if (key == QLatin1String("offset"))
                sc.offset = v.toUInt(&ok);
            else if (key == QLatin1String("params")) {
                sc.params = QByteArray::fromHex(v.toLatin1());
                // Any other decoded length is reported as a bad value.
                ok = sc.params.size() == 25;
            } else
                fail(QStringLiteral("unknown key %1").arg(key));
        } else if (section == QLatin1String("series")) {
            SimSeries& s = sc.series.last();
            if (key == QLatin1String("id"))
                s.id = quint16(v.toUInt(&ok));
            else if (key == QLatin1String("start")) {
                // Moving the start shifts weighings already listed by the same amount, so their
                // offsets from the start stay the same.
                const qint64 old = s.ut;
                s.ut = parseTime(v, &ok);
                for (SimWeighing& w : s.weighings) // weighings listed before the start move with it
                    w.at += s.ut - old;
            } else if (key == QLatin1String("timezone"))
                s.tz = v.toInt(&ok);
            else if (key == QLatin1String("stall"))
                s.stall = v.toUInt(&ok);
            else if (key == QLatin1String("anzahl"))
                s.anzahl = v.toInt(&ok);
            else if (key == QLatin1String("fault")) {
                if (v == QLatin1String("missing-start"))
                    s.start = SimSeries::Start::Missing;
                else if (v == QLatin1String("wrong-id"))
                    s.start = SimSeries::Start::WrongId;
                else if (v.startsWith(QLatin1String("zero-word@")) ||
                         v.startsWith(QLatin1String("start-word@"))) {
                    s.cut =
                        v.startsWith(QLatin1Char('z')) ? SimSeries::Cut::ZeroWord : SimSeries::Cut::StartWord;
                    // The number after '@', e.g. "zero-word@40" puts a zero word before weighing
                    // 40.
                    s.cutAfter = v.mid(v.indexOf(QLatin1Char('@')) + 1).toInt(&ok);
                } else
                    ok = false;
            } else if (key == QLatin1String("generate")) {
                const int n = v.toInt(&ok);
                if (ok) generate(s, n);
            } else if (key == QLatin1String("weighings")) {
                // Unmarked weighings follow the previous one 15 s later; the first one is placed
                // at the start.
                qint64 t = s.weighings.isEmpty() ? s.ut : s.weighings.last().at + 15;
                for (const QString& tok :
                     v.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
                    const auto mt = tokenRe.match(tok);
                    if (!mt.hasMatch()) {
                        fail(QStringLiteral("bad weighing %1 (e.g. 1850f, 3x5400, 1720m@600)").arg(tok));
                        break;
                    }
                    SimWeighing w;
                    w.m = mt.captured(1).isEmpty() ? 1 : mt.captured(1).toInt();
                    w.grams = mt.captured(2).toInt();
                    const QString gl = mt.captured(3);
                    w.g = gl == QLatin1String("f") ? 1 : gl == QLatin1String("m") ? 2 : 3;
                    // @S counts from the series start, and the next unmarked weighing comes 15 s
                    // after it.
                    w.at = mt.captured(4).isEmpty() ? t : s.ut + mt.captured(4).toLongLong();
                    t = w.at + 15;
                    // Grams must fit 16 bits and the count must fit the byte of the F2 word; a bad
                    // token stops the rest of the line, while earlier tokens on it stay.
                    if (w.grams <= 0 || w.grams > 0xFFFF || w.m < 1 || w.m > 255) {
                        fail(QStringLiteral("weighing out of range: %1").arg(tok));
                        break;
                    }
                    s.weighings.append(w);
                }
            } else
                fail(QStringLiteral("unknown key %1").arg(key));
        } else if (section == QLatin1String("faults")) {
            if (key == QLatin1String("silent"))
                sc.faults.silent = yes(v);
            else if (key == QLatin1String("bad-checksum"))
                sc.faults.badChecksumAt = v.toInt(&ok);
            else if (key == QLatin1String("vanish-after-blocks"))
                sc.faults.vanishAfterBlocks = v.toInt(&ok);
            else if (key == QLatin1String("silent-after-blocks"))
                sc.faults.silentAfterBlocks = v.toInt(&ok);
            else if (key == QLatin1String("hang-after-blocks"))
                sc.faults.hangAfterBlocks = v.toInt(&ok);
            else if (key == QLatin1String("stray-bytes"))
                sc.faults.strayBytes = v.toInt(&ok);
            else if (key == QLatin1String("half-answer"))
                sc.faults.halfAnswerAt = v.toInt(&ok);
            else if (key == QLatin1String("repeat-answer"))
                sc.faults.repeatAnswerAt = v.toInt(&ok);
            else if (key == QLatin1String("drop-answer"))
                sc.faults.dropAnswerAt = v.toInt(&ok);
            else if (key == QLatin1String("list-again-after-blocks"))
                sc.faults.listAgainAfterBlocks = v.toInt(&ok);
            else if (key == QLatin1String("list-start-after-blocks"))
                sc.faults.listStartAfterBlocks = v.toInt(&ok);
            else if (key == QLatin1String("no-params-answer"))
                sc.faults.noParamsAnswer = yes(v);
            else if (key == QLatin1String("refuse-serial"))
                sc.faults.refuseSerial = yes(v);
            else if (key == QLatin1String("foreign-block"))
                sc.faults.foreignBlockAt = v.toInt(&ok);
            else if (key == QLatin1String("false-start-every-block"))
                sc.faults.falseStartEveryBlock = v.toInt(&ok);
            else if (key == QLatin1String("late-answer")) {
                // LETTERS:MS, e.g. V:6000
                const int colon = v.indexOf(QLatin1Char(':'));
                // Same LETTERS:MS rule as the command-line option.
                ok = colon > 0;
                if (ok) {
                    sc.faults.lateLetters = v.left(colon).toLatin1();
                    sc.faults.lateMs = v.mid(colon + 1).toInt(&ok);
                }
            } else
                fail(QStringLiteral("unknown fault %1").arg(key));
        }
        // Reports any key whose value failed to parse; lines already failed as unknown keep ok
        // true and are not reported twice.
        if (!ok) fail(QStringLiteral("bad value for %1: %2").arg(key, v));
    }
    return sc;
}
