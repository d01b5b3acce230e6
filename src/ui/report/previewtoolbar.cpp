/*
 * Builds the preview's tool bar in a fixed left-to-right order and keeps its state in its own
 * widgets. The page boxes are labels holding a number plus a trailing space, which are parsed back
 * when read, and the enabled state of the two arrow buttons is also the answer to canGoBack and
 * canGoForward. Each button passes its click on as a signal, and the paper box sends the
 * PageSizeId stored as its item data. Both arrows start disabled until setNavigation or the single
 * setters turn them on.
 */
#include "ui/report/previewtoolbar.h"

#include "core/app/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace {

int boxValue(const QLabel* l)
{
    return l->text().trimmed().toInt();
}

QString boxText(int n)
{
    return QString::number(n) + QLatin1Char(' ');
}

} // namespace

PreviewToolBar::PreviewToolBar(Dialogs& dialogs, QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBar1"));
    addNavigation(dialogs);
    addSeparator();
    addFileButtons(dialogs);
    addSeparator();
    auto* label10 = new QLabel(dialogs.tr(QStringLiteral("Dateiname:")), this);
    label10->setContentsMargins(0, 0, 4, 0);
    label10->setObjectName(QStringLiteral("Label10"));
    addWidget(label10);
    m_fileNameLabel = new QLabel(QStringLiteral("..."), this);
    m_fileNameLabel->setObjectName(QStringLiteral("LabelDateiname"));
    addWidget(m_fileNameLabel);
    // Both arrows start off and stay off until the owner sets the navigation for a known page
    // count.
    m_previousButton->setEnabled(false);
    m_nextButton->setEnabled(false);
}

QToolButton* PreviewToolBar::tool(const char* name, const QString& text, const QString& hint,
                                  const QIcon& icon)
{
    // Creates a button, adds it to the bar and returns it. tool() always sets icon-only, so a
    // caller whose icon may be empty switches the button to a text style afterwards.
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    if (!icon.isNull()) b->setIcon(icon);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addWidget(b);
    return b;
}

void PreviewToolBar::addNavigation(Dialogs& dialogs)
{
    // The arrows frame the two page boxes in the order "<", current page, " / ", page count, ">".
    // Both boxes start as "1 ", the same form boxText writes.
    m_previousButton =
        tool("SpeedButton2", QStringLiteral("<"), dialogs.tr(QStringLiteral("Vorherige Seite")),
             style()->standardIcon(QStyle::SP_ArrowLeft));
    connect(m_previousButton, &QToolButton::clicked, this, &PreviewToolBar::previousClicked);
    m_pageLabel = new QLabel(QStringLiteral("1 "), this);
    m_pageLabel->setObjectName(QStringLiteral("StaticText1"));
    m_pageLabel->setMinimumWidth(40);
    m_pageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addWidget(m_pageLabel);
    addWidget(new QLabel(QStringLiteral(" / "), this));
    m_pageCountLabel = new QLabel(QStringLiteral("1 "), this);
    m_pageCountLabel->setObjectName(QStringLiteral("StaticText2"));
    m_pageCountLabel->setMinimumWidth(40);
    addWidget(m_pageCountLabel);
    m_nextButton = tool("SpeedButton3", QStringLiteral(">"), dialogs.tr(QStringLiteral("Nächste Seite")),
                        style()->standardIcon(QStyle::SP_ArrowRight));
    connect(m_nextButton, &QToolButton::clicked, this, &PreviewToolBar::nextClicked);
}

