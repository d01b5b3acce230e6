#include "core/analysis/evaluation.h"

#include "core/analysis/weighingpass.h"

#include "core/app/errors.h"
#include "core/db/database.h"
#include "core/db/queryrows.h"
#include "core/db/sqldate.h"
#include "core/db/sqllines.h"
#include "core/db/storedweighingsmodel.h"
#include "core/i18n/translator.h"
#include "core/i18n/uilocale.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cmath>
#include <vector>

namespace {

void run(QSqlQuery& q, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> params = {})
{
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError(q.lastError().text());
    for (const auto& [name, v] : params)
        q.bindValue(QString::fromLatin1(name), v);
    if (!q.exec()) throw DbError(q.lastError().text());
}

} // namespace

Evaluation::Evaluation(Database& db, Translator& translator) : m_db(db), m_translator(translator)
{
    histo.setItem(Histogram::InitialItem);
}

QString Evaluation::tr(const QString& german) const
{
    return m_translator.translate(german);
}

void showWeighingList(StoredWeighingsModel& list, WeighingListRows&& rows)
{
    if (rows.keys)
        list.show(rows.whereClause, rows.factor, std::move(*rows.keys));
    else
        list.load(rows.whereClause, rows.factor);
}

void Evaluation::resetSelectionValues()
{
    identity.birds = 0;
    stats.avg = 0;
    stats.stda = 0;
    stats.varianz = 0;
    stats.unif = 0;
    stats.stdaComputed = false;
    stats.unifComputed = false;
    identity.house = 0;
    identity.sn.clear();
}

void Evaluation::evaluateCurrent(bool fillWeighingList)
{
    resetSelectionValues();
    loadFigures(fillWeighingList);
    countHistogram();
}

void Evaluation::evaluate(const Selection& s, bool fillWeighingList)
{
    sel = s;
    evaluateCurrent(fillWeighingList);
}

void Evaluation::computeFigures(const Selection& s, bool fillWeighingList)
{
    sel = s;
    resetSelectionValues();
    loadFigures(fillWeighingList);
}

void Evaluation::refreshFigures(const Selection& s)
{
    sel = s;
    loadFigures(true);
}

void Evaluation::relabel()
{
    if (hasData()) setFigures(figuresFor(m_db, sel, sel.currentId));
}

void Evaluation::loadFigures(bool fillWeighingList)
{
    // The list and the chart cover the rows of sel.whereClause() (the single-series flag does not
    // narrow them). When the figures read those same rows, their one pass also yields the list's
    // keys and the birds by weight for every redraw of this selection.
    const bool sameRows = !(sel.singleSeries && !sel.selectedIds.isEmpty());
    RowKeys keys;
    Figures f = figuresFor(m_db, sel, sel.currentId, fillWeighingList && sameRows ? &keys : nullptr);
    if (fillWeighingList) {
        WeighingListRows rows{sel.whereClause(), sel.unit.factor, std::nullopt};
        if (sameRows) rows.keys = std::move(keys);
        weighingList = std::move(rows);
    }
    setFigures(f);
    m_countsValid = sameRows;
    m_countsFor = sel;
    m_counts = std::move(f.perBird);
}

