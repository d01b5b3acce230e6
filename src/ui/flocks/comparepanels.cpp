/*
 * Builds two panels for the flock overview: a forecast line that asks for a target weight and
 * shows when it will be reached, and a house comparison page with a date, three limit boxes and
 * two read-only tables. Each panel writes what the user enters to Settings and emits a signal. The
 * owning window then recomputes and passes the results back through show(). load() fills the boxes
 * from the settings under a QSignalBlocker, so loading never triggers the save-and-recompute path.
 * translate() sets the header titles and the marker words that show() writes into the tables.
 */
#include "ui/flocks/comparepanels.h"

#include "core/app/settings.h"
#include "core/db/appcontext.h"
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

// Creates a table that starts with no rows, cannot be edited, selects whole rows, hides row
// numbers and stretches its last column to the panel's width; show() sets the row count on each
// call.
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

// Replaces every header item on each call, so translate() can run again after a language change;
// the columns are then resized so that the new titles fit.
void setHeaders(QTableWidget* t, const QStringList& titles)
{
    for (int c = 0; c < titles.size(); ++c)
        t->setHorizontalHeaderItem(c, new QTableWidgetItem(titles.at(c)));
    t->resizeColumnsToContents();
}

} // namespace

ForecastPanel::ForecastPanel(QWidget* parent) : QWidget(parent)
{
    m_weightLabel = new QLabel(this);
    m_weightLabel->setObjectName(QStringLiteral("lblForecastWeight"));
    m_weight = new QSpinBox(this);
    m_weight->setObjectName(QStringLiteral("sbForecastWeight"));
    // Zero is excluded, which matches load(): a stored value of zero or less counts as unset
    // there.
    m_weight->setRange(1, int(TargetCsv::kMaxGrams));
    m_weight->setSingleStep(50);
    m_weight->setSuffix(QStringLiteral(" g"));
    // A weight typed digit by digit is asked for once, not at each digit.
    m_weight->setKeyboardTracking(false);
    m_forecast = new QLabel(this);
    m_forecast->setObjectName(QStringLiteral("lblForecast"));
    m_forecast->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_forecast->setWordWrap(true);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_weightLabel);
    l->addWidget(m_weight);
    l->addWidget(m_forecast, 1);
    // Every accepted value is stored at once as text, where load() and the next session find it;
    // the window answers weightChanged by recomputing the current flock's forecast and chart.
    connect(m_weight, &QSpinBox::valueChanged, this, [this](int v) {
        Settings().setValue(Keys::GrowthForecastWeight, QString::number(v));
        Q_EMIT weightChanged();
    });
}

void ForecastPanel::translate(AppContext& dm)
{
    m_weightLabel->setText(dm.tr(QStringLiteral("Vorhersage für:")));
}

void ForecastPanel::load()
{
    bool ok = false;
    // The stored text is trimmed and then parsed: " 1500 " gives 1500, while empty, non-numeric or
    // non-positive text such as "abc" or "0" falls back to the key's default value.
    const int v = Settings().value(Keys::GrowthForecastWeight).trimmed().toInt(&ok);
    // Without the blocker, setting the value would write the setting back and emit weightChanged
    // while the window is still loading.
    const QSignalBlocker block(m_weight);
    m_weight->setValue(ok && v > 0 ? v
                                   : QString::fromLatin1(Keys::GrowthForecastWeight.defaultValue).toInt());
}

double ForecastPanel::weight() const
{
    // The box holds whole grams; they are handed out as a double for the forecast computation.
    return m_weight->value();
}

void ForecastPanel::show(const GrowthForecast::Forecast& f, const TranslateFn& tr, const QLocale& locale)
{
    // The sentence itself is built by GrowthForecast::text from the forecast, the translator and
    // the locale; this panel only displays it.
    m_forecast->setText(GrowthForecast::text(f, tr, locale));
}

void ForecastPanel::clear()
{
    // Only the forecast text is emptied; the weight box keeps its value for the next flock.
    m_forecast->clear();
}

