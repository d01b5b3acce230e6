/*
 * Builds the main window's tool bar: buttons for readout, print and export, three filter boxes, a
 * gender choice, and a corner with the logo and a button for English, each passing user input on
 * as a signal of its own. Captions come only from retranslate, which also writes the "all" entry
 * of the filters. Whenever the width, font or texts change, fitToWidth tries layout steps from
 * widest to narrowest until the bar's needed width fits. scaleLogo keeps the logo's size and
 * picture as the branding set them, so every step scales from those and not from a logo already
 * reduced.
 */
#include "ui/main/maintoolbar.h"

#include "core/i18n/translator.h"
#include "core/i18n/uilocale.h"
#include "ui/common/flags.h"
#include "ui/main/columntitles.h"
#include "ui/printout/printout.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

MainToolBar::MainToolBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBar1"));
    setMovable(false);
    setIconSize(QSize(28, 28));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The add calls run in the order the parts appear on the bar, left to right.
    addReadingButtons();
    addSeparator();
    addFilters();
    addSeparator();
    addGenderChoice();
    addBrandCorner();
}

void MainToolBar::addReadingButtons()
{
    // Actions rather than bare buttons, so installShortcuts can put print and export on the window
    // as well.
    m_actScale = new QAction(QIcon(QStringLiteral(":/ui/icons/scale.svg")), QString(), this);
    m_actScale->setObjectName(QStringLiteral("scale_wage"));
    m_actPrint = new QAction(QIcon(QStringLiteral(":/ui/icons/print.svg")), QString(), this);
    m_actPrint->setObjectName(QStringLiteral("btnprint"));
    m_actExport = new QAction(QIcon(QStringLiteral(":/ui/icons/export.svg")), QString(), this);
    m_actExport->setObjectName(QStringLiteral("MTool"));
    connect(m_actScale, &QAction::triggered, this, &MainToolBar::scaleRequested);
    connect(m_actPrint, &QAction::triggered, this, &MainToolBar::printRequested);
    connect(m_actExport, &QAction::triggered, this, &MainToolBar::exportRequested);
    auto addButton = [this](QAction* a) {
        auto* b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Button names come from their actions, for example "btnprint" gives "btnprintButton".
        b->setObjectName(a->objectName() + QStringLiteral("Button"));
        addWidget(b);
        return b;
    };
    m_btnScale = addButton(m_actScale);
    m_btnPrint = addButton(m_actPrint);
    m_btnExport = addButton(m_actExport);
    // fitToWidth changes the style of the scale and print buttons only, so the export button stays
    // icon only.
    m_btnExport->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void MainToolBar::addFilters()
{
    // Each filter is a label above its combo box; the label's buddy is the box, and the box fits
    // its contents but stays at least nine characters wide.
    auto filter = [this](QLabel*& label, QComboBox*& box, const QString& name) {
        auto* w = new QWidget(this);
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(6, 0, 6, 0);
        l->setSpacing(1);
        label = new QLabel(w);
        box = new QComboBox(w);
        box->setObjectName(name);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setMinimumContentsLength(9);
        label->setBuddy(box);
        l->addWidget(label);
        l->addWidget(box);
        addWidget(w);
    };
    filter(m_lblSn, m_serial, QStringLiteral("cbfilterbox"));
    filter(m_lblStall, m_house, QStringLiteral("cbfilterboxstall"));
    filter(m_lblFarm, m_farm, QStringLiteral("cbfilterfarm"));
    // The first entry is "all".
    connect(m_serial, &QComboBox::activated, this, [this](int index) {
        // activated fires only on a user's choice, so setFilterChoices and showAllSerialsAndHouses
        // change the boxes without a signal; index 0 sends an empty string.
        Q_EMIT serialFilterChosen(index > 0 ? m_serial->currentText() : QString());
    });
    const auto number = [](const QComboBox* box) {
        // For house and farm "all" sends no value, any other entry its text as a number; a text
        // that does not read as a number gives 0.
        return box->currentIndex() > 0 ? std::optional<int>(box->currentText().toInt()) : std::nullopt;
    };
    connect(m_house, &QComboBox::activated, this,
            [this, number] { Q_EMIT houseFilterChosen(number(m_house)); });
    connect(m_farm, &QComboBox::activated, this, [this, number] { Q_EMIT farmFilterChosen(number(m_farm)); });
}

void MainToolBar::addGenderChoice()
{
    m_genderBox = new QGroupBox(this);
    m_genderBox->setObjectName(QStringLiteral("rg_geschlecht"));
    auto* gl = new QHBoxLayout(m_genderBox);
    gl->setContentsMargins(8, 2, 8, 2);
    m_female = new QRadioButton(QStringLiteral("♀"), m_genderBox);
    m_female->setObjectName(QStringLiteral("rb_weiblich"));
    m_male = new QRadioButton(QStringLiteral("♂"), m_genderBox);
    m_male->setObjectName(QStringLiteral("rb_mannlich"));
    m_all = new QRadioButton(QStringLiteral("⚤"), m_genderBox);
    m_all->setObjectName(QStringLiteral("rb_alle"));
    // Each gender button is three points larger than its default font, and genderChanged carries
    // no value: gender() reads which button is checked.
    for (QRadioButton* rb : {m_female, m_male, m_all}) {
        QFont f = rb->font();
        f.setPointSize(f.pointSize() + 3);
        rb->setFont(f);
        gl->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, &MainToolBar::genderChanged);
    }
    // Female is checked from the start; radio buttons in one group box exclude each other.
    m_female->setChecked(true);
    addWidget(m_genderBox);
}

