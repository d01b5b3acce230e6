#include "ui/flocks/comparepanels.h"

#include "core/app/settings.h"
#include "core/db/datamodule.h"
#include "core/flocks/flockoverview.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidget* table(QWidget* parent, const char* name, int columns)
{
    auto* t = new QTableWidget(0, columns, parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

void setHeaders(QTableWidget* t, const QStringList& titles)
{
    for (int c = 0; c < titles.size(); ++c)
        t->setHorizontalHeaderItem(c, new QTableWidgetItem(titles.at(c)));
    t->resizeColumnsToContents();
}

} // namespace

ForecastPanel::ForecastPanel(QWidget* parent) : QWidget(parent)
{
    lblWeight = new QLabel(this);
    lblWeight->setObjectName(QStringLiteral("lblForecastWeight"));
    sbWeight = new QSpinBox(this);
    sbWeight->setObjectName(QStringLiteral("sbForecastWeight"));
    sbWeight->setRange(1, int(TargetCsv::kMaxGrams));
    sbWeight->setSingleStep(50);
    sbWeight->setSuffix(QStringLiteral(" g"));
    // A weight typed digit by digit is asked for once, not at each digit.
    sbWeight->setKeyboardTracking(false);
    lblForecast = new QLabel(this);
    lblForecast->setObjectName(QStringLiteral("lblForecast"));
    lblForecast->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblForecast->setWordWrap(true);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(lblWeight);
    l->addWidget(sbWeight);
    l->addWidget(lblForecast, 1);
    connect(sbWeight, &QSpinBox::valueChanged, this, [this](int v) {
        Settings().setValue(Keys::GrowthForecastWeight, QString::number(v));
        Q_EMIT weightChanged();
    });
}

void ForecastPanel::translate(Tdm& dm)
{
    lblWeight->setText(dm.tr(QStringLiteral("Vorhersage für:")));
}

void ForecastPanel::load()
{
    bool ok = false;
    const int v = Settings().value(Keys::GrowthForecastWeight).trimmed().toInt(&ok);
    const QSignalBlocker block(sbWeight);
    sbWeight->setValue(ok && v > 0 ? v : QString::fromLatin1(Keys::GrowthForecastWeight.defaultValue).toInt());
}

double ForecastPanel::weight() const
{
    return sbWeight->value();
}

void ForecastPanel::show(const GrowthForecast::Forecast& f, const TranslateFn& tr, const QLocale& locale)
{
    lblForecast->setText(GrowthForecast::text(f, tr, locale));
}

void ForecastPanel::clear()
{
    lblForecast->clear();
}

HouseComparePanel::HouseComparePanel(QWidget* parent) : QWidget(parent)
{
    lblDate = new QLabel(this);
    dtCompare = new QDateEdit(this);
    dtCompare->setObjectName(QStringLiteral("dtCompare"));
    dtCompare->setCalendarPopup(true);
    const auto percent = [this](const char* name) {
        auto* s = new QDoubleSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 100);
        s->setDecimals(1);
        return s;
    };
    lblLag = new QLabel(this);
    sbLagPoints = percent("sbLagPoints");
    lblSimilarAge = new QLabel(this);
    sbSimilarAge = new QSpinBox(this);
    sbSimilarAge->setObjectName(QStringLiteral("sbSimilarAge"));
    sbSimilarAge->setRange(0, 100);
    lblScaleDiff = new QLabel(this);
    sbScaleDiff = percent("sbScaleDiff");
    sbScaleDiff->setSuffix(QStringLiteral(" %"));
    gridHouses = table(this, "gridHouses", 12);
    lblScales = new QLabel(this);
    gridScales = table(this, "gridScales", 8);

    // Two rows, so that the longer words of some languages still fit beside each other.
    auto* limits = new QGridLayout;
    limits->addWidget(lblDate, 0, 0);
    limits->addWidget(dtCompare, 0, 1);
    limits->addWidget(lblScaleDiff, 0, 2);
    limits->addWidget(sbScaleDiff, 0, 3);
    limits->addWidget(lblLag, 1, 0);
    limits->addWidget(sbLagPoints, 1, 1);
    limits->addWidget(lblSimilarAge, 1, 2);
    limits->addWidget(sbSimilarAge, 1, 3);
    limits->setColumnStretch(4, 1);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addLayout(limits);
    l->addWidget(gridHouses, 3);
    l->addWidget(lblScales);
    l->addWidget(gridScales, 1);

    connect(dtCompare, &QDateEdit::dateChanged, this, [this] { Q_EMIT changed(); });
    const auto limitChanged = [this] {
        save();
        Q_EMIT changed();
    };
    connect(sbLagPoints, &QDoubleSpinBox::valueChanged, this, limitChanged);
    connect(sbSimilarAge, &QSpinBox::valueChanged, this, limitChanged);
    connect(sbScaleDiff, &QDoubleSpinBox::valueChanged, this, limitChanged);
}