HouseComparePanel::HouseComparePanel(QWidget* parent) : QWidget(parent)
{
    m_dateLabel = new QLabel(this);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("dtCompare"));
    m_date->setCalendarPopup(true);
    // Both percentage boxes are built the same way: 0 to 100 with one decimal.
    const auto percent = [this](const char* name) {
        auto* s = new QDoubleSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 100);
        s->setDecimals(1);
        return s;
    };
    m_lagLabel = new QLabel(this);
    m_lagPoints = percent("sbLagPoints");
    m_similarAgeLabel = new QLabel(this);
    m_similarAge = new QSpinBox(this);
    m_similarAge->setObjectName(QStringLiteral("sbSimilarAge"));
    // Whole days from 0 to 100 for the similar-age window.
    m_similarAge->setRange(0, 100);
    m_scaleDiffLabel = new QLabel(this);
    m_scaleDiff = percent("sbScaleDiff");
    m_scaleDiff->setSuffix(QStringLiteral(" %"));
    // Twelve columns, the same number as the titles in translate() and the cells per house in
    // show().
    m_houses = table(this, "gridHouses", 12);
    m_scalesLabel = new QLabel(this);
    // Eight columns, matching the scale-pair titles and cells.
    m_scales = table(this, "gridScales", 8);

    // Two rows, so that the longer words of some languages still fit beside each other.
    auto* limits = new QGridLayout;
    limits->addWidget(m_dateLabel, 0, 0);
    limits->addWidget(m_date, 0, 1);
    limits->addWidget(m_scaleDiffLabel, 0, 2);
    limits->addWidget(m_scaleDiff, 0, 3);
    limits->addWidget(m_lagLabel, 1, 0);
    limits->addWidget(m_lagPoints, 1, 1);
    limits->addWidget(m_similarAgeLabel, 1, 2);
    limits->addWidget(m_similarAge, 1, 3);
    // An empty fifth column takes up the spare width, so the labels and boxes stay packed to the
    // left.
    limits->setColumnStretch(4, 1);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addLayout(limits);
    // The houses table gets three parts of the height and the scales table one part.
    l->addWidget(m_houses, 3);
    l->addWidget(m_scalesLabel);
    l->addWidget(m_scales, 1);

    // A date change only triggers a recompute and is not saved; the window sets the date again
    // each time it refreshes.
    connect(m_date, &QDateEdit::dateChanged, this, [this] { Q_EMIT changed(); });
    // The limits are saved before changed is emitted because the window's showComparison reads
    // them back through GrowthSettings::load() and not from these boxes; in the other order it
    // would compute with the old limits.
    const auto limitChanged = [this] {
        save();
        Q_EMIT changed();
    };
    connect(m_lagPoints, &QDoubleSpinBox::valueChanged, this, limitChanged);
    connect(m_similarAge, &QSpinBox::valueChanged, this, limitChanged);
    connect(m_scaleDiff, &QDoubleSpinBox::valueChanged, this, limitChanged);
}

void HouseComparePanel::translate(AppContext& dm)
{
    m_dateLabel->setText(dm.tr(QStringLiteral("Vergleich am:")));
    m_lagLabel->setText(dm.tr(QStringLiteral("Markieren ab Punkten unter dem Median:")));
    m_similarAgeLabel->setText(dm.tr(QStringLiteral("Ähnliches Alter ± Tage:")));
    m_scaleDiffLabel->setText(dm.tr(QStringLiteral("Waagen-Alarm ab Unterschied:")));
    m_scalesLabel->setText(dm.tr(QStringLiteral("Waagen im selben Stall am selben Tag")));
    // These marker words are cached here because show() writes them into the last column of
    // flagged rows.
    m_behind = dm.tr(QStringLiteral("liegt zurück"));
    m_alert = dm.tr(QStringLiteral("Alarm"));
    // The order of the titles is the order in which show() builds each house's cells.
    setHeaders(m_houses, {dm.tr(QStringLiteral("Stall-Nr")), dm.tr(QStringLiteral("Herde")),
                            dm.tr(QStringLiteral("Alter")), dm.tr(QStringLiteral("Durchschnitt")),
                            dm.tr(QStringLiteral("Abweichung")), dm.tr(QStringLiteral("Median der anderen")),
                            dm.tr(QStringLiteral("Zunahme/Tag")), dm.tr(QStringLiteral("VK")),
                            dm.tr(QStringLiteral("Uniformität")), dm.tr(QStringLiteral("Anzahl")),
                            dm.tr(QStringLiteral("Wiegetag")), dm.tr(QStringLiteral("Markiert"))});
    // The order of the titles is the order of the scale-pair cells in show().
    setHeaders(m_scales,
               {dm.tr(QStringLiteral("Stall-Nr")), dm.tr(QStringLiteral("Datum")),
                dm.tr(QStringLiteral("Waage")), dm.tr(QStringLiteral("Durchschnitt")),
                dm.tr(QStringLiteral("Andere Waage")), dm.tr(QStringLiteral("Durchschnitt der anderen")),
                dm.tr(QStringLiteral("Unterschied")), dm.tr(QStringLiteral("Alarm"))});
}

