#include "core/analysis/evaluation.h"

#include "core/analysis/weighingpass.h"

#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/db/queryrows.h"
#include "core/db/sqldate.h"
#include "core/db/sqllines.h"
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

Evaluation::Evaluation(AppContext& dm) : m_dm(dm)
{
    histo.setItem(Histogram::InitialItem);
}

void Evaluation::resetSelectionValues()
{
    DatenbankData.Anzahl = 0;
    Auswertung.avg = 0;
    Auswertung.stda = 0;
    Auswertung.varianz = 0;
    Auswertung.unif = 0;
    Auswertung.stdaComputed = false;
    Auswertung.unifComputed = false;
    DatenbankData.house = 0;
    DatenbankData.sn.clear();
}

void Evaluation::onRowClick(bool fillWeighingList)
{
    resetSelectionValues();
    loadDBData(fillWeighingList);
    zeichnegrafik(m_width, m_distributor);
}

void Evaluation::evaluate(const Selection& s, bool fillWeighingList)
{
    sel = s;
    onRowClick(fillWeighingList);
}

void Evaluation::computeFigures(const Selection& s, bool fillWeighingList)
{
    sel = s;
    resetSelectionValues();
    loadDBData(fillWeighingList);
}

void Evaluation::refreshFigures(const Selection& s)
{
    sel = s;
    loadDBData(true);
}

void Evaluation::relabel()
{
    if (hasData()) setFigures(figuresFor(m_dm, sel, sel.currentId));
}

void Evaluation::loadDBData(bool fillWeighingList)
{
    // The list and the chart cover the rows of sel.whereClause() (the single-series flag does not
    // narrow them). When the figures read those same rows, their one pass also yields the list's
    // keys and the birds by weight for every redraw of this selection.
    const bool sameRows = !(sel.singleSeries && !sel.selectedIds.isEmpty());
    RowKeys keys;
    Figures f = figuresFor(m_dm, sel, sel.currentId, fillWeighingList && sameRows ? &keys : nullptr);
    if (fillWeighingList) {
        if (sameRows)
            m_dm.Measurements(sel.whereClause(), sel.unit.factor, std::move(keys));
        else
            m_dm.Measurements(sel.whereClause(), sel.unit.factor);
    }
    setFigures(f);
    m_countsValid = sameRows;
    m_countsFor = sel;
    m_counts = std::move(f.perBird);
}

