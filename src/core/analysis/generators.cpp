/*
 * Generates made-up test series with their weighings from dialog answers or random draws, and
 * writes them to the database. createTestData and createGaussTest both reseed the generator, clear
 * `written`, ask through Dialogs and check every number with toInt before writing. Each series
 * then goes through inTransaction: insertSeries writes the testseries row and yields its _id, and
 * the weighings follow in the same transaction. The series actually written are recorded in
 * `written` in order, so after a run it describes only that run.
 */
#include "core/analysis/generators.h"

#include "core/app/clock.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/db/database.h"
#include "core/db/queryrows.h"
#include "core/db/sqldate.h"
#include "core/i18n/translator.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <cmath>
#include <vector>

Generators::Generators(Database& db, Translator& translator, Dialogs& dialogs)
    : m_db(db), m_translator(translator), m_dialogs(dialogs)
{
}

void Generators::reseed()
{
    // A set seed makes every draw of a run repeatable; otherwise the clock's current milliseconds
    // seed the generator, so two runs started within the same millisecond draw the same numbers.
    m_rng.seed(seed ? *seed : quint32(Clock::instance().now().toMSecsSinceEpoch()));
}

int Generators::random(int n)
{
    // bounded(n) draws uniformly from 0..n-1; a non-positive n yields 0 rather than reaching
    // bounded with an empty or wrapped range.
    return n <= 0 ? 0 : int(m_rng.bounded(quint32(n)));
}

double Generators::gauss(double mean, double sd)
{
    // Polar method: draw a point in the square -1..1, keep it only inside the unit circle, then
    // scale u by sqrt(-2 ln s / s) for a standard normal value. The second normal value, from v,
    // is discarded.
    double u, v, s;
    do {
        u = 2 * m_rng.generateDouble() - 1;
        v = 2 * m_rng.generateDouble() - 1;
        s = u * u + v * v;
    } while (s >= 1 || s == 0);
    return mean + sd * u * std::sqrt(-2 * std::log(s) / s);
}

qint64 Generators::secondsAsUtc(const QDateTime& dt)
{
    // The wall-clock date and time are re-read as UTC, so 12:00 local becomes the seconds of 12:00
    // UTC whatever the local offset.
    return QDateTime(dt.date(), dt.time(), QTimeZone::utc()).toSecsSinceEpoch();
}

std::optional<int> Generators::toInt(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are ignored; any other non-digit text, or an empty answer, fails and
    // shows the original text in the error.
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        return v;
    m_dialogs.showError(
        m_translator.translate(QStringLiteral("'%1' ist kein gültiger Ganzzahlwert")).arg(text));
    return std::nullopt;
}

int Generators::insertSeries(const QString& sql, const QList<std::pair<QString, QVariant>>& values)
{
    QSqlQuery q(m_db.connection());
    q.prepare(sql);
    for (const auto& [name, v] : values)
        q.bindValue(name, v);
    // A failing insert only shows the database message and returns 0, so inTransaction still
    // commits, but nothing was inserted.
    if (!q.exec()) {
        m_dialogs.showMessage(q.lastError().text());
        return 0;
    }
    // The insert's result is released before the same query object runs the rowid lookup.
    q.finish();
    // last_insert_rowid() gives the _id of the row just inserted on this connection; `limit 1`
    // keeps it to one row, since the function is evaluated for every testseries row.
    if (!q.exec(QStringLiteral("select last_insert_rowid() as last from testseries limit 1")) || !q.next())
        throw DbError(q.lastError().text());
    return q.value(QStringLiteral("last")).toInt();
}

namespace {

// Writes the rows of one series in one transaction; rolls back on any error.
template <typename F> void inTransaction(Database& dm, F&& f)
{
    // An early return from f still commits; only an exception rolls back, and it is rethrown to
    // the caller.
    dm.beginTransaction();
    try {
        f();
        dm.commit();
    } catch (...) {
        dm.rollback();
        throw;
    }
}

void execOrThrowQ(QSqlQuery& q)
{
    if (!q.exec())
        throw DbError(q.lastError().text());
}

} // namespace