void HouseComparePanel::load()
{
    const GrowthSettings g = GrowthSettings::load();
    // All three boxes are blocked, so loading does not call save() and emit changed once per box.
    const QSignalBlocker b1(m_lagPoints), b2(m_similarAge), b3(m_scaleDiff);
    m_lagPoints->setValue(g.lagPoints);
    m_similarAge->setValue(g.similarAgeDays);
    m_scaleDiff->setValue(g.scaleDiffPct);
}

void HouseComparePanel::save() const
{
    // Each limit is stored as text through QString::number, so a lag of 2.5 points is saved as
    // "2.5".
    const Settings st;
    st.setValue(Keys::GrowthLagPoints, QString::number(m_lagPoints->value()));
    st.setValue(Keys::GrowthSimilarAge, QString::number(m_similarAge->value()));
    st.setValue(Keys::GrowthScaleDiff, QString::number(m_scaleDiff->value()));
}

QDate HouseComparePanel::date() const
{
    return m_date->date();
}

void HouseComparePanel::setDate(const QDate& d)
{
    // Blocked so the caller decides when to recompute; refresh() calls showComparison itself right
    // after setting the date.
    const QSignalBlocker block(m_date);
    m_date->setDate(d);
}

void HouseComparePanel::show(const QList<HouseRow>& houses, const QList<ScalePair>& scales,
                             const QLocale& locale)
{
    QLocale l = locale;
    // Grouping separators are dropped, so a mean of 1234.5 reads "1234.5" and not "1,234.5".
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    QString format = l.dateFormat(QLocale::ShortFormat);
    // A short format with a two-digit year gets four digits, so "dd.MM.yy" becomes "dd.MM.yyyy". A
    // format that already holds yyyy is left alone, because replacing yy inside it would produce
    // eight y's.
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    m_date->setDisplayFormat(format);
    // A missing value is shown as NotComputed. A present value gets the given number of decimals
    // plus the unit, so 12.345 with one decimal and " %" gives "12.3 %" in an English locale.
    const auto figure = [&l](const std::optional<double>& v, int decimals, const QString& unit = QString()) {
        return v ? l.toString(*v, 'f', decimals) + unit : NotComputed;
    };
    const QString pct = QStringLiteral(" %");
    // An empty list leaves the table with no rows; setItem below replaces any item left over from
    // the previous call.
    m_houses->setRowCount(int(houses.size()));
    for (int r = 0; r < houses.size(); ++r) {
        const HouseRow& h = houses.at(r);
        // Count and weighing day are shown only when the house has a valid day. Deviation and peer
        // median go through signedNumber, and the percent sign is added afterwards.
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
            // Column 1 holds the flock name and stays left-aligned; all figures are right-aligned.
            if (c != 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Every cell of a lagging house gets the tint, so the whole row stands out.
            if (h.lagging) item->setBackground(laggingColor());
            m_houses->setItem(r, c, item);
        }
    }
    m_houses->resizeColumnsToContents();

    m_scales->setRowCount(int(scales.size()));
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
            // Columns 2 and 4 hold scale names and stay left-aligned; the others are figures.
            if (c != 2 && c != 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Scale pairs that raise an alarm use the same tint as lagging houses.
            if (p.alert) item->setBackground(laggingColor());
            m_scales->setItem(r, c, item);
        }
    }
    m_scales->resizeColumnsToContents();
}