Figures figuresFor(AppContext& dm, const Selection& sel, int t, RowKeys* keys)
{
    Figures fig;
    WeighingPass p = scanWeighings(dm.connection(), sel.idsFor(t, true), sel.gender, keys);
    // Whether the spread can be told is decided by every series the figures cover, not by the
    // one under the cursor: a group weight among single birds would pass for a heavy bird. The
    // pass sees only the chosen gender, so another gender needs a look of its own.
    if (sel.gender == GenderFilter::All || p.anyGroup) {
        fig.multi = p.anyGroup;
    } else {
        const QList<int> ids =
            sel.selectedIds.isEmpty() || sel.singleSeries ? QList<int>{t} : sel.selectedIds;
        QSqlQuery q(dm.connection());
        run(q, QStringLiteral("Select 1 from measurements\nWHERE testseries_id in %1 and mt > 1 limit 1")
                   .arg(Selection::idList(ids)));
        fig.multi = QueryRows::next(q);
    }
    fig.weighings = int(p.rows);
    fig.perBird = std::move(p.perBird);
    if (p.rows == 0) return fig;

    const double f = sel.unit.factor;
    fig.Anzahl = int(p.birds);
    const double avgGrams = p.birds != 0 ? p.sum / double(p.birds) : 0;
    SummaryStatistics& a = fig.Auswertung;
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

    if (fig.multi || fig.Anzahl == 0) return fig;
    // Without group weighings every weighing is one bird.
    if (fig.Anzahl > 1) {
        const double sdGrams = std::sqrt(p.squaresAround(avgGrams) / double(fig.Anzahl - 1));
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
    return m_dm.tr(QStringLiteral("Datum %1")).arg(UiLanguage::shortDate(d));
}

void Evaluation::setFigures(const Figures& f)
{
    DatenbankData.Anzahl = f.Anzahl;
    Auswertung = f.Auswertung;
    if (f.weighings > 0) {
        lblMinTime = f.minTime;
        lbldate = dateLabel(f.date);
    }
    lblMaxTime = QLatin1Char('-') + f.maxTime;
}

void Evaluation::getValues(int t)
{
    const Figures f = figuresFor(m_dm, sel, t);
    DatenbankData.Anzahl = f.Anzahl;
    Auswertung.avg = f.Auswertung.avg;
    Auswertung.min = f.Auswertung.min;
    Auswertung.max = f.Auswertung.max;
    if (f.weighings > 0) {
        lblMinTime = f.minTime;
        lbldate = dateLabel(f.date);
    }
    lblMaxTime = QLatin1Char('-') + f.maxTime;
}

void Evaluation::getSTDA(int t)
{
    const Figures f = figuresFor(m_dm, sel, t);
    if (!f.Auswertung.stdaComputed) return;
    Auswertung.stda = f.Auswertung.stda;
    Auswertung.varianz = f.Auswertung.varianz;
    Auswertung.stdaComputed = true;
}

void Evaluation::getUni(int t)
{
    const Figures f = figuresFor(m_dm, sel, t);
    if (!f.Auswertung.unifComputed) return;
    Auswertung.unif = f.Auswertung.unif;
    Auswertung.unifComputed = true;
}

bool Evaluation::CheckMulti(int ID)
{
    QSqlQuery q(m_dm.connection());
    run(q, SqlText::lines({"Select count(mt) as cnt from measurements", "WHERE testseries_id = :t and mt > 1"}), {{":t", ID}});
    return QueryRows::next(q) && q.value(QStringLiteral("cnt")).toLongLong() == 0;
}

void Evaluation::getcount(int ID)
{
    QSqlQuery q(m_dm.connection());
    run(q, SqlText::lines({"Select sum(mt) as summe from measurements", "WHERE testseries_id = :t"}), {{":t", ID}});
    if (QueryRows::next(q)) DatenbankData.Anzahl = q.value(QStringLiteral("summe")).toInt();
}

void Evaluation::testseriesdata(int t)
{
    DatenbankData = seriesData(t);
}

SelectionIdentity Evaluation::seriesData(int t) const
{
    // Without a row the values stay as they are.
    SelectionIdentity d = DatenbankData;
    Selection s = sel;
    s.currentId = t;
    QSqlQuery q(m_dm.connection());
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

StatBlock Evaluation::statBlock(int language, int schriftgr) const
{
    const auto tr = [this](const QString& s) { return m_dm.tr(s); };
    return LoadgridIn(tr, DatenbankData.Anzahl, schriftgr, 0, Auswertung.min, Auswertung.max, Auswertung.stda,
                      Auswertung.varianz, Auswertung.unif, Auswertung.avg, sel.unit, language,
                      UiLanguage::locale(language), Auswertung.stdaComputed, Auswertung.unifComputed);
}

void Evaluation::zeichnegrafik(int width, const QString& distributor)
{
    m_width = std::max(width, int(Histogram::SmallestChartWidth));
    m_distributor = distributor;
    if (I_Histo.width() != m_width || I_Histo.height() != Histogram::ChartHeight)
        I_Histo = QImage(m_width, Histogram::ChartHeight, QImage::Format_RGB32);
    if (I_arrow.width() != m_width || I_arrow.height() != Histogram::ArrowStripHeight)
        I_arrow = QImage(m_width, Histogram::ArrowStripHeight, QImage::Format_RGB32);

    histo.largestCount = 0;
    if (histo.isAuto()) fitHistogramToSelection();
    histo.clearhisto(sel.unit);
    if (m_countsValid && m_countsFor == sel)
        histo.count(m_counts, sel.unit);
    else
        histo.GetWeightHisto(m_dm.connection(), sel.whereClause(), sel.unit);
    Histogram::Style st;
    st.unitText = m_dm.tr(sel.unit.name);
    st.pounds = sel.unit.isPounds();
    st.gender = sel.gender;
    st.orange = distributor == QLatin1String("yo");
    st.avg = Auswertung.avg;
    histo.drawhisto(I_Histo, I_arrow, true, st);
    histo.drawhisto(I_Histo, I_arrow, false, st);
}

QStringList Evaluation::intervalCaptions() const
{
    QStringList l;
    const QString u = m_dm.tr(sel.unit.name);
    for (int i = 0; i < Histogram::ItemCount; ++i)
        l << Histogram::caption(i, sel.unit, u);
    l << m_dm.tr(QStringLiteral("Automatisch"));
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
    QSqlQuery q(m_dm.connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT MIN(m.value/m.mt), MAX(m.value/m.mt) from measurements m\n") +
                sel.whereClause()))
        throw DbError(q.lastError().text());
    // An empty selection keeps the range it had.
    if (QueryRows::next(q) && !q.value(0).isNull())
        histo.fitTo(int(std::trunc(q.value(0).toDouble())), int(std::trunc(q.value(1).toDouble())));
}

QString Evaluation::checkBorderHisto(int number, int chosenItem)
{
    if (number >= 0 && number < Histogram::ItemCount)
        return Histogram::caption(number, sel.unit, m_dm.tr(sel.unit.name));
    histo.setItem(chosenItem);
    zeichnegrafik(m_width, m_distributor);
    return QString::number(chosenItem);
}