Figures figuresFor(Database& db, const Selection& sel, int t, RowKeys* keys)
{
    Figures fig;
    WeighingPass p = scanWeighings(db.connection(), sel.idsFor(t, true), sel.gender, keys);
    // Whether the spread can be told is decided by every series the figures cover, not by the
    // one under the cursor: a group weight among single birds would pass for a heavy bird. The
    // pass sees only the chosen gender, so another gender needs a look of its own.
    if (sel.gender == GenderFilter::All || p.anyGroup) {
        fig.multi = p.anyGroup;
    } else {
        const QList<int> ids =
            sel.selectedIds.isEmpty() || sel.singleSeries ? QList<int>{t} : sel.selectedIds;
        QSqlQuery q(db.connection());
        run(q, QStringLiteral("Select 1 from measurements\nWHERE testseries_id in %1 and mt > 1 limit 1")
                   .arg(Selection::idList(ids)));
        fig.multi = QueryRows::next(q);
    }
    fig.weighings = int(p.rows);
    fig.perBird = std::move(p.perBird);
    if (p.rows == 0) return fig;

    const double f = sel.unit.factor;
    fig.birds = int(p.birds);
    const double avgGrams = p.birds != 0 ? p.sum / double(p.birds) : 0;
    SummaryStatistics& a = fig.stats;
    a.avg = avgGrams * f;
    a.min = p.minBird * f;
    a.max = p.maxBird * f;
    fig.minTime = p.minTime.isValid() ? p.minTime.toString(QStringLiteral("HH:mm:ss")) : QString();
    fig.maxTime = p.maxTime.isValid() ? p.maxTime.toString(QStringLiteral("HH:mm:ss")) : QString();
    // Over several days the earliest and latest time of day say nothing (and may read as a
    // range that runs backwards): the first and the last weighing with their dates.
    if (p.earliestDate.isValid() && p.latestDate != p.earliestDate) {
        fig.minTime = p.earliestTime.toString(QStringLiteral("HH:mm:ss"));
        fig.maxTime = UiLanguage::shortDate(p.latestDate) + QLatin1Char(' ') +
                      p.latestTime.toString(QStringLiteral("HH:mm:ss"));
    }
    fig.date = p.earliestDate;

    if (fig.multi || fig.birds == 0) return fig;
    // Without group weighings every weighing is one bird.
    if (fig.birds > 1) {
        const double sdGrams = std::sqrt(p.squaresAround(avgGrams) / double(fig.birds - 1));
        a.stda = sdGrams * f;
        // All weights 0: no spread relative to a mean of 0.
        a.varianz = avgGrams != 0 ? sdGrams / avgGrams : 0;
        a.stdaComputed = true;
    }
    // Within +-10 % of the mean, both limits included, decided on the stored grams:
    // 9 S <= 10 N v <= 11 S with S the sum and N the number of weighings, exact for whole grams.
    a.unif = double(p.withinTenPercent()) * 100 / double(p.rows);
    a.unifComputed = true;
    return fig;
}

QString Evaluation::dateLabel(const QDate& d) const
{
    return tr(QStringLiteral("Datum %1")).arg(UiLanguage::shortDate(d));
}

void Evaluation::setFigures(const Figures& f)
{
    identity.birds = f.birds;
    stats = f.stats;
    setTimes(f);
}

void Evaluation::setTimes(const Figures& f)
{
    if (f.weighings > 0) {
        times.earliest = f.minTime;
        times.date = f.date;
        times.known = true;
    }
    times.latest = f.maxTime;
}

void Evaluation::readValues(int t)
{
    const Figures f = figuresFor(m_db, sel, t);
    identity.birds = f.birds;
    stats.avg = f.stats.avg;
    stats.min = f.stats.min;
    stats.max = f.stats.max;
    setTimes(f);
}

void Evaluation::readSpread(int t)
{
    const Figures f = figuresFor(m_db, sel, t);
    if (!f.stats.stdaComputed) return;
    stats.stda = f.stats.stda;
    stats.varianz = f.stats.varianz;
    stats.stdaComputed = true;
}

void Evaluation::readUniformity(int t)
{
    const Figures f = figuresFor(m_db, sel, t);
    if (!f.stats.unifComputed) return;
    stats.unif = f.stats.unif;
    stats.unifComputed = true;
}

bool Evaluation::onlySingleBirds(int ID)
{
    QSqlQuery q(m_db.connection());
    run(q, SqlText::lines({"Select count(mt) as cnt from measurements", "WHERE testseries_id = :t and mt > 1"}), {{":t", ID}});
    return QueryRows::next(q) && q.value(QStringLiteral("cnt")).toLongLong() == 0;
}

