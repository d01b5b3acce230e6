/*
 * Keeps target curves, their daily points and each flock's curve choice in three SQL tables that
 * are created on the first write. Reads check hasTables() first, so a database without them reads
 * as having no curves and no stored choices. Names are compared trimmed and case-insensitively.
 * add() and remove() run their statements in one transaction that is rolled back and rethrown on
 * any exception.
 */
#include "core/flocks/targetbook.h"

#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/db/queryrows.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Throws DbError when preparing fails and, through execOrThrow, when execution fails. The returned
// query sits before its first row.
QSqlQuery run(AppContext& dm, const QString& sql, const QList<std::pair<QString, QVariant>>& binds = {})
{
    QSqlQuery q(dm.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError(q.lastError().text());
    for (const auto& [k, v] : binds)
        q.bindValue(k, v);
    execOrThrow(q);
    return q;
}

// An empty optional becomes a null double, stored as NULL and read back as none by optionalFrom.
QVariant optionalValue(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

std::optional<double> optionalFrom(const QVariant& v)
{
    if (v.isNull()) return std::nullopt;
    return v.toDouble();
}

} // namespace

TargetBook::TargetBook(AppContext& dm) : m_dm(dm) {}

bool TargetBook::hasTables()
{
    // Only target_curves is checked; createTables() creates all three tables together.
    return m_dm.connection().tables().contains(QStringLiteral("target_curves"));
}

void TargetBook::createTables()
{
    run(m_dm,
        QStringLiteral("CREATE TABLE IF NOT EXISTS target_curves (_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "name TEXT NOT NULL)"));
    run(m_dm, QStringLiteral("CREATE TABLE IF NOT EXISTS target_points (curve_id INTEGER NOT NULL, "
                             "day INTEGER NOT NULL, mixed REAL NOT NULL, female REAL, male REAL, "
                             "PRIMARY KEY (curve_id, day))"));
    // A row with curve_id NULL means "compare with nothing"; no row means "the breed's curve".
    run(m_dm, QStringLiteral("CREATE TABLE IF NOT EXISTS flock_targets (flocks_id INTEGER PRIMARY KEY, "
                             "curve_id INTEGER)"));
}

QString TargetBook::nameTakenText()
{
    return QStringLiteral("Eine Sollkurve mit diesem Namen gibt es schon.");
}

QString TargetBook::nameEmptyText()
{
    return QStringLiteral("Die Sollkurve braucht einen Namen.");
}

// Name checks run before anything is created, so an empty or taken name writes nothing. A name
// that differs only in case or surrounding spaces counts as taken.
std::optional<int> TargetBook::add(const QString& name, const QList<TargetPoint>& points, QString& error)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) {
        error = m_dm.tr(nameEmptyText());
        return std::nullopt;
    }
    if (curveNamed(n)) {
        error = m_dm.tr(nameTakenText());
        return std::nullopt;
    }
    createTables();
    m_dm.beginTransaction();
    try {
        QSqlQuery c = run(m_dm, QStringLiteral("INSERT INTO target_curves (name) VALUES (:n)"), {{":n", n}});
        const int id = c.lastInsertId().toInt();
        QSqlQuery q(m_dm.connection());
        q.prepare(QStringLiteral(
            "INSERT INTO target_points (curve_id, day, mixed, female, male) VALUES (:c, :d, :x, :f, :m)"));
        // A day given twice breaks the (curve_id, day) key. The rollback then also removes the
        // curve row, so no curve is left without its points.
        for (const TargetPoint& p : points) {
            q.bindValue(QStringLiteral(":c"), id);
            q.bindValue(QStringLiteral(":d"), p.day);
            q.bindValue(QStringLiteral(":x"), p.mixed);
            q.bindValue(QStringLiteral(":f"), optionalValue(p.female));
            q.bindValue(QStringLiteral(":m"), optionalValue(p.male));
            execOrThrow(q);
        }
        m_dm.commit();
        return id;
    } catch (...) {
        m_dm.rollback();
        throw;
    }
}

// Parse errors return the parser's message, translated. A parsed curve still goes through add()'s
// name checks.
std::optional<int> TargetBook::importCsv(const QString& name, const QByteArray& text, QString& error)
{
    const TargetCsv::Result r = TargetCsv::parse(text);
    if (!r.ok()) {
        error = TargetCsv::message(r, [this](const QString& s) { return m_dm.tr(s); });
        return std::nullopt;
    }
    return add(name, r.points, error);
}

