/*
 * Interpolates target weights and ages on a curve's table, and reads and writes that table as CSV
 * text. weightAt() and ageAt() both work on the (day, grams) pairs that pairs() picks for one sex,
 * so days without a figure for that sex are bridged by the line between their neighbours.
 * TargetCsv::parse() walks the text line by line and takes the separator and column positions from
 * the first line that is neither empty nor a comment. It stops at the first problem and records
 * the line and details in the Result. message() turns that Result into a sentence, and write()
 * emits text that parse() accepts again.
 */
#include "core/flocks/targetcurve.h"

#include <QHash>
#include <QStringList>
#include <cmath>

namespace {

// Picks one sex's figure from a point: mixed always yields a value, while female and male may be
// empty. The final nullopt is reached only for a value outside the three enumerators.
std::optional<double> valueOf(const TargetPoint& p, TargetCurve::Sex sex)
{
    switch (sex) {
    case TargetCurve::Sex::Mixed:
        return p.mixed;
    case TargetCurve::Sex::Female:
        return p.female;
    case TargetCurve::Sex::Male:
        return p.male;
    }
    return std::nullopt;
}

// The table's (day, grams) pairs that have a figure for the sex.
QList<std::pair<double, double>> pairs(const TargetCurve& c, TargetCurve::Sex sex)
{
    QList<std::pair<double, double>> r;
    // Pairs keep table order, so they are increasing in day when the points are. Example: female
    // figures at days 0 and 14 but not 7 give two pairs, and weightAt(7, Female) interpolates
    // between them.
    for (const TargetPoint& p : c.points)
        if (const auto v = valueOf(p, sex)) r.append({double(p.day), *v});
    return r;
}

// Ten significant digits in 'g' form, so written weights read back through parse() with no loss
// beyond that precision; 42.5 stays "42.5".
QString number(double v)
{
    return QString::number(v, 'g', 10);
}

// A field as a message quotes it: a file of megabytes in one field gives a short message.
QString quoted(const QString& field)
{
    // Example: a 100-character field becomes its first 40 characters followed by an ellipsis
    // character.
    if (field.size() <= TargetCsv::kMaxQuoted) return field;
    return field.left(TargetCsv::kMaxQuoted) + QChar(0x2026);
}

} // namespace

bool TargetCurve::hasSex(Sex sex) const
{
    // True as soon as any point has a figure for the sex; an empty table gives false.
    for (const TargetPoint& p : points)
        if (valueOf(p, sex)) return true;
    return false;
}

std::optional<double> TargetCurve::weightAt(double age, Sex sex) const
{
    const auto ps = pairs(*this, sex);
    // Before the first day, after the last day or with no pairs at all, there is no target. Inside
    // the range the loop always returns, since the age either equals a day or lies below the next
    // one.
    if (ps.isEmpty() || age < ps.first().first || age > ps.last().first) return std::nullopt;
    for (qsizetype i = 0; i < ps.size(); ++i) {
        // An exact day gives the table's figure without interpolation, which also covers the last
        // day.
        if (age == ps.at(i).first) return ps.at(i).second;
        if (i + 1 < ps.size() && age < ps.at(i + 1).first) {
            const auto [d0, w0] = ps.at(i);
            const auto [d1, w1] = ps.at(i + 1);
            // Linear interpolation. Example: (0, 40 g) and (7, 180 g) at age 3.5 give 40 + 140 ×
            // 3.5 / 7 = 110 g.
            return w0 + (w1 - w0) * (age - d0) / (d1 - d0);
        }
    }
    return std::nullopt;
}

std::optional<double> TargetCurve::ageAt(double weight, Sex sex) const
{
    const auto ps = pairs(*this, sex);
    // Segments are scanned from the first day, so a weight reached more than once returns the
    // earliest crossing. Example: (0, 40) and (7, 180) with weight 110 give 0 + 7 × 70 / 140 = 3.5
    // days.
    for (qsizetype i = 0; i < ps.size(); ++i) {
        const auto [d0, w0] = ps.at(i);
        if (weight == w0) return d0;
        if (i + 1 >= ps.size()) break;
        const auto [d1, w1] = ps.at(i + 1);
        // The weight must lie inside the segment, whether it rises or falls; the lower end is
        // excluded because a weight equal to w0 has already returned above. A flat segment (w0 ==
        // w1) matches only by equality, so the division never meets zero.
        if ((weight > w0 && weight <= w1) || (weight < w0 && weight >= w1))
            return d0 + (d1 - d0) * (weight - w0) / (w1 - w0);
    }
    // A weight below the first figure, above every figure, or a sex with no pairs gives no age.
    return std::nullopt;
}

