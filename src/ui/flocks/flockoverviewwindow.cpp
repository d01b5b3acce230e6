/*
 * Builds the modal flock overview. A flock list and a statistics block sit above a target-curve
 * bar and three tabs: the growth chart with its forecast, the day table and the house comparison.
 * Picking a flock calls showCurrentFlock(), which loads the target choice, statistics, growth
 * data, forecast and chart for that flock; the compare tab is filled separately by
 * showComparison(). The child panels only emit signals, and each handler runs inside guarded() or
 * its own try block, so a FlokaError becomes an error dialog. refresh() runs on every showing and
 * reloads the list, the settings and the comparison date before drawing.
 */
#include "ui/flocks/flockoverviewwindow.h"

#include "core/analysis/selection.h"
#include "core/app/clock.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/flocks/flockoverview.h"
#include "core/flocks/flockreport.h"
#include "core/flocks/growthcompare.h"
#include "core/flocks/growthforecast.h"
#include "core/flocks/housecompare.h"
#include "core/i18n/translator.h"
#include "core/i18n/uilocale.h"
#include "core/printout/branding.h"
#include "core/report/pagestore.h"
#include "ui/flocks/comparepanels.h"
#include "ui/flocks/growthpanels.h"
#include "ui/flocks/overviewpanels.h"
#include "ui/flocks/targetcurveswindow.h"
#include "ui/printout/printout.h"
#include "ui/report/printpreview.h"

#include <QSaveFile>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Turns the stored language code into the language position that locale lookups and chart texts
// take.
int uiLanguage()
{
    return UiLanguage::positionOfCode(Settings().value(Keys::Lang));
}
} // namespace

