/*
 * Builds a modal flock dialog with a flock list, a statistics block and a growth chart, backed by
 * Tdm. Selecting in the list calls dbhordeCellClick(), which fills the statistics and the chart,
 * or hides them when no house is current. Showing the dialog runs FormActivate() to reload the
 * list and redraw it. A check-out starts from the list's Checkout action, which asks for a date. A
 * FlokaError from these paths is shown as an error dialog.
 */
#include "ui/flocks/frmhorde.h"

#include "core/analysis/selection.h"
#include "core/app/clock.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/datamodule.h"
#include "core/flocks/flockoverview.h"
#include "core/i18n/translator.h"
#include "core/printout/branding.h"
#include "ui/flocks/overviewpanels.h"
#include "ui/printout/printout.h"

#include <QAction>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Turns the stored language code into the language position used for the statistics block and the
// chart texts.
int uiLanguage()
{
    return UiLanguage::positionOfCode(Settings().value(Keys::Lang));
}
} // namespace

TfrmHorde::TfrmHorde(Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm), m_questions(dm.dialogs())
{
    setObjectName(QStringLiteral("frmHorde"));
    resize(1200, 760);
    m_list = new FlockListPanel(this);
    m_stats = new FlockStatisticsPanel(this);
    m_chart = new GrowthChartView(this);
    auto* upper = new QSplitter(Qt::Horizontal);
    upper->addWidget(m_list);
    upper->addWidget(m_stats);
    upper->setStretchFactor(0, 3);
    upper->setStretchFactor(1, 1);
    auto* all = new QSplitter(Qt::Vertical, this);
    all->addWidget(upper);
    all->addWidget(m_chart);
    all->setStretchFactor(0, 2);
    all->setStretchFactor(1, 3);
    (new QVBoxLayout(this))->addWidget(all);
    connect(m_list, &FlockListPanel::currentFlockChanged, this, [this] {
        try {
            dbhordeCellClick();
        } catch (const FlokaError& e) {
            m_dm.dialogs().showError(e.text());
        }
    });
    // The list's own Checkout action is connected directly to the check-out handler.
    connect(m_list->Checkout, &QAction::triggered, this, &TfrmHorde::CheckoutClick);
    translate();
}

void TfrmHorde::showEvent(QShowEvent* e)
{
    try {
        FormActivate();
    } catch (const FlokaError& ex) {
        m_dm.dialogs().showError(ex.text());
    }
    QDialog::showEvent(e);
}

void TfrmHorde::FormActivate()
{
    // Only when no distributor text is found does the scale name become the product name and the
    // window title.
    m_product = Printout::InfoDistributor(this, Branding::CheckDistributor(Branding::distributorValue()));
    if (m_product.isEmpty()) {
        m_product = Settings().value(Keys::Scalename);
        setWindowTitle(m_product);
    }
    m_list->load(m_dm);
    dbhordeCellClick();
    // Runs after m_product is set, so the statistics heading includes it.
    translate();
}

void TfrmHorde::translate()
{
    m_list->translate(m_dm);
    m_stats->gbstatistic->setText(
        m_dm.tr(QStringLiteral("%1 - Statistik der letzten Messreihe")).arg(m_product));
}

void TfrmHorde::dbhordeCellClick()
{
    const int house = m_list->currentHouse();
    // House 0 means nothing is current, so the statistics are hidden and the chart emptied.
    if (house == 0) {
        m_stats->hide();
        m_chart->clear();
        return;
    }
    FlockBook book(m_dm);
    const int lang = uiLanguage();
    const auto tr = [this](const QString& s) { return m_dm.tr(s); };
    // Both the statistics row here and the chart below are looked up by house number, not by flock
    // id.
    m_stats->show(FlockOverview::statBlock(tr, book.newestRow(house), TUnit::load(), lang));
    m_stats->setVisible(true);
    m_chart->setChart(FlockOverview::chart(m_dm, house), FlockOverview::texts(m_dm, lang));
}

void TfrmHorde::CheckoutClick()
{
    const int id = m_list->currentFlockId();
    if (id == 0) return;
    const auto text = m_questions.checkOutDate(FlockOverview::shortDate(Clock::instance().now().date()));
    if (!text) return;
    // Text that does not parse as a date is reported, and nothing is changed.
    const QDate d = FlockOverview::readDate(*text);
    if (!d.isValid()) {
        m_dm.dialogs().showError(m_dm.tr(QStringLiteral("Kein gültiges Datum: %1")).arg(*text));
        return;
    }
    try {
        FlockBook(m_dm).checkOut(id, d);
        // The list is reloaded and the view redrawn so that the checked-out flock's new state
        // shows.
        m_list->load(m_dm);
        dbhordeCellClick();
        translate();
    } catch (const FlokaError& e) {
        m_dm.dialogs().showError(e.text());
    }
}