void MainToolBar::addBrandCorner()
{
    auto* spacer = new QWidget(this);
    // The expanding spacer pushes the logo and the English button to the right end of the bar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("Image1"));
    // The logo's action is kept so scaleLogo can hide the logo on the narrower steps.
    m_logoAction = addWidget(m_logo);
    m_fastEnglish = new QToolButton(this);
    m_fastEnglish->setObjectName(QStringLiteral("FastEnglish"));
    m_fastEnglish->setIcon(flagIcon(UiLanguage::English));
    m_fastEnglish->setIconSize(QSize(30, 20));
    m_fastEnglish->setText(QStringLiteral("English"));
    m_fastEnglish->setToolTip(QStringLiteral("English"));
    m_fastEnglish->setAutoRaise(true);
    connect(m_fastEnglish, &QToolButton::clicked, this, &MainToolBar::englishRequested);
    // A tool bar shows or hides its widgets through their actions.
    m_fastEnglishAction = addWidget(m_fastEnglish);
}

void MainToolBar::setFilterChoices(const QString& all, const QStringList& serials, const QStringList& houses,
                                   const QStringList& farms)
{
    // Each box is rebuilt with "all" first and then its values, and set back to "all", so any
    // earlier choice is dropped.
    const std::pair<QComboBox*, const QStringList*> boxes[] = {
        {m_serial, &serials}, {m_house, &houses}, {m_farm, &farms}};
    for (const auto& [box, values] : boxes) {
        box->clear();
        box->addItem(all);
        box->addItems(*values);
        box->setCurrentIndex(0);
    }
}

void MainToolBar::showAllSerialsAndHouses()
{
    m_serial->setCurrentIndex(0);
    m_house->setCurrentIndex(0);
}

void MainToolBar::chainTabOrder(QWidget* next)
{
    // Tab goes from the serial box through house and farm to the female button, then to the widget
    // given.
    setTabOrder(m_serial, m_house);
    setTabOrder(m_house, m_farm);
    setTabOrder(m_farm, m_female);
    setTabOrder(m_female, next);
}

void MainToolBar::installShortcuts(QWidget* window)
{
    // Adding the actions to the window makes Print and Ctrl+E work anywhere in it, not only while
    // the tool bar has focus.
    m_actPrint->setShortcut(QKeySequence::Print);
    m_actExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    window->addAction(m_actPrint);
    window->addAction(m_actExport);
}

void MainToolBar::setReadingEnabled(bool enabled)
{
    m_actScale->setEnabled(enabled);
}

QString MainToolBar::applyBrand(QWidget* window, int brand)
{
    // The branding gets the logo label to fill and gives back the text this returns.
    return Printout::InfoDistributor(window, brand, Printout::LogoWindow::Main, m_logo);
}

GenderFilter MainToolBar::gender() const
{
    // All is checked first, then Male; with neither checked the answer is Female.
    if (m_all->isChecked()) return GenderFilter::All;
    if (m_male->isChecked()) return GenderFilter::Male;
    return GenderFilter::Female;
}

// Any value other than Female or Male checks "all"; checking one button unchecks the others in its
// group box.
void MainToolBar::setGender(GenderFilter gender)
{
    (gender == GenderFilter::Female ? m_female : gender == GenderFilter::Male ? m_male : m_all)->setChecked(true);
}

void MainToolBar::setFastEnglishVisible(bool visible)
{
    m_fastEnglishAction->setVisible(visible);
}