void Evaluation::readBirdCount(int ID)
{
    QSqlQuery q(m_db.connection());
    run(q, SqlText::lines({"Select sum(mt) as summe from measurements", "WHERE testseries_id = :t"}), {{":t", ID}});
    if (QueryRows::next(q)) identity.birds = q.value(QStringLiteral("summe")).toInt();
}

void Evaluation::lookUpSeries(int t)
{
    identity = seriesData(t);
}

SelectionIdentity Evaluation::seriesData(int t) const
{
    // Without a row the values stay as they are.
    SelectionIdentity d = identity;
    Selection s = sel;
    s.currentId = t;
    QSqlQuery q(m_db.connection());
    run(q, SqlText::lines({"SELECT t._id, t.houses_id as house,t.dev_sn as sn, t.date as date ,t.farms_id as farm, "
                  "m.testseries_id from testseries t",
                  "left join measurements m on m.testseries_id = t._id "}) +
               QLatin1Char('\n') + s.whereClause());
    if (!QueryRows::next(q)) return d;
    d.house = q.value(QStringLiteral("house")).toInt();
    d.farm = q.value(QStringLiteral("farm")).toInt();
    d.sn = q.value(QStringLiteral("sn")).toString();
    d.date = SqlDate::fromVariant(q.value(QStringLiteral("date")));
    return d;
}

StatBlock Evaluation::statBlock(UiLanguage::Position language, int fontSize) const
{
    StatBlockInput in;
    in.birds = identity.birds;
    in.min = stats.min;
    in.max = stats.max;
    in.mean = stats.avg;
    in.standardDeviation = stats.stda;
    in.variation = stats.varianz;
    in.uniformity = stats.unif;
    in.deviationShown = stats.stdaComputed;
    in.uniformityShown = stats.unifComputed;
    in.unit = sel.unit;
    in.language = language;
    in.locale = UiLanguage::locale(language);
    in.fontSize = fontSize;
    return makeStatBlock([this](const QString& s) { return tr(s); }, in);
}

void Evaluation::countHistogram()
{
    if (histo.isAuto()) fitHistogramToSelection();
    histo.resetSlots(sel.unit);
    if (m_countsValid && m_countsFor == sel)
        histo.count(m_counts, sel.unit);
    else
        histo.countSelection(m_db.connection(), sel.whereClause(), sel.unit);
}

HistogramChart::Style Evaluation::chartStyle(bool orange) const
{
    HistogramChart::Style st;
    st.unitText = tr(sel.unit.name);
    st.pounds = sel.unit.isPounds();
    st.gender = sel.gender;
    st.orange = orange;
    st.avg = stats.avg;
    return st;
}

QStringList Evaluation::intervalCaptions() const
{
    QStringList l;
    const QString u = tr(sel.unit.name);
    for (int i = 0; i < Histogram::ItemCount; ++i)
        l << Histogram::caption(i, sel.unit, u);
    l << tr(QStringLiteral("Automatisch"));
    return l;
}

void Evaluation::fitHistogramToSelection()
{
    // The birds the figures' pass counted for this selection are what the chart shows: their
    // range needs no second pass over a large selection.
    if (m_countsValid && m_countsFor == sel) {
        if (!m_counts.empty()) histo.fitTo(int(m_counts.front().first), int(m_counts.back().first));
        return;
    }
    // The weight of one bird, as the counting takes it.
    QSqlQuery q(m_db.connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT MIN(m.value/m.mt), MAX(m.value/m.mt) from measurements m\n") +
                sel.whereClause()))
        throw DbError(q.lastError().text());
    // An empty selection keeps the range it had.
    if (QueryRows::next(q) && !q.value(0).isNull())
        histo.fitTo(int(std::trunc(q.value(0).toDouble())), int(std::trunc(q.value(1).toDouble())));
}

QString Evaluation::intervalCaption(int item) const
{
    return Histogram::caption(item, sel.unit, tr(sel.unit.name));
}

void Evaluation::chooseInterval(int item)
{
    histo.setItem(item);
    countHistogram();
}