void PreviewToolBar::addFileButtons(Dialogs& dialogs)
{
    // The desktop's printer symbol when its icon theme has one, else the word: a tick would
    // read as "confirm".
    m_printButton =
        tool("SpeedButton1", dialogs.tr(QStringLiteral("Drucken")), dialogs.tr(QStringLiteral("Drucken")),
             QIcon::fromTheme(QStringLiteral("document-print")));
    // With no theme icon, the icon-only style that tool() set would leave the button empty, so the
    // text style replaces it.
    m_printButton->setToolButtonStyle(m_printButton->icon().isNull() ? Qt::ToolButtonTextOnly
                                                                     : Qt::ToolButtonIconOnly);
    connect(m_printButton, &QToolButton::clicked, this, &PreviewToolBar::printClicked);
    m_pdfButton =
        tool("SpeedButtonPdf", QStringLiteral("PDF"), dialogs.tr(QStringLiteral("Als PDF speichern")), {});
    m_pdfButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_pdfButton, &QToolButton::clicked, this, &PreviewToolBar::pdfClicked);
    // Added right after the PDF button, so the paper box sits between PDF and save.
    addPaperBox(dialogs);
    m_saveButton = tool("SpeedButton4", QStringLiteral("S"), dialogs.tr(QStringLiteral("Bericht speichern")),
                        style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(m_saveButton, &QToolButton::clicked, this, &PreviewToolBar::saveClicked);
    m_loadButton = tool("SpeedButton5", QStringLiteral("L"), dialogs.tr(QStringLiteral("Bericht laden")),
                        style()->standardIcon(QStyle::SP_DialogOpenButton));
    connect(m_loadButton, &QToolButton::clicked, this, &PreviewToolBar::loadClicked);
    m_mailButton = tool("SpeedButton6", QStringLiteral("@"),
                        dialogs.tr(QStringLiteral("Bericht per eMail verschicken")), {});
    m_mailButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // addWidget has just appended the mail button, so the bar's last action is the one that wraps
    // it. It has to be taken here, before the separator and the designer button are added after
    // it.
    m_mailAction = actions().constLast();
    connect(m_mailButton, &QToolButton::clicked, this, &PreviewToolBar::mailClicked);
    addSeparator();
    m_designerButton =
        tool("SpeedButton10", QStringLiteral("B"), dialogs.tr(QStringLiteral("Berichtvorlage erstellen")),
             style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(m_designerButton, &QToolButton::clicked, this, &PreviewToolBar::designerClicked);
}

void PreviewToolBar::addPaperBox(Dialogs& dialogs)
{
    // Beside the PDF button: the paper saved PDF files are written on.
    m_paperBox = new QComboBox(this);
    m_paperBox->setObjectName(QStringLiteral("PaperBox"));
    m_paperBox->setToolTip(dialogs.tr(QStringLiteral("Papierformat der PDF-Dateien")));
    // Each item carries its PageSizeId as int data. Both the activated handler and setPaper go
    // through that data, never the index or the shown text, so the translated "Letter" label makes
    // no difference.
    m_paperBox->addItem(QStringLiteral("A4"), int(QPageSize::A4));
    m_paperBox->addItem(dialogs.tr(QStringLiteral("Letter")), int(QPageSize::Letter));
    addWidget(m_paperBox);
    // activated fires only when the user chooses an item, not when setPaper changes the index, so
    // setting the paper from code sends no paperChosen back.
    connect(m_paperBox, &QComboBox::activated, this,
            [this] { Q_EMIT paperChosen(QPageSize::PageSizeId(m_paperBox->currentData().toInt())); });
}

void PreviewToolBar::setCurrentPage(int n)
{
    m_pageLabel->setText(boxText(n));
}

int PreviewToolBar::currentPage() const
{
    return boxValue(m_pageLabel);
}

void PreviewToolBar::setPageCount(int n)
{
    m_pageCountLabel->setText(boxText(n));
}

int PreviewToolBar::pageCount() const
{
    return boxValue(m_pageCountLabel);
}

void PreviewToolBar::setNavigation(bool previous, bool next)
{
    m_previousButton->setEnabled(previous);
    m_nextButton->setEnabled(next);
}

void PreviewToolBar::setPreviousEnabled(bool on)
{
    m_previousButton->setEnabled(on);
}

void PreviewToolBar::setNextEnabled(bool on)
{
    m_nextButton->setEnabled(on);
}

bool PreviewToolBar::canGoBack() const
{
    // The enabled state of the arrows is the only record of whether paging is possible. Keys and
    // the wheel ask here before they change the page.
    return m_previousButton->isEnabled();
}

bool PreviewToolBar::canGoForward() const
{
    return m_nextButton->isEnabled();
}

void PreviewToolBar::setReportActionsEnabled(bool on)
{
    // Only these three follow the flag; load, mail and the designer stay enabled whatever is
    // passed.
    m_printButton->setEnabled(on);
    m_pdfButton->setEnabled(on);
    m_saveButton->setEnabled(on);
}

void PreviewToolBar::setFileName(const QString& name)
{
    m_fileNameLabel->setText(name);
}

void PreviewToolBar::setMailShown(bool on)
{
    m_mailAction->setVisible(on);
}

void PreviewToolBar::setPaper(QPageSize::PageSizeId paper)
{
    // findData returns -1 for a paper the box does not list, which leaves the box with no item
    // chosen.
    m_paperBox->setCurrentIndex(m_paperBox->findData(int(paper)));
}