TargetCsv::Result TargetCsv::parse(const QByteArray& text)
{
    Result r;
    // Decoded as UTF-8. A leading byte-order mark is dropped because it would otherwise become
    // part of the first column name.
    QString all = QString::fromUtf8(text);
    if (all.startsWith(QChar(0xFEFF))) all.remove(0, 1);
    // The text is split on LF only; trimmed() below removes the carriage return of CRLF files.
    // Line numbers count every physical line, including skipped ones.
    const QStringList lines = all.split(QLatin1Char('\n'));

    // Column positions stay -1 until the header names them. `fields` is the header's field count,
    // which every row must match.
    int dayCol = -1, mixedCol = -1, femaleCol = -1, maleCol = -1, fields = 0;
    QChar sep = QLatin1Char(',');
    // lineOfDay maps each accepted day to its line for DuplicateDay; lastDay and lastLine hold the
    // previous row for DayNotIncreasing.
    QHash<int, int> lineOfDay;
    int lastDay = -1, lastLine = 0;
    bool header = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        const int no = i + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (!header) {
            header = true;
            // The separator is whichever of ';' and ',' occurs more often in the header, with
            // comma on a tie. Example: "day;mixed;female" has two semicolons and no comma, so ';'
            // is used for the whole file.
            sep = line.count(QLatin1Char(';')) > line.count(QLatin1Char(',')) ? QLatin1Char(';')
                                                                              : QLatin1Char(',');
            const QStringList names = line.split(sep);
            fields = int(names.size());
            for (int c = 0; c < names.size(); ++c) {
                const QString n = names.at(c).trimmed().toLower();
                int* slot = n == QLatin1String("day")      ? &dayCol
                            : n == QLatin1String("mixed")  ? &mixedCol
                            : n == QLatin1String("female") ? &femaleCol
                            : n == QLatin1String("male")   ? &maleCol
                                                           : nullptr;
                // Names are compared trimmed and lower-cased, so "Day" matches. A name other than
                // the four, or one whose slot is already ≥ 0 (a repeat), stops the parse.
                if (!slot || *slot >= 0) {
                    r.problem = Problem::UnknownColumn;
                    r.line = no;
                    r.detail = quoted(names.at(c).trimmed());
                    return r;
                }
                *slot = c;
            }
            // Only day and mixed must be present. Absent female and male columns stay at -1, and
            // their weights are then nullopt.
            for (const auto& [col, name] : {std::pair{dayCol, "day"}, std::pair{mixedCol, "mixed"}})
                if (col < 0) {
                    r.problem = Problem::MissingColumn;
                    r.line = no;
                    r.detail = QString::fromLatin1(name);
                    return r;
                }
            continue;
        }
        const QStringList f = line.split(sep);
        // Every row needs exactly as many fields as the header, so the column indices below are
        // always in range.
        if (f.size() != fields) {
            r.problem = Problem::FieldCount;
            r.line = no;
            r.detail = QString::number(f.size());
            return r;
        }
        TargetPoint p;
        bool ok = false;
        const QString dayText = f.at(dayCol).trimmed();
        // toInt accepts whole numbers only, so "3.5" is NotADay; negative days are NotADay too.
        p.day = dayText.toInt(&ok);
        if (!ok || p.day < 0) {
            r.problem = Problem::NotADay;
            r.line = no;
            r.detail = quoted(dayText);
            return r;
        }
        if (p.day > kMaxDay) {
            r.problem = Problem::DayTooLate;
            r.line = no;
            r.detail = QString::number(p.day);
            return r;
        }
        // A weight: required for mixed, may be left empty for female and male.
        const auto weight = [&](int col, const char* name, bool required) -> std::optional<double> {
            // Returns nullopt for a column the header lacks or for an empty optional field. On a
            // bad value it fills r and also returns nullopt, so the caller tells the two cases
            // apart with r.ok().
            if (col < 0) return std::nullopt;
            const QString t = f.at(col).trimmed();
            if (t.isEmpty() && !required) return std::nullopt;
            bool good = false;
            const double v = t.toDouble(&good);
            // NaN and infinity parse, but they are refused as not finite.
            if (!good || !std::isfinite(v)) {
                r.problem = Problem::NotANumber;
                r.detail = quoted(t);
            } else if (v <= 0) {
                r.problem = Problem::NotPositive;
                r.detail = quoted(t);
            } else if (v > kMaxGrams) {
                r.problem = Problem::TooHeavy;
                r.detail = quoted(t);
            } else
                return v;
            r.line = no;
            r.column = QString::fromLatin1(name);
            return std::nullopt;
        };
        const auto mixed = weight(mixedCol, "mixed", true);
        if (!r.ok()) return r;
        // Dereferencing is safe here: a required mixed field either yields a value or sets a
        // problem, and a problem has already returned above.
        p.mixed = *mixed;
        p.female = weight(femaleCol, "female", false);
        if (!r.ok()) return r;
        p.male = weight(maleCol, "male", false);
        if (!r.ok()) return r;
        // Duplicates are checked before order. A repeated day is therefore reported as a duplicate
        // with its first line, even when it is also smaller than the previous day.
        if (lineOfDay.contains(p.day)) {
            r.problem = Problem::DuplicateDay;
            r.line = no;
            r.earlierLine = lineOfDay.value(p.day);
            r.detail = QString::number(p.day);
            return r;
        }
        // A day smaller than the previous row's stops the parse, so accepted points are strictly
        // increasing in day, as TargetCurve's points require.
        if (p.day < lastDay) {
            r.problem = Problem::DayNotIncreasing;
            r.line = no;
            r.earlierLine = lastLine;
            r.detail = QString::number(p.day);
            return r;
        }
        lineOfDay.insert(p.day, no);
        lastDay = p.day;
        lastLine = no;
        r.points.append(p);
    }
    if (!header) {
        r.problem = Problem::Empty;
        r.line = 1;
    } else if (r.points.isEmpty()) {
        r.problem = Problem::NoRows;
    }
    return r;
}

