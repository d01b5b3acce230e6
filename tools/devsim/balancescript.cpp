/*
 * Turns script text into PanSteps one line at a time: parse() splits the text at newlines and
 * hands each line to parseLine(), stopping at the first bad one with its 1-based line number in
 * front of the reason. load() reads a file as UTF-8 and parses it; any failure gives an empty
 * script with the reason in error.
 */
#include "balancescript.h"

#include <QFile>

bool BalanceScript::parseLine(const QString& line, QList<PanStep>* out, QString* error)
{
    // Everything after "#" goes and blanks collapse, so "  put   250  # crate" becomes "put 250".
    const QString code = line.section(QLatin1Char('#'), 0, 0).simplified();
    if (code.isEmpty()) return true;
    const QStringList w = code.split(QLatin1Char(' '));
    const QString word = w.first().toLower();
    // A missing word gives def; a present one must be a number of at least zero, so "put -5"
    // fails.
    auto number = [&](int i, double def, double* v) {
        if (i >= w.size()) {
            *v = def;
            return true;
        }
        bool ok = false;
        *v = w.at(i).toDouble(&ok);
        return ok && *v >= 0;
    };
    PanStep s;
    bool ok = true;
    if (word == QLatin1String("hold")) {
        s.kind = PanStep::Hold;
        ok = number(1, 2, &s.seconds) && w.size() <= 2;
    } else if (word == QLatin1String("put") || word == QLatin1String("lift")) {
        s.kind = word == QLatin1String("put") ? PanStep::Put : PanStep::Lift;
        // The grams are required: "put 250" places 250 g for 2 s, while "put" alone fails.
        ok = w.size() >= 2 && number(1, 0, &s.grams) && number(2, 2, &s.seconds) && w.size() <= 3;
    } else if (word == QLatin1String("clear")) {
        s.kind = PanStep::Clear;
        ok = number(1, 2, &s.seconds) && w.size() <= 2;
    } else if (word == QLatin1String("loop")) {
        s.kind = PanStep::Loop;
        s.seconds = 0;
        ok = w.size() == 1;
    } else if (word == QLatin1String("settle") || word == QLatin1String("noise")) {
        // Settle and noise keep their value in grams, with no time of their own.
        s.kind = word == QLatin1String("settle") ? PanStep::Settle : PanStep::Noise;
        s.seconds = 0;
        ok = w.size() == 2 && number(1, 0, &s.grams);
    } else {
        if (error) *error = QStringLiteral("unknown step \"%1\"").arg(w.first());
        return false;
    }
    if (!ok) {
        if (error) *error = QStringLiteral("bad numbers in \"%1\"").arg(code);
        return false;
    }
    out->append(s);
    return true;
}

BalanceScript BalanceScript::parse(const QString& text, QString* error)
{
    BalanceScript sc;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString why;
        if (!parseLine(lines.at(i), &sc.steps, &why)) {
            if (error) *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return {};
        }
    }
    return sc;
}

BalanceScript BalanceScript::load(const QString& file, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return {};
    }
    return parse(QString::fromUtf8(f.readAll()), error);
}