void MainToolBar::retranslate(Translator& translator)
{
    const auto tr = [&translator](const QString& german) { return translator.translate(german); };
    m_actScale->setText(tr(QStringLiteral("Waage einlesen")));
    m_actPrint->setText(tr(QStringLiteral("Drucken")));
    m_actExport->setText(tr(QStringLiteral("Exportieren")));
    m_actExport->setToolTip(tr(QStringLiteral("Exportieren")));
    m_lblSn->setText(tr(QStringLiteral("Seriennummer")));
    m_lblStall->setText(tr(QStringLiteral("Stall-Nr")));
    m_lblFarm->setText(tr(QStringLiteral("Farm-Nr")));
    m_genderBox->setTitle(tr(QStringLiteral("Geschlecht")));
    m_female->setToolTip(tr(QStringLiteral("Weiblich")));
    m_male->setToolTip(tr(QStringLiteral("Männlich")));
    m_all->setToolTip(tr(QStringLiteral("Alle")));
    const QString alle = tr(QStringLiteral("Alle"));
    for (QComboBox* b : {m_serial, m_house, m_farm})
        if (b->count() > 0) b->setItemText(0, alle);
    // The new captions change widths, so the bar is fitted again.
    fitToWidth();
}

void MainToolBar::setCaptionPointSize(int points)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_btnScale, m_btnPrint, m_lblSn, m_lblStall, m_lblFarm}) {
        QFont f = w->font();
        f.setPointSize(points);
        w->setFont(f);
    }
    // Larger or smaller captions change the needed width, so the bar is fitted again.
    fitToWidth();
}

void MainToolBar::resizeEvent(QResizeEvent* e)
{
    QToolBar::resizeEvent(e);
    fitToWidth();
}

int MainToolBar::neededWidth()
{
    // Invalidating first makes the size hint follow the style, text and logo just set instead of a
    // cached layout.
    layout()->invalidate();
    return layout()->sizeHint().width();
}

void MainToolBar::scaleLogo(double factor)
{
    // The branding gives the logo its size and picture; a logo given anew is taken as it comes.
    const QSize fixedNow = m_logo->minimumSize() == m_logo->maximumSize() ? m_logo->minimumSize() : QSize();
    if (fixedNow != m_logoShownSize || m_logo->pixmap().cacheKey() != m_logoShownKey) {
        m_logoSize = fixedNow;
        m_logoPixmap = m_logo->pixmap();
    }
    // A factor of 0 hides the logo; a logo without a fixed size is shown as it stands, unscaled.
    m_logoAction->setVisible(factor > 0);
    if (factor <= 0 || !m_logoSize.isValid()) return;
    // For example a base of 200×60 at 0.75 gives a fixed size of 150×45.
    const QSize size = (QSizeF(m_logoSize) * factor).toSize();
    m_logo->setFixedSize(size);
    // A picture stretched to the label follows it; a picture fitted into it is fitted anew.
    if (!m_logo->hasScaledContents() && !m_logoPixmap.isNull())
        m_logo->setPixmap(factor == 1.0 ? m_logoPixmap
                                        : m_logoPixmap.scaled((QSizeF(m_logoPixmap.size()) * factor).toSize(),
                                                              Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Recording the size and picture set here lets the next call tell its own change from the
    // branding's.
    m_logoShownSize = size;
    m_logoShownKey = m_logo->pixmap().cacheKey();
}

void MainToolBar::fitToWidth()
{
    // m_fitting stops a second fit from starting while one runs, such as through resizeEvent while
    // steps are applied; a bar with no width yet is not fitted.
    if (m_fitting || width() <= 0) return;
    m_fitting = true;
    struct Step
    {
        Qt::ToolButtonStyle style;
        double logo;
        bool twoLines; // button texts on two lines under their icons
    };
    // Steps go from widest to narrowest: text under icons, a logo at three quarters, at half, then
    // hidden, and last two-line button texts.
    const Step steps[] = {
        {Qt::ToolButtonTextBesideIcon, 1.0, false}, {Qt::ToolButtonTextUnderIcon, 1.0, false},
        {Qt::ToolButtonTextUnderIcon, 0.75, false}, {Qt::ToolButtonTextUnderIcon, 0.5, false},
        {Qt::ToolButtonTextUnderIcon, 0, false},    {Qt::ToolButtonTextUnderIcon, 0, true}};
    for (const Step& step : steps) {
        for (QToolButton* b : {m_btnScale, m_btnPrint}) {
            b->setToolButtonStyle(step.style);
            const QString text = b->defaultAction()->iconText();
            // On the two-line step the text goes through ColumnTitles::fitted with a width of 0;
            // on every other step the action's icon text is put back.
            b->setText(step.twoLines ? ColumnTitles::fitted(b->fontMetrics(), text, 0) : text);
        }
        scaleLogo(step.logo);
        // The first step that fits ends the search; if none fits, the last and narrowest step
        // stays applied.
        if (neededWidth() <= width()) break;
    }
    m_fitting = false;
}
