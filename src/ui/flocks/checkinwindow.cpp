/*
 * Assembles the check-in dialog from the header, fields and buttons panels and wires their
 * signals. Save runs FlockBook::save, Cancel rejects, and "Formular" ends the dialog with
 * OpenOverview. Every showing calls refresh, which draws the branding, sets the title, resets the
 * dates, loads the house's open flock and applies the texts again. m_last holds the outcome of the
 * most recent successful save.
 */
#include "ui/flocks/checkinwindow.h"

#include "core/app/clock.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "core/printout/branding.h"
#include "ui/flocks/checkinpanels.h"
#include "ui/printout/printout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CheckInWindow::CheckInWindow(AppContext& dm, const SelectionIdentity& selection, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_selection(selection), m_questions(dm.dialogs())
{
    setObjectName(QStringLiteral("frmhordecheckin"));
    m_header = new CheckInHeaderPanel(this);
    m_fields = new FlockFieldsPanel(this);
    m_buttons = new CheckInButtonsPanel(this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(m_header);
    box->addSpacing(8);
    box->addWidget(m_fields);
    box->addStretch(1);
    box->addWidget(m_buttons);
    connect(m_buttons, &CheckInButtonsPanel::saveClicked, this, &CheckInWindow::saveFlock);
    connect(m_buttons, &CheckInButtonsPanel::cancelClicked, this, &QDialog::reject);
    connect(m_buttons, &CheckInButtonsPanel::overviewClicked, this, &CheckInWindow::leaveForOverview);
    translate();
}

void CheckInWindow::showEvent(QShowEvent* e)
{
    // refresh runs on every showing, before the base class shows the window, so the content is
    // current each time.
    refresh();
    QDialog::showEvent(e);
}

void CheckInWindow::refresh()
{
    // InfoDistributor gets the header's logo place. When it returns an empty text, the scale name
    // from the settings becomes the title.
    const QString product =
        Printout::InfoDistributor(this, Branding::CheckDistributor(Branding::distributorValue()),
                                  Printout::LogoWindow::FlockCheckIn, m_header->logoPlace());
    if (product.isEmpty()) setWindowTitle(Settings().value(Keys::ScaleName));
    // The title names the house, so that a flock is not checked into the wrong one.
    if (m_selection.house != 0)
        setWindowTitle(
            m_dm.tr(QStringLiteral("%1 - Herde für Stall-Nr %2")).arg(windowTitle()).arg(m_selection.house));
    // The dates are reset before showFlock, so a stored flock's valid dates override these
    // defaults.
    m_fields->resetDates(Clock::instance().now().date());
    // The flock in the house is shown as stored: saving then corrects it rather than checking
    // in a second one by mistake.
    if (m_selection.house != 0) {
        try {
            FlockBook book(m_dm);
            // Only the newest flock, and only if it has no check-out date, is loaded; a
            // checked-out flock leaves the default dates in place.
            if (const auto f = book.flock(book.newestFlock(int(m_selection.house)));
                f && !f->checkOut.isValid())
                m_fields->showFlock(*f);
        } catch (const FlokaError& e) {
            // On a read error, the window still opens with the default dates.
            m_dm.dialogs().showError(e.text());
        }
    }
    // translate runs again on each showing, so the texts and label size follow the current
    // language and unit settings.
    translate();
    m_fields->setNoHouseShown(false);
    m_fields->focusName();
}

void CheckInWindow::translate()
{
    m_header->setHeading(m_dm.tr(QStringLiteral("Stammdaten")));
    m_fields->translate(m_dm);
    m_buttons->translate(m_dm);
    // Labels as large as the main window's date labels; smaller where the words are long.
    const Settings s;
    const int lang = UiLanguage::positionOfCode(s.value(Keys::Lang));
    // The size is 15 by default, 13 for Russian or Spanish, and 14 for English with pounds.
    int size = 15;
    if (lang == UiLanguage::Russian || lang == UiLanguage::Spanish)
        size = 13;
    else if (lang == UiLanguage::English && WeightUnit::fromName(s.value(Keys::Unit)).isPounds())
        size = 14;
    m_fields->setLabelPointSize(size);
}

void CheckInWindow::saveFlock()
{
    try {
        FlockBook book(m_dm);
        // m_last changes only when the save succeeds; after an error it keeps the previous result.
        // The window stays open after saving.
        m_last = book.save(m_fields->input(m_selection.house), m_questions);
        // Once shown, the no-house warning stays until the next refresh hides it; other results do
        // not clear it.
        if (*m_last == FlockBook::SaveResult::NoHouse) m_fields->setNoHouseShown(true);
    } catch (const FlokaError& e) {
        m_dm.dialogs().showError(e.text());
    }
}

void CheckInWindow::leaveForOverview()
{
    // done(2) is told apart from Rejected (0) and Accepted (1), so the caller knows to open the
    // overview.
    done(OpenOverview);
}