bool Generators::createTestData()
{
    // Yes in the message box means random data, No means the user enters every value.
    reseed();
    written.clear();
    const int answer = m_dialogs.messageBox(
        m_translator.translate(QStringLiteral("Zufallsdaten oder eigene Eingabe?")), Dialogs::WarningMessage,
        Dialogs::Buttons(Dialogs::YesButton) | Dialogs::NoButton,
        {m_translator.translate(QStringLiteral("Random")),
         m_translator.translate(QStringLiteral("Eingabe"))});
    const QString caption = m_translator.translate(QStringLiteral("Daten"));

    if (answer == Dialogs::AnsweredNo) {
        const QString prompts[7] = {
            m_translator.translate(QStringLiteral("Anzahl ID Eingeben")),
            m_translator.translate(QStringLiteral("Testseries ID Eingeben")),
            m_translator.translate(QStringLiteral("StallNr Eingeben")),
            m_translator.translate(QStringLiteral("Seriennummer Eingeben")),
            m_translator.translate(QStringLiteral("Startwert Gewicht")),
            m_translator.translate(QStringLiteral("Spreading 1-10")),
            m_translator.translate(QStringLiteral("Multitier")),
        };
        QString a[7];
        QDateTime date;
        for (int i = 0; i < 7; ++i) {
            // The answers are taken as they are, even when a dialog is cancelled; a cancelled or
            // empty answer then fails the number check below.
            m_dialogs.askText(caption, prompts[i], a[i]);
            if (i == 0)
                date = Clock::instance().now();
        }
        // Every number is checked before anything is written, so a typing error never leaves a
        // series without its weighings.
        const auto nr = toInt(a[2]);
        if (!nr)
            return false;
        const auto seriesNo = toInt(a[1]);
        if (!seriesNo)
            return false;
        const auto start = toInt(a[4]);
        if (!start)
            return false;
        const auto count = toInt(a[0]);
        if (!count)
            return false;
        const auto spread = toInt(a[5]);
        if (!spread)
            return false;
        const auto mt = toInt(a[6]);
        if (!mt)
            return false;
        // The station number holds farm and house: 120034 gives farm 12 and house 34.
        const int farm = *nr / 10000;
        const int house = *nr % 10000;
        Written done;
        inTransaction(m_db, [&] {
            const int id = insertSeries(
                QStringLiteral("INSERT INTO testseries (testseries_id, houses_id, farms_id,date, dev_sn, utc, timezone) VALUES \n"
                               "(:testseries_id, :houses_id, :farms_id,:date, :dev_sn, :utc, :timezone)"),
                {{QStringLiteral(":testseries_id"), *seriesNo},
                 {QStringLiteral(":houses_id"), house},
                 {QStringLiteral(":farms_id"), farm},
                 {QStringLiteral(":date"), SqlDate::toText(date)},
                 {QStringLiteral(":dev_sn"), a[3]},
                 {QStringLiteral(":utc"), secondsAsUtc(date)},
                 {QStringLiteral(":timezone"), randomTimezone()}});
            if (id == 0)
                return;
            // Values are start plus a multiple of the spread: start 2000 and spread 3 give s = 200
            // and values 2000, 2003, ... 2597.
            const int s = *start / 10;
            QSqlQuery q(m_db.connection());
            q.prepare(QStringLiteral("INSERT INTO measurements (testseries_id, value, timestamp, mt, number,gender1) VALUES \n"
                                     "(:testseries_id, :value, :timestamp, :mt, :number, :gender1)"));
            for (int i = 0; i < *count; ++i) {
                q.bindValue(QStringLiteral(":testseries_id"), id);
                q.bindValue(QStringLiteral(":value"), random(s) * *spread + *start);
                // The clock is read again for every row, and the row index is added as seconds, so
                // timestamps run one second apart from the moment of writing.
                q.bindValue(QStringLiteral(":timestamp"), SqlDate::toText(Clock::instance().now().addSecs(i)));
                q.bindValue(QStringLiteral(":mt"), *mt);
                q.bindValue(QStringLiteral(":number"), i + 1);
                // Rows 0, 4, 8, ... get gender 2; all the others get 1.
                q.bindValue(QStringLiteral(":gender1"), i % 4 == 0 ? 2 : 1);
                execOrThrowQ(q);
            }
            // A negative count writes no weighings and is recorded as 0.
            done = {id, std::max(0, *count)};
        });
        // A series whose insert failed keeps id 0 and is left out of `written`.
        if (done.id != 0) written.append(done);
    } else if (answer == Dialogs::AnsweredYes) {
        // A random station number 0..999999 splits into farm 0..99 and house 0..9999.
        const int nr = random(1000000);
        const int farm = nr / 10000;
        const int house = nr % 10000;
        QString countText;
        // Cancelling the count dialog writes nothing but still asks the window to reload.
        if (!m_dialogs.askText(m_translator.translate(QStringLiteral("Messdaten")),
                               m_translator.translate(QStringLiteral("Messdaten Anzahl angeben")), countText))
            return true;
        const auto count = toInt(countText);
        if (!count)
            return false;
        const QDateTime date = Clock::instance().now();
        QString startText;
        const bool haveStart =
            m_dialogs.askText(m_translator.translate(QStringLiteral("Startwert")),
                              m_translator.translate(QStringLiteral("Startwert eingeben")), startText);
        std::optional<int> start;
        if (haveStart) {
            start = toInt(startText);
            if (!start)
                return false;
        }
        Written done;
        inTransaction(m_db, [&] {
            const int id = insertSeries(
                QStringLiteral("INSERT INTO testseries (testseries_id, houses_id,farms_id, date, dev_sn, utc,timezone) VALUES \n"
                               "(:testseries_id, :houses_id, :farms_id ,:date, :dev_sn, :utc, :timezone)"),
                {{QStringLiteral(":testseries_id"), 1},
                 {QStringLiteral(":houses_id"), house},
                 {QStringLiteral(":farms_id"), farm},
                 {QStringLiteral(":date"), SqlDate::toText(date)},
                 {QStringLiteral(":dev_sn"), QStringLiteral("2313-0124")},
                 {QStringLiteral(":utc"), secondsAsUtc(date)},
                 {QStringLiteral(":timezone"), randomTimezone()}});
            // The id is recorded before the early return, so a series without weighings still
            // appears in `written`, with 0 weighings.
            done.id = id;
            // Cancelling the start weight keeps the series without weighings.
            if (id == 0 || !start)
                return;
            const int s = *start / 10;
            QSqlQuery q(m_db.connection());
            q.prepare(QStringLiteral("INSERT INTO measurements (testseries_id, value, timestamp, number, mt, gender1) VALUES \n"
                                     "(:testseries_id, :value, :timestamp, :number, :mt, :gender1)"));
            for (int i = 0; i < *count; ++i) {
                // Each value is start plus six draws 0..s-1, which cluster around the middle:
                // start 2000 gives s = 200 and values 2000..3194, most of them near 2597.
                int value = *start;
                for (int k = 0; k < 6; ++k)
                    value += random(s);
                q.bindValue(QStringLiteral(":testseries_id"), id);
                q.bindValue(QStringLiteral(":value"), value);
                q.bindValue(QStringLiteral(":timestamp"), SqlDate::toText(Clock::instance().now().addSecs(i)));
                q.bindValue(QStringLiteral(":number"), i + 1);
                q.bindValue(QStringLiteral(":mt"), 1);
                // Here the gender mapping is the reverse of the manual branch: rows 0, 4, 8, ...
                // get 1, the others 2.
                q.bindValue(QStringLiteral(":gender1"), i % 4 == 0 ? 1 : 2);
                execOrThrowQ(q);
            }
            done.weighings = std::max(0, *count);
        });
        if (done.id != 0) written.append(done);
    }
    return true;
}