void HouseComparePanel::translate(Tdm& dm)
{
    lblDate->setText(dm.tr(QStringLiteral("Vergleich am:")));
    lblLag->setText(dm.tr(QStringLiteral("Markieren ab Punkten unter dem Median:")));
    lblSimilarAge->setText(dm.tr(QStringLiteral("Ähnliches Alter ± Tage:")));
    lblScaleDiff->setText(dm.tr(QStringLiteral("Waagen-Alarm ab Unterschied:")));
    lblScales->setText(dm.tr(QStringLiteral("Waagen im selben Stall am selben Tag")));
    m_behind = dm.tr(QStringLiteral("liegt zurück"));
    m_alert = dm.tr(QStringLiteral("Alarm"));
    setHeaders(gridHouses, {dm.tr(QStringLiteral("Stall-Nr")), dm.tr(QStringLiteral("Herde")),
                            dm.tr(QStringLiteral("Alter")), dm.tr(QStringLiteral("Durchschnitt")),
                            dm.tr(QStringLiteral("Abweichung")), dm.tr(QStringLiteral("Median der anderen")),
                            dm.tr(QStringLiteral("Zunahme/Tag")), dm.tr(QStringLiteral("VK")),
                            dm.tr(QStringLiteral("Uniformität")), dm.tr(QStringLiteral("Anzahl")),
                            dm.tr(QStringLiteral("Wiegetag")), dm.tr(QStringLiteral("Markiert"))});
    setHeaders(gridScales,
               {dm.tr(QStringLiteral("Stall-Nr")), dm.tr(QStringLiteral("Datum")),
                dm.tr(QStringLiteral("Waage")), dm.tr(QStringLiteral("Durchschnitt")),
                dm.tr(QStringLiteral("Andere Waage")), dm.tr(QStringLiteral("Durchschnitt der anderen")),
                dm.tr(QStringLiteral("Unterschied")), dm.tr(QStringLiteral("Alarm"))});
}

void HouseComparePanel::load()
{
    const GrowthSettings g = GrowthSettings::load();
    const QSignalBlocker b1(sbLagPoints), b2(sbSimilarAge), b3(sbScaleDiff);
    sbLagPoints->setValue(g.lagPoints);
    sbSimilarAge->setValue(g.similarAgeDays);
    sbScaleDiff->setValue(g.scaleDiffPct);
}

void HouseComparePanel::save() const
{
    const Settings st;
    st.setValue(Keys::GrowthLagPoints, QString::number(sbLagPoints->value()));
    st.setValue(Keys::GrowthSimilarAge, QString::number(sbSimilarAge->value()));
    st.setValue(Keys::GrowthScaleDiff, QString::number(sbScaleDiff->value()));
}

QDate HouseComparePanel::date() const
{
    return dtCompare->date();
}

void HouseComparePanel::setDate(const QDate& d)
{
    const QSignalBlocker block(dtCompare);
    dtCompare->setDate(d);
}

void HouseComparePanel::show(const QList<HouseRow>& houses, const QList<ScalePair>& scales,
                             const QLocale& locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    QString format = l.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    dtCompare->setDisplayFormat(format);
    const auto figure = [&l](const std::optional<double>& v, int decimals, const QString& unit = QString()) {
        return v ? l.toString(*v, 'f', decimals) + unit : NotComputed;
    };
    const QString pct = QStringLiteral(" %");
    gridHouses->setRowCount(int(houses.size()));
    for (int r = 0; r < houses.size(); ++r) {
        const HouseRow& h = houses.at(r);
        const QStringList cells = {l.toString(h.house),
                                   h.flockName,
                                   h.age ? l.toString(*h.age) : NotComputed,
                                   figure(h.mean, 1),
                                   h.deviationPct ? signedNumber(l, *h.deviationPct, 1) + pct : NotComputed,
                                   h.peerMedian ? signedNumber(l, *h.peerMedian, 1) + pct : NotComputed,
                                   figure(h.gainPerDay, 1),
                                   figure(h.cv, 1, pct),
                                   figure(h.uniformity, 1, pct),
                                   h.day.isValid() ? l.toString(h.count) : NotComputed,
                                   h.day.isValid() ? FlockOverview::shortDate(h.day, l) : NotComputed,
                                   h.lagging ? m_behind : QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c != 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (h.lagging) item->setBackground(laggingColor());
            gridHouses->setItem(r, c, item);
        }
    }
    gridHouses->resizeColumnsToContents();

    gridScales->setRowCount(int(scales.size()));
    for (int r = 0; r < scales.size(); ++r) {
        const ScalePair& p = scales.at(r);
        const QStringList cells = {l.toString(p.house),
                                   FlockOverview::shortDate(p.day, l),
                                   p.scale,
                                   l.toString(p.mean, 'f', 1),
                                   p.otherScale,
                                   l.toString(p.otherMean, 'f', 1),
                                   l.toString(p.differencePct, 'f', 1) + pct,
                                   p.alert ? m_alert : QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c != 2 && c != 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (p.alert) item->setBackground(laggingColor());
            gridScales->setItem(r, c, item);
        }
    }
    gridScales->resizeColumnsToContents();
}