QString TargetCsv::message(const Result& r, const TranslateFn& tr)
{
    // Each German text goes through tr before the line, detail and column fill its %1, %2 and %3
    // placeholders, so a translation can reorder them.
    const QString line = QString::number(r.line);
    switch (r.problem) {
    case Problem::None:
        return QString();
    case Problem::Empty:
        return tr(QStringLiteral("Die Datei ist leer."));
    case Problem::NoRows:
        return tr(QStringLiteral("Die Datei enthält keine Tage."));
    case Problem::MissingColumn:
        return tr(QStringLiteral("Zeile %1: die Spalte \"%2\" fehlt.")).arg(line, r.detail);
    case Problem::UnknownColumn:
        return tr(QStringLiteral("Zeile %1: unbekannte oder doppelte Spalte \"%2\".")).arg(line, r.detail);
    case Problem::FieldCount:
        return tr(QStringLiteral("Zeile %1: %2 Felder, die Kopfzeile hat eine andere Anzahl."))
            .arg(line, r.detail);
    case Problem::NotANumber:
        return tr(QStringLiteral("Zeile %1: \"%2\" in der Spalte \"%3\" ist keine Zahl."))
            .arg(line, r.detail, r.column);
    case Problem::NotADay:
        return tr(QStringLiteral("Zeile %1: \"%2\" ist kein Lebenstag (ganze Zahl ab 0)."))
            .arg(line, r.detail);
    case Problem::DayTooLate:
        return tr(QStringLiteral("Zeile %1: der Tag %2 liegt nach dem höchsten Lebenstag %3."))
            .arg(line, r.detail, QString::number(kMaxDay));
    case Problem::TooHeavy:
        return tr(QStringLiteral("Zeile %1: das Gewicht %2 in der Spalte \"%3\" ist größer als %4 g."))
            .arg(line, r.detail, r.column, QString::number(kMaxGrams, 'f', 0));
    case Problem::NotPositive:
        return tr(QStringLiteral("Zeile %1: das Gewicht %2 in der Spalte \"%3\" muss größer als 0 sein."))
            .arg(line, r.detail, r.column);
    case Problem::DuplicateDay:
        return tr(QStringLiteral("Zeile %1: der Tag %2 steht schon in Zeile %3."))
            .arg(line, r.detail, QString::number(r.earlierLine));
    case Problem::DayNotIncreasing:
        return tr(QStringLiteral("Zeile %1: der Tag %2 ist kleiner als der Tag in Zeile %3."))
            .arg(line, r.detail, QString::number(r.earlierLine));
    }
    // Reached only for a value outside the enum.
    return QString();
}

QByteArray TargetCsv::write(const TargetCurve& curve)
{
    // A female or male column is written only when some point has that figure. Rows without one
    // leave the field empty, which parse() reads back as nullopt.
    const bool female = curve.hasSex(TargetCurve::Sex::Female);
    const bool male = curve.hasSex(TargetCurve::Sex::Male);
    // Always comma-separated with day first, so parse() chooses ',' and finds the same columns.
    QString out = QStringLiteral("day,mixed");
    if (female) out += QStringLiteral(",female");
    if (male) out += QStringLiteral(",male");
    out += QLatin1Char('\n');
    for (const TargetPoint& p : curve.points) {
        out += QString::number(p.day) + QLatin1Char(',') + number(p.mixed);
        if (female) out += QLatin1Char(',') + (p.female ? number(*p.female) : QString());
        if (male) out += QLatin1Char(',') + (p.male ? number(*p.male) : QString());
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}
