#include "core/analysis/evaluation.h"

#include "core/app/errors.h"
#include "core/db/datamodule.h"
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
    if (!q.prepare(sql))
        throw DbError(q.lastError().text());
    for (const auto& [name, v] : params)
        q.bindValue(QString::fromLatin1(name), v);
    if (!q.exec())
        throw DbError(q.lastError().text());
}

} // namespace

TEvaluation::TEvaluation(Tdm& dm) : m_dm(dm)
{
    histo.setItem(THistogram::InitialItem);
}

void TEvaluation::resetSelectionValues()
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

void TEvaluation::onRowClick(bool fillWeighingList)
{
    resetSelectionValues();
    loadDBData(fillWeighingList);
    zeichnegrafik(m_width, m_distributor);
}

void TEvaluation::evaluate(const Selection& s, bool fillWeighingList)
{
    sel = s;
    onRowClick(fillWeighingList);
}

void TEvaluation::computeFigures(const Selection& s, bool fillWeighingList)
{
    sel = s;
    resetSelectionValues();
    loadDBData(fillWeighingList);
}

void TEvaluation::refreshFigures(const Selection& s)
{
    sel = s;
    loadDBData(true);
}

void TEvaluation::loadDBData(bool fillWeighingList)
{
    if (fillWeighingList)
        m_dm.Measurements(sel.whereClause(), sel.unit.factor);
    setFigures(figuresFor(m_dm, sel));
}

TFigures figuresFor(Tdm& dm, const Selection& sel, int t)
{
    TFigures fig;
    // Whether the spread can be told is decided by every series the figures cover, not by the
    // one under the cursor: a group weight among single birds would pass for a heavy bird.
    const QList<int> ids = sel.selectedIds.isEmpty() || sel.singleSeries ? QList<int>{t} : sel.selectedIds;
    {
        QSqlQuery q(dm.con);
        run(q,
            QStringLiteral("Select count(mt) as cnt from measurements\nWHERE testseries_id in %1 and mt > 1")
                .arg(Selection::idList(ids)));
        fig.multi = q.next() && q.value(0).toLongLong() > 0;
    }

    QSqlQuery q(dm.con);
    run(q, SqlText::lines({"SELECT m.value, m.mt, m.timestamp from Measurements m",
                  "left join testseries t on t._id = m.testseries_id"}) +
               QLatin1Char('\n') + sel.whereFor(t));
    std::vector<double> grams;
    double sum = 0;
    qint64 birds = 0;
    double minBird = 0, maxBird = 0;
    QTime minTime, maxTime;
    QDateTime earliest, latest;
    while (q.next()) {
        const double v = q.value(0).toDouble();
        const int mt = q.value(1).toInt();
        const QDateTime ts = SqlDate::fromVariant(q.value(2));
        const double perBird = mt != 0 ? v / mt : v;
        if (grams.empty()) {
            minBird = maxBird = perBird;
        } else {
            minBird = std::min(minBird, perBird);
            maxBird = std::max(maxBird, perBird);
        }
        grams.push_back(v);
        sum += v;
        birds += mt;
        if (ts.isValid()) {
            if (!minTime.isValid() || ts.time() < minTime) minTime = ts.time();
            if (!maxTime.isValid() || ts.time() > maxTime) maxTime = ts.time();
            if (!earliest.isValid() || ts < earliest) earliest = ts;
            if (!latest.isValid() || ts > latest) latest = ts;
        }
    }
    fig.weighings = int(grams.size());
    if (grams.empty()) return fig;

    const double f = sel.unit.factor;
    fig.Anzahl = int(birds);
    const double avgGrams = birds != 0 ? sum / double(birds) : 0;
    TAuswertung& a = fig.Auswertung;
    a.avg = avgGrams * f;
    a.min = minBird * f;
    a.max = maxBird * f;
    fig.minTime = minTime.isValid() ? minTime.toString(QStringLiteral("HH:mm:ss")) : QString();
    fig.maxTime = maxTime.isValid() ? maxTime.toString(QStringLiteral("HH:mm:ss")) : QString();
    // Over several days the earliest and latest time of day say nothing (and may read as a
    // range that runs backwards): the first and the last weighing with their dates.
    if (earliest.isValid() && latest.date() != earliest.date()) {
        fig.minTime = earliest.time().toString(QStringLiteral("HH:mm:ss"));
        fig.maxTime = UiLanguage::shortDate(latest.date()) + QLatin1Char(' ') +
                      latest.time().toString(QStringLiteral("HH:mm:ss"));
    }
    fig.date = earliest.date();

    if (fig.multi || fig.Anzahl == 0) return fig;
    // Without group weighings every weighing is one bird.
    if (fig.Anzahl > 1) {
        double squares = 0;
        for (double v : grams)
            squares += (v - avgGrams) * (v - avgGrams);
        const double sdGrams = std::sqrt(squares / double(fig.Anzahl - 1));
        a.stda = sdGrams * f;
        // All weights 0: no spread relative to a mean of 0.
        a.varianz = avgGrams != 0 ? sdGrams / avgGrams : 0;
        a.stdaComputed = true;
    }
    // Within +-10 % of the mean, both limits included, decided on the stored grams:
    // 9 S <= 10 N v <= 11 S with S the sum and N the number of weighings, exact for whole grams.
    const double n = double(grams.size());
    qint64 inBand = 0;
    for (double v : grams) {
        const double x = 10 * n * v;
        if (x >= 9 * sum && x <= 11 * sum) ++inBand;
    }
    a.unif = double(inBand) * 100 / n;
    a.unifComputed = true;
    return fig;
}

QString TEvaluation::dateLabel(const QDate& d) const
{
    return m_dm.tr(QStringLiteral("Datum %1")).arg(UiLanguage::shortDate(d));
}

