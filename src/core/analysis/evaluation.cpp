#include "core/analysis/evaluation.h"

#include "core/app/errors.h"
#include "core/db/datamodule.h"
#include "core/db/sqldate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cmath>

namespace {

QString lines(std::initializer_list<const char*> parts)
{
    QStringList l;
    for (const char* p : parts)
        l << QString::fromUtf8(p);
    return l.join(QLatin1Char('\n'));
}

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
    DatenbankData.house = 0;
    DatenbankData.sn.clear();
}

void TEvaluation::onRowClick(bool fillWeighingList)
{
    resetSelectionValues();
    loadDBData(fillWeighingList);
    zeichnegrafik(m_width, m_distributor);
}

void TEvaluation::loadDBData(bool fillWeighingList)
{
    const int t = sel.currentId;
    if (fillWeighingList)
        m_dm.Measurements(sel.whereClause(), sel.unit.factor);
    getValues(t, false);
    if (CheckMulti(t) && DatenbankData.Anzahl != 0) {
        getSTDA(t);
        getUni(t);
    }
}

void TEvaluation::getValues(int t, bool nomulti)
{
    Q_UNUSED(nomulti);
    QSqlQuery q(m_dm.con);
    run(q,
        lines({"SELECT m.testseries_id, min((m.value/m.mt)* :f) as Min, max((m.value/m.mt)* :f) as Max, "
               "(sum(m.value)/sum(m.mt)* :f) as Average,",
               "sum(m.mt) as Count1, count(m.mt) as Count,  min(time(m.timestamp)) as MinTime, "
               "max(time(m.timestamp)) as MaxTime, m.timestamp as datee, m.mt as mt from Measurements m",
               "left join testseries t on t._id = m.testseries_id"})
            + QLatin1Char('\n') + sel.whereFor(t),
        {{":f", sel.unit.factor}});
    if (!q.next() || q.value(QStringLiteral("Count")).toLongLong() < 1) {
        DatenbankData.Anzahl = 0;
        Auswertung.avg = 0;
        Auswertung.min = 0;
        Auswertung.max = 0;
    } else {
        DatenbankData.Anzahl = q.value(QStringLiteral("Count1")).toInt();
        Auswertung.avg = q.value(QStringLiteral("Average")).toDouble();
        Auswertung.min = q.value(QStringLiteral("Min")).toDouble();
        Auswertung.max = q.value(QStringLiteral("Max")).toDouble();
        lblMinTime = q.value(QStringLiteral("MinTime")).toString();
        lbldate = m_dm.tr(QStringLiteral("Datum")) + QLatin1Char(' ')
                  + SqlDate::fromVariant(q.value(QStringLiteral("datee"))).toString(QStringLiteral("dd.MM.yyyy"));
    }
    lblMaxTime = QLatin1Char('-') + (q.isValid() ? q.value(QStringLiteral("MaxTime")).toString() : QString());
}

void TEvaluation::getSTDA(int t)
{
    QSqlQuery q(m_dm.con);
    run(q, QStringLiteral("Select m._id, m.value from Measurements m") + QLatin1Char('\n') + sel.whereFor(t));
    const double f = sel.unit.factor;
    const double avg = Auswertung.avg;
    double sum = 0;
    while (q.next()) {
        const double d = q.value(1).toDouble() * f - avg;
        sum += d * d;
    }
    if (DatenbankData.Anzahl == 1)
        return;
    Auswertung.stda = std::sqrt(sum / (DatenbankData.Anzahl - 1));
    // All weights 0: no spread relative to a mean of 0.
    Auswertung.varianz = avg != 0 ? Auswertung.stda / avg : 0;
}

void TEvaluation::getUni(int t)
{
    QSqlQuery q(m_dm.con);
    run(q,
        lines({"SELECT AVG(m.value* :f) as Average,  COUNT(*) as CountValue  from measurements m",
               "left join testseries t on t._id = m.testseries_id"})
            + QLatin1Char('\n') + sel.whereFor(t),
        {{":f", sel.unit.factor}});
    if (!q.next())
        return;
    const qint64 N = q.value(QStringLiteral("CountValue")).toLongLong();
    if (N <= 0)
        return;
    const double A = q.value(QStringLiteral("Average")).toDouble();
    q.finish();

    QSqlQuery q2(m_dm.con);
    run(q2,
        QStringLiteral("SELECT COUNT(*) as CountValue  from measurements m") + QLatin1Char('\n') + sel.whereFor(t)
            + QStringLiteral(" AND (value* :f) BETWEEN :Average*0.9 and :Average *1.1"),
        {{":f", sel.unit.factor}, {":Average", A}});
    if (!q2.next())
        return;
    Auswertung.unif = double(q2.value(QStringLiteral("CountValue")).toLongLong()) * 100 / double(N);
}

bool TEvaluation::CheckMulti(int ID)
{
    QSqlQuery q(m_dm.con);
    run(q, lines({"Select count(mt) as cnt from measurements", "WHERE testseries_id = :t and mt > 1"}), {{":t", ID}});
    return q.next() && q.value(QStringLiteral("cnt")).toLongLong() == 0;
}

void TEvaluation::getcount(int ID)
{
    QSqlQuery q(m_dm.con);
    run(q, lines({"Select sum(mt) as summe from measurements", "WHERE testseries_id = :t"}), {{":t", ID}});
    if (q.next())
        DatenbankData.Anzahl = q.value(QStringLiteral("summe")).toInt();
}

void TEvaluation::testseriesdata(int t)
{
    Selection s = sel;
    s.currentId = t;
    QSqlQuery q(m_dm.con);
    run(q, lines({"SELECT t._id, t.houses_id as house,t.dev_sn as sn, t.date as date ,t.farms_id as farm, "
                  "m.testseries_id from testseries t",
                  "left join measurements m on m.testseries_id = t._id "})
               + QLatin1Char('\n') + s.whereClause());
    if (!q.next())
        return;
    DatenbankData.house = q.value(QStringLiteral("house")).toInt();
    DatenbankData.farm = q.value(QStringLiteral("farm")).toInt();
    DatenbankData.sn = q.value(QStringLiteral("sn")).toString();
    DatenbankData.date = SqlDate::fromVariant(q.value(QStringLiteral("date")));
}

TStatBlock TEvaluation::statBlock(int language, int schriftgr) const
{
    const auto tr = [this](const QString& s) { return m_dm.tr(s); };
    return LoadgridIn(tr, DatenbankData.Anzahl, schriftgr, 0, Auswertung.min, Auswertung.max, Auswertung.stda,
                      Auswertung.varianz, Auswertung.unif, Auswertung.avg, sel.unit, language);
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
    return l;
}

QString TEvaluation::checkBorderHisto(int number, int chosenItem)
{
    if (number >= 0 && number < THistogram::ItemCount)
        return THistogram::caption(number, sel.unit, m_dm.tr(sel.unit.name));
    histo.setItem(chosenItem);
    zeichnegrafik(m_width, m_distributor);
    return QString::number(chosenItem);
}
