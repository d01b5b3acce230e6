/*
 * Shows the Markdown manual in a top-level window with a search bar. load reads a file into the
 * text browser and points image lookup at the file's folder. findText searches from the browser's
 * cursor, wraps around once, and shows a red not-found label when the text is missing. The search
 * field, the two arrow buttons and the standard find shortcuts all call findText with the field's
 * current text.
 */
#include "ui/printout/manualwindow.h"

#include "core/i18n/translator.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

ManualWindow::ManualWindow(Translator* translator, QWidget* parent)
    : QWidget(parent, Qt::Window), m_translator(translator), m_browser(new QTextBrowser(this)),
      m_search(new QLineEdit(this)), m_notFound(new QLabel(this))
{
    setObjectName(QStringLiteral("frmManual"));
    // Closing only hides the window, so the object stays a child of its parent and can be found
    // and reused instead of rebuilt.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(820, 720);

    m_browser->setObjectName(QStringLiteral("ManualText"));
    m_browser->setOpenExternalLinks(true);
    m_search->setObjectName(QStringLiteral("ManualSearch"));
    m_search->setClearButtonEnabled(true);
    m_notFound->setObjectName(QStringLiteral("ManualNotFound"));
    m_notFound->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_notFound->hide();

    auto* previous = new QToolButton(this);
    previous->setArrowType(Qt::UpArrow);
    previous->setObjectName(QStringLiteral("ManualPrevious"));
    auto* next = new QToolButton(this);
    next->setArrowType(Qt::DownArrow);
    next->setObjectName(QStringLiteral("ManualNext"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_search, 1);
    bar->addWidget(previous);
    bar->addWidget(next);
    bar->addWidget(m_notFound);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);

    connect(m_search, &QLineEdit::returnPressed, this, [this] { findText(m_search->text()); });
    // Any edit hides the not-found label, so the label only ever reports the latest search.
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_notFound->hide(); });
    connect(next, &QToolButton::clicked, this, [this] { findText(m_search->text()); });
    connect(previous, &QToolButton::clicked, this, [this] { findText(m_search->text(), true); });
    auto* focusSearch = new QShortcut(QKeySequence::Find, this);
    connect(focusSearch, &QShortcut::activated, this, [this] {
        m_search->setFocus();
        m_search->selectAll();
    });
    auto* findNext = new QShortcut(QKeySequence::FindNext, this);
    connect(findNext, &QShortcut::activated, this, [this] { findText(m_search->text()); });
    auto* findPrevious = new QShortcut(QKeySequence::FindPrevious, this);
    connect(findPrevious, &QShortcut::activated, this, [this] { findText(m_search->text(), true); });
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape closes, which here only hides the window because delete-on-close is off.
    connect(close, &QShortcut::activated, this, &QWidget::close);

    // The tooltips are set only here, after retranslate, so a later retranslate call does not
    // update them.
    retranslate();
    previous->setToolTip(tr(QStringLiteral("Zurück")));
    next->setToolTip(tr(QStringLiteral("Weiter")));
}

QString ManualWindow::tr(const QString& german) const
{
    // Without a translator the German source text is shown unchanged.
    return m_translator ? m_translator->translate(german) : german;
}

void ManualWindow::retranslate()
{
    setWindowTitle(tr(QStringLiteral("Handbuch")));
    m_search->setPlaceholderText(tr(QStringLiteral("Suchen")));
    m_notFound->setText(tr(QStringLiteral("Nicht gefunden")));
}

bool ManualWindow::load(const QString& path)
{
    QFile file(path);
    // When the file cannot be opened, the browser keeps its previous content.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The pictures are named relative to the manual's own folder.
    m_browser->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/')));
    // Both the base URL, with its trailing slash, and the search path point at the manual's
    // folder. Without the slash, relative names would resolve one folder higher.
    m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
    m_browser->setMarkdown(QString::fromUtf8(file.readAll()));
    // Puts the cursor at the top so a first search finds the first occurrence.
    m_browser->moveCursor(QTextCursor::Start);
    return true;
}

bool ManualWindow::findText(const QString& text, bool backward)
{
    // An empty text changes nothing, not even the not-found label.
    if (text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    bool found = m_browser->find(text, flags);
    // Example: searching forward after the last match fails, so the cursor jumps to Start and the
    // second find returns the first match. Only when that also fails is the label shown.
    if (!found) {
        // Searching on past the end starts again at the other end, as readers expect.
        m_browser->moveCursor(backward ? QTextCursor::End : QTextCursor::Start);
        found = m_browser->find(text, flags);
    }
    m_notFound->setVisible(!found);
    return found;
}