void TEvaluation::setFigures(const TFigures& f)
{
    DatenbankData.Anzahl = f.Anzahl;
    Auswertung = f.Auswertung;
    if (f.weighings > 0) {
        lblMinTime = f.minTime;
        lbldate = dateLabel(f.date);
    }
    lblMaxTime = QLatin1Char('-') + f.maxTime;
}

void TEvaluation::getValues(int t)
{
    const TFigures f = figuresFor(m_dm, sel, t);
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

void TEvaluation::getSTDA(int t)
{
    const TFigures f = figuresFor(m_dm, sel, t);
    if (!f.Auswertung.stdaComputed) return;
    Auswertung.stda = f.Auswertung.stda;
    Auswertung.varianz = f.Auswertung.varianz;
    Auswertung.stdaComputed = true;
}

void TEvaluation::getUni(int t)
{
    const TFigures f = figuresFor(m_dm, sel, t);
    if (!f.Auswertung.unifComputed) return;
    Auswertung.unif = f.Auswertung.unif;
    Auswertung.unifComputed = true;
}

bool TEvaluation::CheckMulti(int ID)
{
    QSqlQuery q(m_dm.con);
    run(q, SqlText::lines({"Select count(mt) as cnt from measurements", "WHERE testseries_id = :t and mt > 1"}), {{":t", ID}});
    return q.next() && q.value(QStringLiteral("cnt")).toLongLong() == 0;
}

void TEvaluation::getcount(int ID)
{
    QSqlQuery q(m_dm.con);
    run(q, SqlText::lines({"Select sum(mt) as summe from measurements", "WHERE testseries_id = :t"}), {{":t", ID}});
    if (q.next())
        DatenbankData.Anzahl = q.value(QStringLiteral("summe")).toInt();
}

void TEvaluation::testseriesdata(int t)
{
    DatenbankData = seriesData(t);
}

TDatenbankData TEvaluation::seriesData(int t) const
{
    // Without a row the values stay as they are.
    TDatenbankData d = DatenbankData;
    Selection s = sel;
    s.currentId = t;
    QSqlQuery q(m_dm.con);
    run(q, SqlText::lines({"SELECT t._id, t.houses_id as house,t.dev_sn as sn, t.date as date ,t.farms_id as farm, "
                  "m.testseries_id from testseries t",
                  "left join measurements m on m.testseries_id = t._id "})
               + QLatin1Char('\n') + s.whereClause());
    if (!q.next()) return d;
    d.house = q.value(QStringLiteral("house")).toInt();
    d.farm = q.value(QStringLiteral("farm")).toInt();
    d.sn = q.value(QStringLiteral("sn")).toString();
    d.date = SqlDate::fromVariant(q.value(QStringLiteral("date")));
    return d;
}

TStatBlock TEvaluation::statBlock(int language, int schriftgr) const
{
    const auto tr = [this](const QString& s) { return m_dm.tr(s); };
    return LoadgridIn(tr, DatenbankData.Anzahl, schriftgr, 0, Auswertung.min, Auswertung.max, Auswertung.stda,
                      Auswertung.varianz, Auswertung.unif, Auswertung.avg, sel.unit, language,
                      UiLanguage::locale(language), Auswertung.stdaComputed, Auswertung.unifComputed);
}

void TEvaluation::zeichnegrafik(int width, const QString& distributor)
{
    m_width = std::max(width, int(THistogram::MinChartWidth));
    m_distributor = distributor;
    if (I_Histo.width() != m_width || I_Histo.height() != THistogram::ChartHeight)
        I_Histo = QImage(m_width, THistogram::ChartHeight, QImage::Format_RGB32);
    if (I_arrow.width() != m_width || I_arrow.height() != THistogram::ArrowStripHeight)
        I_arrow = QImage(m_width, THistogram::ArrowStripHeight, QImage::Format_RGB32);

    histo.largestCount = 0;
    if (histo.isAuto()) fitHistogramToSelection();
    histo.clearhisto(sel.unit);
    histo.GetWeightHisto(m_dm.con, sel.whereClause(), sel.unit);
    THistogram::Style st;
    st.unitText = m_dm.tr(sel.unit.name);
    st.pounds = sel.unit.isPounds();
    st.gender = sel.gender;
    st.orange = distributor == QLatin1String("yo");
    st.avg = Auswertung.avg;
    histo.drawhisto(I_Histo, I_arrow, true, st);
    histo.drawhisto(I_Histo, I_arrow, false, st);
}

QStringList TEvaluation::intervalCaptions() const
{
    QStringList l;
    const QString u = m_dm.tr(sel.unit.name);
    for (int i = 0; i < THistogram::ItemCount; ++i)
        l << THistogram::caption(i, sel.unit, u);
    l << m_dm.tr(QStringLiteral("Automatisch"));
    return l;
}

void TEvaluation::fitHistogramToSelection()
{
    // The weight of one bird, as the counting takes it.
    QSqlQuery q(m_dm.con);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT MIN(m.value/m.mt), MAX(m.value/m.mt) from measurements m\n") +
                sel.whereClause()))
        throw DbError(q.lastError().text());
    // An empty selection keeps the range it had.
    if (q.next() && !q.value(0).isNull())
        histo.fitTo(int(std::trunc(q.value(0).toDouble())), int(std::trunc(q.value(1).toDouble())));
}

QString TEvaluation::checkBorderHisto(int number, int chosenItem)
{
    if (number >= 0 && number < THistogram::ItemCount)
        return THistogram::caption(number, sel.unit, m_dm.tr(sel.unit.name));
    histo.setItem(chosenItem);
    zeichnegrafik(m_width, m_distributor);
    return QString::number(chosenItem);
}