FlockOverviewWindow::FlockOverviewWindow(AppContext& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_questions(dm.dialogs())
{
    setObjectName(QStringLiteral("frmHorde"));
    resize(1200, 760);
    m_list = new FlockListPanel(this);
    m_stats = new FlockStatisticsPanel(this);
    m_chart = new GrowthChartView(this);
    m_target = new GrowthTargetPanel(this);
    m_days = new GrowthDaysPanel(this);
    m_forecast = new ForecastPanel(this);
    m_compare = new HouseComparePanel(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabsGrowth"));
    auto* chartPage = new QWidget(this);
    auto* chartLayout = new QVBoxLayout(chartPage);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addWidget(m_chart, 1);
    chartLayout->addWidget(m_forecast);
    // Tab indices 0, 1 and 2 are the ones translate() uses to set the tab titles.
    m_tabs->addTab(chartPage, QString());
    m_tabs->addTab(m_days, QString());
    m_tabs->addTab(m_compare, QString());
    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(m_target);
    lowerLayout->addWidget(m_tabs, 1);
    // Created without a parent; adding it to the vertical splitter makes that splitter its owner.
    auto* upper = new QSplitter(Qt::Horizontal);
    upper->addWidget(m_list);
    upper->addWidget(m_stats);
    upper->setStretchFactor(0, 3);
    upper->setStretchFactor(1, 1);
    auto* all = new QSplitter(Qt::Vertical, this);
    all->addWidget(upper);
    all->addWidget(lower);
    all->setStretchFactor(0, 2);
    all->setStretchFactor(1, 3);
    (new QVBoxLayout(this))->addWidget(all);
    // The list signal is caught here directly because showCurrentFlock can throw while reading the
    // flock's data.
    connect(m_list, &FlockListPanel::currentFlockChanged, this, [this] {
        try {
            showCurrentFlock();
        } catch (const FlokaError& e) {
            m_dm.dialogs().showError(e.text());
        }
    });
    // checkOutCurrentFlock catches its own errors, so it is connected without guarded().
    connect(m_list, &FlockListPanel::checkOutRequested, this, &FlockOverviewWindow::checkOutCurrentFlock);
    connect(m_target, &GrowthTargetPanel::choiceChanged, this,
            [this](const TargetBook::Choice& c) { guarded([this, c] { chooseTarget(c); }); });
    connect(m_target, &GrowthTargetPanel::curvesRequested, this,
            [this] { guarded([this] { openTargetCurves(); }); });
    connect(m_target, &GrowthTargetPanel::exportRequested, this,
            [this] { guarded([this] { exportDays(); }); });
    connect(m_target, &GrowthTargetPanel::printRequested, this,
            [this] { guarded([this] { printReport(); }); });
    connect(m_forecast, &ForecastPanel::weightChanged, this,
            [this] { guarded([this] { showCurrentFlock(); }); });
    connect(m_compare, &HouseComparePanel::changed, this, [this] { guarded([this] { showComparison(); }); });
    // The panels read their settings before the first translate(); refresh() reads them again each
    // time the dialog is shown.
    m_forecast->load();
    m_compare->load();
    translate();
}

void FlockOverviewWindow::showEvent(QShowEvent* e)
{
    try {
        // Errors are reported, and the base showEvent still runs so that the dialog appears.
        refresh();
    } catch (const FlokaError& ex) {
        m_dm.dialogs().showError(ex.text());
    }
    QDialog::showEvent(e);
}

void FlockOverviewWindow::refresh()
{
    // The window title is set from the scale name only when no distributor text is found;
    // m_product then also feeds the statistics heading.
    m_product = Printout::InfoDistributor(this, Branding::CheckDistributor(Branding::distributorValue()));
    if (m_product.isEmpty()) {
        m_product = Settings().value(Keys::ScaleName);
        setWindowTitle(m_product);
    }
    m_list->load(m_dm);
    m_forecast->load();
    m_compare->load();
    const QDate newest = HouseCompare::newestDay(m_dm);
    // The comparison opens on the newest day that has data, or on today when there is none.
    m_compare->setDate(newest.isValid() ? newest : Clock::instance().now().date());
    showCurrentFlock();
    // Needed because setDate blocks the panel's signal, so no changed arrives by itself.
    showComparison();
    // Runs last so the statistics heading carries the m_product value set above.
    translate();
}

void FlockOverviewWindow::showComparison()
{
    // The limits come from the settings, which HouseComparePanel writes before it emits changed.
    const GrowthSettings gs = GrowthSettings::load();
    const QDate d = m_compare->date();
    m_compare->show(HouseCompare::compare(m_dm, d, gs), HouseCompare::scalesOn(m_dm, d, gs),
                    UiLanguage::locale(uiLanguage()));
}

void FlockOverviewWindow::translate()
{
    m_list->translate(m_dm);
    m_target->translate(m_dm);
    m_days->translate(m_dm);
    m_forecast->translate(m_dm);
    m_compare->translate(m_dm);
    m_tabs->setTabText(0, m_dm.tr(QStringLiteral("Wachstumskurve")));
    m_tabs->setTabText(1, m_dm.tr(QStringLiteral("Tage")));
    m_tabs->setTabText(2, m_dm.tr(QStringLiteral("Ställe im Vergleich")));
    m_stats->setHeading(m_dm.tr(QStringLiteral("%1 - Statistik der letzten Messreihe")).arg(m_product));
}

void FlockOverviewWindow::showCurrentFlock()
{
    const int house = m_list->currentHouse();
    const int flockId = m_list->currentFlockId();
    // House 0 means nothing is selected; the target panel gets flock 0, which disables its choice,
    // export and print.
    m_target->load(m_dm, house == 0 ? 0 : flockId);
    if (house == 0) {
        m_stats->hide();
        m_chart->clear();
        // An empty day list with a default locale clears the day table.
        m_days->show({}, QLocale());
        m_forecast->clear();
        return;
    }
    FlockBook book(m_dm);
    const int lang = uiLanguage();
    const QLocale locale = UiLanguage::locale(lang);
    const auto tr = [this](const QString& s) { return m_dm.tr(s); };
    // The figures of the flock under the cursor: an earlier flock of the house shows its own.
    m_stats->show(FlockOverview::statBlock(tr, book.newestRow(flockId), WeightUnit::load(), lang));
    m_stats->setVisible(true);
    // The flock's days and its target; without a curve the chart is drawn as before.
    const GrowthSettings gs = GrowthSettings::load();
    // The growth data is loaded once and reused for the forecast, the chart, the tooltip and the
    // day table.
    const GrowthCompare::FlockGrowth g = GrowthCompare::forFlock(m_dm, flockId, gs);
    // The forecast of the weight asked for, its projection drawn on the chart.
    const GrowthForecast::Forecast f = GrowthForecast::forFlock(g, m_forecast->weight());
    GrowthChart chart = GrowthCompare::chartForFlock(m_dm, g, gs);
    // The projection is added to the chart before it is handed to the view, so screen and print
    // show the same curve.
    GrowthForecast::attach(chart, f, g.flock.hatch);
    m_chart->setChart(chart, FlockOverview::texts(m_dm, lang));
    m_chart->setTooltip(g.flock.hatch, tr, locale);
    m_forecast->show(f, tr, locale);
    m_days->show(g.days, locale);
}

// Runs a handler and turns a FlokaError into an error dialog; other exceptions are not caught.
void FlockOverviewWindow::guarded(const std::function<void()>& f)
{
    try {
        f();
    } catch (const FlokaError& e) {
        m_dm.dialogs().showError(e.text());
    }
}

void FlockOverviewWindow::chooseTarget(const TargetBook::Choice& choice)
{
    const int id = m_list->currentFlockId();
    // Without a current flock nothing is stored.
    if (id == 0) return;
    TargetBook(m_dm).setChoice(id, choice);
    // Redraws so that the chart and the deviations use the newly chosen target.
    showCurrentFlock();
}

void FlockOverviewWindow::openTargetCurves()
{
    TargetCurvesWindow w(m_dm, this);
    w.exec();
    // Through m_target->load this also rebuilds the curve combo box, so curves added, renamed or
    // removed in the dialog appear there.
    showCurrentFlock();
}

void FlockOverviewWindow::exportDays()
{
    const int id = m_list->currentFlockId();
    if (id == 0) return;
    // The days are recomputed from the database with the current settings, not taken from the
    // table on screen.
    const GrowthCompare::FlockGrowth g = GrowthCompare::forFlock(m_dm, id, GrowthSettings::load());
    // For flock 7 in house 3 this gives the translated word followed by "-3-7.csv".
    const QString proposed =
        // Each flock of a house its own file: house and flock number.
        QStringLiteral("%1-%2-%3.csv")
            .arg(m_dm.tr(QStringLiteral("Herde")), QString::number(g.flock.house),
                 QString::number(g.flock.id));
    const QString file =
        m_dm.dialogs().saveFileName(m_dm.tr(QStringLiteral("Tage exportieren...")), proposed,
                                    m_dm.tr(QStringLiteral("CSV-Dateien (*.csv);;Alle Dateien (*)")));
    // An empty name means the user cancelled.
    if (file.isEmpty()) return;
    const QByteArray text = GrowthCompare::csv(g.days);
    QSaveFile f(file);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves an existing
    // file as it was; any of the three failures shows the file name with the error text.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
        m_dm.dialogs().showError(file + QStringLiteral(": ") + f.errorString());
}

void FlockOverviewWindow::checkOutCurrentFlock()
{
    const int id = m_list->currentFlockId();
    if (id == 0) return;
    // Today's date is offered as the answer; an empty result means the question was cancelled.
    const auto text = m_questions.checkOutDate(FlockOverview::shortDate(Clock::instance().now().date()));
    if (!text) return;
    const QDate d = FlockOverview::readDate(*text);
    if (!d.isValid()) {
        m_dm.dialogs().showError(m_dm.tr(QStringLiteral("Kein gültiges Datum: %1")).arg(*text));
        return;
    }
    try {
        FlockBook book(m_dm);
        // A missing flock ends the check-out silently; any other refusal is explained with the
        // text the book gives for it.
        if (const FlockBook::CheckOutResult r = book.checkOut(id, d); r != FlockBook::CheckOutResult::Done) {
            if (r != FlockBook::CheckOutResult::NoFlock)
                m_dm.dialogs().inform(book.checkOutRefusal(id, r), Dialogs::WarningMessage);
            return;
        }
        // After a successful check-out the list is reloaded and the view redrawn, because the
        // flock's state has changed.
        m_list->load(m_dm);
        showCurrentFlock();
        translate();
    } catch (const FlokaError& e) {
        m_dm.dialogs().showError(e.text());
    }
}

int FlockOverviewWindow::buildReport(PrintPreview& preview)
{
    const int id = m_list->currentFlockId();
    // With no flock nothing is built, and printReport then does not open the preview.
    if (id == 0) return 0;
    const GrowthSettings gs = GrowthSettings::load();
    const GrowthCompare::FlockGrowth g = GrowthCompare::forFlock(m_dm, id, gs);
    const int lang = uiLanguage();
    PageStore& s = preview.store();
    s.clearPage(1);
    preview.setUpPage(QStringLiteral("Hoch"), false);
    const auto tr = [this](const QString& t) { return m_dm.tr(t); };
    const QLocale locale = UiLanguage::locale(lang);
    // The forecast uses the weight currently in the forecast box, as the screen does.
    const GrowthForecast::Forecast f = GrowthForecast::forFlock(g, m_forecast->weight());
    GrowthChart chart = GrowthCompare::chartForFlock(m_dm, g, gs);
    GrowthForecast::attach(chart, f, g.flock.hatch);
    const int pages = FlockReport::compose(s, g, chart, FlockOverview::texts(m_dm, lang), tr, locale,
                                           FlockReport::extrasFor(m_dm, g, gs, f, tr, locale));
    preview.setPageCountBox(pages);
    return pages;
}

void FlockOverviewWindow::printReport()
{
    PrintPreview preview(m_dm.dialogs(), this);
    preview.setObjectName(QStringLiteral("DruckVorschau"));
    // The preview is shown only when at least one page was composed.
    if (buildReport(preview) > 0) preview.zeigen();
}