bool Generators::createGaussTest()
{
    reseed();
    written.clear();
    // One timezone offset is drawn for the whole run and used for every day's series.
    const int tz = randomTimezone();
    // Growth factor applied to each bird's weight from the second day on; it is raised after each
    // day that was written.
    double q = 1;
    const QString caption = m_translator.translate(QStringLiteral("Daten"));
    const QString prompts[6] = {
        m_translator.translate(QStringLiteral("Anzahl der Hordenmessungen festlegen")),
        m_translator.translate(QStringLiteral("Anzahl der Wiegungen pro Horde festlegen")),
        m_translator.translate(QStringLiteral("StallNr Eingeben")),
        m_translator.translate(QStringLiteral("Seriennummer der Waage eingeben(XXXX-XXXX)")),
        m_translator.translate(QStringLiteral("Mittelwert Angeben")),
        m_translator.translate(QStringLiteral("Masthuhn(M) oder Legehenne(L)?")),
    };
    QString a[6];
    // Answers are taken even when cancelled; the device serial (a[3]) and the kind (a[5]) are used
    // unchecked.
    for (int i = 0; i < 6; ++i)
        m_dialogs.askText(caption, prompts[i], a[i]);
    const auto N = toInt(a[0]);
    if (!N)
        return false;
    const auto W = toInt(a[1]);
    if (!W)
        return false;
    const auto mean = toInt(a[4]);
    if (!mean)
        return false;
    const auto house = toInt(a[2]);
    if (!house)
        return false;
    const QString kind = a[5];

    // The first day lies N days before now, and each loop step moves on by 24 hours, so the last
    // day falls on the day before today.
    QDateTime date = Clock::instance().now().addSecs(-qint64(*N) * 24 * 3600);
    // One slot per bird of a flock; the same birds are carried from day to day.
    std::vector<double> weight(std::max(0, *W), 0.0);
    for (int r = 1; r <= *N; ++r) {
        // Day r's weights: normal on the first day, then grown by the factor.
        for (int b = 0; b < *W; ++b)
            weight[b] = r == 1 ? std::trunc(gauss(*mean, std::trunc(0.2 * *mean))) : weight[b] * q;
        double avg = 0;
        bool stored = false;
        Written done;
        inTransaction(m_db, [&] {
            const int id = insertSeries(
                QStringLiteral("INSERT INTO testseries (testseries_id, houses_id, date, dev_sn, utc,timezone, send) VALUES \n"
                               "(:testseries_id, :houses_id, :date, :dev_sn, :utc, :timezone, :send)"),
                {{QStringLiteral(":testseries_id"), r - 1},
                 {QStringLiteral(":houses_id"), *house},
                 {QStringLiteral(":date"), SqlDate::toText(date)},
                 {QStringLiteral(":dev_sn"), a[3]},
                 {QStringLiteral(":utc"), secondsAsUtc(date) - qint64(tz) * 3600},
                 {QStringLiteral(":timezone"), tz},
                 {QStringLiteral(":send"), 0}});
            if (id == 0)
                return;
            QSqlQuery ins(m_db.connection());
            ins.prepare(QStringLiteral("INSERT INTO measurements (testseries_id, value, timestamp, number) VALUES \n"
                                       "(:testseries_id, :value, :timestamp, :number)"));
            for (int b = 0; b < *W; ++b) {
                ins.bindValue(QStringLiteral(":testseries_id"), id);
                ins.bindValue(QStringLiteral(":value"), qint64(std::trunc(weight[b])));
                // Weighings of a day are 30 seconds apart, the first 30 seconds after the series
                // date.
                ins.bindValue(QStringLiteral(":timestamp"), SqlDate::toText(date.addSecs(30 * (b + 1))));
                ins.bindValue(QStringLiteral(":number"), b + 1);
                execOrThrowQ(ins);
            }
            QSqlQuery m(m_db.connection());
            // The stored series' average decides the next day's growth, so it is read back from
            // the rows as they were written.
            m.prepare(QStringLiteral("SELECT MIN(value) as min,Max(value) as max, AVG(value) as avg from measurements\n"
                                     "WHERE testseries_id = :t_id"));
            m.bindValue(QStringLiteral(":t_id"), id);
            execOrThrowQ(m);
            if (QueryRows::next(m)) avg = m.value(QStringLiteral("avg")).toDouble();
            stored = true;
            done = {id, std::max(0, *W)};
        });
        // A day whose series could not be written leaves the growth factor as it was.
        if (stored) {
            written.append(done);
            // Broilers (M) grow by a factor raised 0.001 per day until the average reaches 10000,
            // when q drops back to 1. Layers (L) grow by 0.00001 per day up to 2000. Any other
            // kind keeps q at 1.
            if (kind == QLatin1String("M") || kind == QLatin1String("m"))
                q = avg >= 10000 ? 1 : q + 0.001;
            else if (kind == QLatin1String("L") || kind == QLatin1String("l"))
                q = avg >= 2000 ? 1 : q + 0.00001;
        }
        date = date.addSecs(24 * 3600);
    }
    return true;
}