QList<TargetCurve> TargetBook::list()
{
    QList<TargetCurve> r;
    if (!hasTables()) return r;
    QSqlQuery q =
        run(m_dm, QStringLiteral("SELECT _id, name FROM target_curves ORDER BY name COLLATE NOCASE, _id"));
    while (QueryRows::next(q)) {
        TargetCurve c;
        c.id = q.value(0).toInt();
        c.name = q.value(1).toString();
        r << c;
    }
    return r;
}

std::optional<TargetCurve> TargetBook::curve(int id)
{
    if (!hasTables()) return std::nullopt;
    QSqlQuery q = run(m_dm, QStringLiteral("SELECT name FROM target_curves WHERE _id = :i"), {{":i", id}});
    if (!QueryRows::next(q)) return std::nullopt;
    TargetCurve c;
    c.id = id;
    c.name = q.value(0).toString();
    q = run(
        m_dm,
        QStringLiteral("SELECT day, mixed, female, male FROM target_points WHERE curve_id = :i ORDER BY day"),
        {{":i", id}});
    while (QueryRows::next(q))
        c.points << TargetPoint{q.value(0).toInt(), q.value(1).toDouble(), optionalFrom(q.value(2)),
                                optionalFrom(q.value(3))};
    return c;
}

std::optional<TargetCurve> TargetBook::curveNamed(const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) return std::nullopt;
    // Returns the first matching curve in list order, loaded with its points.
    for (const TargetCurve& c : list())
        if (c.name.trimmed().compare(n, Qt::CaseInsensitive) == 0) return curve(c.id);
    return std::nullopt;
}

bool TargetBook::rename(int id, const QString& name, QString& error)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) {
        error = m_dm.tr(nameEmptyText());
        return false;
    }
    const auto other = curveNamed(n);
    if (other && other->id != id) {
        error = m_dm.tr(nameTakenText());
        return false;
    }
    // Renaming a curve to its own name in another case passes, because the match found is the
    // curve itself. An unknown id returns false without writing.
    if (!curve(id)) return false;
    run(m_dm, QStringLiteral("UPDATE target_curves SET name = :n WHERE _id = :i"), {{":n", n}, {":i", id}});
    return true;
}

bool TargetBook::remove(int id)
{
    // The points and the flocks' choices of this curve go before the curve itself. Flocks that
    // chose it lose their row, which reads as the breed's curve.
    if (!curve(id)) return false;
    m_dm.beginTransaction();
    try {
        run(m_dm, QStringLiteral("DELETE FROM target_points WHERE curve_id = :i"), {{":i", id}});
        run(m_dm, QStringLiteral("DELETE FROM flock_targets WHERE curve_id = :i"), {{":i", id}});
        run(m_dm, QStringLiteral("DELETE FROM target_curves WHERE _id = :i"), {{":i", id}});
        m_dm.commit();
    } catch (...) {
        m_dm.rollback();
        throw;
    }
    return true;
}

TargetBook::Choice TargetBook::choice(int flockId)
{
    if (!hasTables()) return {};
    QSqlQuery q = run(m_dm, QStringLiteral("SELECT curve_id FROM flock_targets WHERE flocks_id = :f"),
                      {{":f", flockId}});
    if (!QueryRows::next(q)) return {};
    // A stored NULL means the flock compares with nothing; having no row at all gives the default
    // Choice.
    if (q.value(0).isNull()) return {ChoiceKind::None, 0};
    return {ChoiceKind::Curve, q.value(0).toInt()};
}

void TargetBook::setChoice(int flockId, const Choice& c)
{
    createTables();
    // ByBreed is stored as no row, None as a NULL curve_id and Curve as its id. INSERT OR REPLACE
    // keeps one row per flock.
    if (c.kind == ChoiceKind::ByBreed) {
        run(m_dm, QStringLiteral("DELETE FROM flock_targets WHERE flocks_id = :f"), {{":f", flockId}});
        return;
    }
    run(m_dm, QStringLiteral("INSERT OR REPLACE INTO flock_targets (flocks_id, curve_id) VALUES (:f, :c)"),
        {{":f", flockId},
         {":c", c.kind == ChoiceKind::Curve ? QVariant(c.curveId) : QVariant(QMetaType(QMetaType::Int))}});
}

// A ByBreed choice looks for the curve whose name equals the breed, trimmed and in any case; an
// empty breed finds none.
std::optional<TargetCurve> TargetBook::curveForFlock(int flockId, const QString& breed)
{
    const Choice c = choice(flockId);
    switch (c.kind) {
    case ChoiceKind::None:
        return std::nullopt;
    case ChoiceKind::Curve:
        return curve(c.curveId);
    case ChoiceKind::ByBreed:
        return curveNamed(breed);
    }
    return std::nullopt;
}
