/*
 * Implements a dialog for browsing and editing a Translator's entries in a five-column grid: a
 * narrow first column, original, translation, information, and the entry's name used as its key.
 * The entries are loaded and the grid is filled only on the first show. Row numbers in this
 * class's own methods are 1-based, with 0 meaning no row. Navigation buttons with painted icons, a
 * floating find box with an F3 shortcut, and editing by button, double-click or Enter all work on
 * the current row. Editing goes through Translator::editText, after which the grid is refilled and
 * the same row is selected again. Every way of closing the dialog passes through done(), which
 * saves the translator.
 */
#include "ui/i18n/translatoreditor.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/i18n/translator.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each value selects one drawing in glyph(); the order of the values carries no meaning.
enum class Glyph { firstEntry, previousEntry, openSearch, nextEntry, lastEntry, editEntry, Auto, Window };

// The button pictures, drawn here so that the editor needs no picture files.
QIcon glyph(Glyph g)
{
    const int s = 16;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x20, 0x4a, 0x87);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Draws a triangle with its tip at tipX, centred vertically, and a vertical base at baseX from
    // y 3 to 13. A tip left of the base points left, so triangle(4, 11) points left and
    // triangle(12, 5) points right.
    auto triangle = [&](qreal tipX, qreal baseX) {
        QPainterPath path;
        path.moveTo(tipX, s / 2.0);
        path.lineTo(baseX, 3);
        path.lineTo(baseX, s - 3);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (g) {
    case Glyph::firstEntry:
        // A bar at the left edge followed by a left-pointing triangle.
        p.drawRect(QRectF(3, 3, 2, s - 6));
        triangle(5, 12);
        break;
    case Glyph::previousEntry:
        triangle(4, 11);
        break;
    case Glyph::nextEntry:
        triangle(12, 5);
        break;
    case Glyph::lastEntry:
        triangle(11, 4);
        // The bar is drawn after the triangle, so it lies on top of the triangle's base.
        p.drawRect(QRectF(11, 3, 2, s - 6));
        break;
    case Glyph::openSearch:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 2));
        // A ring with a round-capped handle leading down to the right.
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
        break;
    case Glyph::editEntry: {
        p.setPen(QPen(ink, 1));
        QPainterPath pen;
        pen.moveTo(3, 13);
        pen.lineTo(4, 10);
        pen.lineTo(11, 3);
        pen.lineTo(13, 5);
        pen.lineTo(6, 12);
        pen.closeSubpath();
        // The pen outline is filled with a lighter brush, and a line is drawn below it.
        p.setBrush(QColor(0xf0, 0xc0, 0x40));
        p.drawPath(pen);
        p.drawLine(QPointF(2, 15), QPointF(14, 15));
        break;
    }
    case Glyph::Auto: {
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ink);
        // "A" at the top left and "Z" at the bottom right, joined by a small arrow.
        p.drawText(QRectF(0, 0, s, 9), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("A"));
        p.drawText(QRectF(0, 7, s, 9), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Z"));
        p.setPen(QPen(ink, 1.5));
        p.drawLine(QPointF(4, 12), QPointF(9, 12));
        p.drawLine(QPointF(7, 10), QPointF(9, 12));
        break;
    }
    case Glyph::Window: {
        p.setBrush(QColor(0xf4, 0xf4, 0xf4));
        p.setPen(QPen(ink, 1));
        // Two overlapping rounded rectangles: a light one at the back with a letter in ink, and an
        // ink one in front with a letter in white.
        p.drawRoundedRect(QRectF(0.5, 2.5, 11, 8), 2, 2);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(4.5, 6.5, 11, 8), 2, 2);
        QFont f = p.font();
        f.setPixelSize(7);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QRectF(1, 3, 10, 7), Qt::AlignCenter, QStringLiteral("A"));
        p.setPen(Qt::white);
        p.drawText(QRectF(5, 7, 10, 7), Qt::AlignCenter, QStringLiteral("文"));
        break;
    }
    }
    // The painter is ended before the pixmap is copied into the icon.
    p.end();
    return QIcon(pm);
}

} // namespace

TranslationEditor::TranslationEditor(Translator& translator, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_tr(translator), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TransForm"));
    setWindowTitle(QStringLiteral("Translator"));
    setWindowIcon(glyph(Glyph::Window));
    resize(800, 500);
    // Centres the dialog on the parent's screen, or on the primary screen when there is no parent.
    // When no screen is found, the position is left unchanged.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);

    auto* p1 = new QFrame(this);
    p1->setObjectName(QStringLiteral("P1"));
    // 31 pixels high, enough for the 22-pixel buttons placed at y 4.
    p1->setFixedHeight(31);
    p1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    top->addWidget(p1);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu"));

    // The buttons are 23 wide and their left edges step by 24; the edit group starts at 136, after
    // a wider gap.
    auto* first = navButton(p1, QStringLiteral("btnFirst"), 8, QStringLiteral("First record"),
                            glyph(Glyph::firstEntry));
    auto* prior = navButton(p1, QStringLiteral("btnPrior"), 32, QStringLiteral("Prior record"),
                            glyph(Glyph::previousEntry));
    auto* find =
        navButton(p1, QStringLiteral("btnFind"), 56, QStringLiteral("Find"), glyph(Glyph::openSearch));
    auto* next =
        navButton(p1, QStringLiteral("btnNext"), 80, QStringLiteral("Next record"), glyph(Glyph::nextEntry));
    auto* last =
        navButton(p1, QStringLiteral("btnLast"), 104, QStringLiteral("Last record"), glyph(Glyph::lastEntry));
    m_btnEdit =
        navButton(p1, QStringLiteral("btnEdit"), 136, QStringLiteral("Edit"), glyph(Glyph::editEntry));
    auto* autoTrans =
        navButton(p1, QStringLiteral("btnAutoTrans"), 160, QStringLiteral("Automatic translation"), glyph(Glyph::Auto));
    autoTrans->hide();
    connect(first, &QToolButton::clicked, this, &TranslationEditor::firstEntry);
    connect(prior, &QToolButton::clicked, this, &TranslationEditor::previousEntry);
    connect(find, &QToolButton::clicked, this, &TranslationEditor::openSearch);
    connect(next, &QToolButton::clicked, this, &TranslationEditor::nextEntry);
    connect(last, &QToolButton::clicked, this, &TranslationEditor::lastEntry);
    connect(m_btnEdit, &QToolButton::clicked, this, &TranslationEditor::editEntry);
    connect(autoTrans, &QToolButton::clicked, this, &TranslationEditor::autoTranslateEntry);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("StringGrid"));
    m_grid->setColumnCount(5);
    m_grid->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Original"), QStringLiteral("Translation"), QStringLiteral("Information"), QString()});
    m_grid->verticalHeader()->hide();
    // Rows are 17 high by default, with a minimum of 1.
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setDefaultSectionSize(17);
    // Sections are interactive and the last one does not stretch, because layoutColumns sets the
    // widths itself on every resize.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setMinimumSectionSize(1);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited in place; all editing goes through editEntry.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setShowGrid(true);
    m_grid->setWordWrap(false);
    // The filter handles the grid's resizes and its Return and Enter keys.
    m_grid->installEventFilter(this);
    // The double-click has already made the row current, so editEntry acts on the clicked row.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { editEntry(); });
    top->addWidget(m_grid, 1);

    auto* p2 = new QFrame(this);
    p2->setObjectName(QStringLiteral("P2"));
    p2->setFixedHeight(45);
    p2->setFrameStyle(QFrame::NoFrame);
    auto* p2Layout = new QHBoxLayout(p2);
    p2Layout->setContentsMargins(0, 10, 10, 10);
    p2Layout->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("&Close"), p2);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setFixedWidth(89);
    // Not auto-default, so that keyboard focus on the button does not make Close the default
    // button.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    p2Layout->addWidget(close, 0, Qt::AlignRight | Qt::AlignBottom);
    top->addWidget(p2);

    // The find box floats over the grid.
    m_findBox = new QGroupBox(QStringLiteral(" Find "), this);
    m_findBox->setObjectName(QStringLiteral("FindBox"));
    // Placed at a fixed position over the grid rather than in the layout; openSearch raises it
    // above the grid.
    m_findBox->setGeometry(30, 60, 400, 105);
    m_findEdit = new QLineEdit(m_findBox);
    m_findEdit->setObjectName(QStringLiteral("FindEdit"));
    m_findEdit->setGeometry(16, 24, 368, m_findEdit->sizeHint().height());
    auto* findNext = new QPushButton(QStringLiteral("Find next (F3)"), m_findBox);
    findNext->setObjectName(QStringLiteral("BtnFindNext"));
    findNext->setGeometry(190, 65, 89, findNext->sizeHint().height());
    // As the default button, Find next is triggered by Enter in the find field.
    findNext->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_findBox);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    cancel->setGeometry(295, 65, 89, cancel->sizeHint().height());
    cancel->setAutoDefault(false);
    connect(findNext, &QPushButton::clicked, this, &TranslationEditor::searchNext);
    connect(cancel, &QPushButton::clicked, this, &TranslationEditor::closeSearch);
    // Every change of the search text starts a new search from the current 1-based row.
    connect(m_findEdit, &QLineEdit::textChanged, this, [this] { m_tr.startSearch(currentRow()); });
    m_findBox->hide();

    // F3 repeats the search. The menu itself is never shown; its item carries the shortcut.
    auto* findNextAction = new QAction(QStringLiteral("findnext"), this);
    findNextAction->setObjectName(QStringLiteral("findnext"));
    findNextAction->setShortcut(QKeySequence(Qt::Key_F3));
    findNextAction->setShortcutContext(Qt::WindowShortcut);
    connect(findNextAction, &QAction::triggered, this, &TranslationEditor::searchNext);
    m_popup->addAction(findNextAction);
    // Added to the dialog so that the F3 shortcut works throughout the window, even though the
    // menu itself never opens.
    addAction(findNextAction);
}

// Places a tool button at a fixed x in the panel, at y 4 and 23 by 22. The hint is used as both
// the tooltip and the text, and only the icon is shown. With NoFocus, a click leaves the keyboard
// focus on the grid.
QToolButton* TranslationEditor::navButton(QWidget* panel, const QString& name, int left, const QString& hint,
                                   const QIcon& icon)
{
    auto* b = new QToolButton(panel);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setGeometry(left, 4, 23, 22);
    b->setToolTip(hint);
    b->setText(hint);
    b->setIcon(icon);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

int TranslationEditor::currentRow() const
{
    // QTableWidget reports -1 when there is no current row, so this returns 0 in that case.
    return m_grid->currentRow() + 1;
}

void TranslationEditor::selectRow(int row)
{
    // Out-of-range rows are ignored; valid rows run from 1 to rowCount.
    if (row < 1 || row > m_grid->rowCount())
        return;
    m_grid->setCurrentCell(row - 1, 1);
    m_grid->scrollToItem(m_grid->item(row - 1, 1));
}

// Loads, fills and lays out the grid on the first show only. Later shows keep the grid as it is.
void TranslationEditor::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // A failed load is reported, and the grid is still filled from whatever the translator holds.
    try {
        m_tr.load();
    } catch (const FlokaError& err) {
        m_dialogs.showError(err.text());
    }
    fillGrid();
    selectRow(1);
    layoutColumns();
    m_grid->setFocus();
}

void TranslationEditor::fillGrid()
{
    const int n = m_tr.count();
    m_grid->clearContents();
    // At least one row, so that the grid is never empty and navigation always has a row to select.
    m_grid->setRowCount(qMax(1, n));
    auto cell = [](const QString& text) {
        auto* it = new QTableWidgetItem(text);
        // The flags leave out ItemIsEditable, so a cell can only be selected.
        it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        return it;
    };
    // Gives row 0 blank cells when there are no entries; when there are entries, the loop below
    // overwrites them.
    for (int c = 0; c < 5; ++c)
        m_grid->setItem(0, c, cell(QString()));
    for (int i = 0; i < n; ++i) {
        const TranslationEntry* e = m_tr.entry(i);
        m_grid->setItem(i, 0, cell(QString()));
        m_grid->setItem(i, 1, cell(e->Original));
        m_grid->setItem(i, 2, cell(e->Translation));
        m_grid->setItem(i, 3, cell(e->Information));
        // Column 4 holds the name that editEntry and autoTranslateEntry pass back to the
        // translator as the key.
        m_grid->setItem(i, 4, cell(e->name()));
    }
}

// Gives the first, fourth and fifth columns fixed widths and splits the rest of the grid width
// evenly between Original and Translation. For a grid 800 wide: (800 - 11 - 150 - 23) / 2 = 308
// for each.
void TranslationEditor::layoutColumns()
{
    const int w0 = 11;
    const int w3 = 150;
    m_grid->setColumnWidth(0, w0);
    m_grid->setColumnWidth(3, w3);
    m_grid->setColumnWidth(4, 150);
    // Integer division truncates toward zero, also for a window narrower than the fixed columns.
    const int w = (m_grid->width() - w0 - w3 - 23) / 2;
    // For a grid 150 wide the division gives -17, which qMax turns into a width of 0.
    m_grid->setColumnWidth(1, qMax(0, w));
    m_grid->setColumnWidth(2, qMax(0, w));
}

bool TranslationEditor::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_grid) {
        if (e->type() == QEvent::Resize) {
            // The columns are recomputed on every resize of the grid.
            layoutColumns();
        } else if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                editEntry();
                // The key is consumed, so Return or Enter only opens the editor and goes no
                // further.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TranslationEditor::firstEntry()
{
    selectRow(1);
}

void TranslationEditor::previousEntry()
{
    // Does nothing on row 1, and also when no row is current.
    if (currentRow() > 1)
        selectRow(currentRow() - 1);
}

void TranslationEditor::nextEntry()
{
    // With no current row (0), this moves to row 1.
    if (currentRow() < m_grid->rowCount())
        selectRow(currentRow() + 1);
}

void TranslationEditor::lastEntry()
{
    // fillGrid always leaves at least one row, so this always has a row to select.
    selectRow(m_grid->rowCount());
}

void TranslationEditor::editEntry()
{
    // A disabled edit button blocks every way of editing, including double-click and Enter.
    if (!m_btnEdit->isEnabled())
        return;
    const int row = currentRow();
    if (row < 1)
        return;
    // The key comes from column 4; a missing item yields an empty key.
    const QTableWidgetItem* keyItem = m_grid->item(row - 1, 4);
    try {
        // A true result means the entry changed, so the grid is refilled and the same row number
        // is selected again.
        if (m_tr.editText(keyItem ? keyItem->text() : QString(), m_dialogs)) {
            fillGrid();
            selectRow(row);
        }
    } catch (const FlokaError& err) {
        m_dialogs.showError(err.text());
    }
}

void TranslationEditor::openSearch()
{
    // The grid is disabled while the find box is open; searchNext and closeSearch both enable it
    // again.
    m_grid->setEnabled(false);
    m_findBox->show();
    m_findBox->raise();
    m_findEdit->setFocus();
}

void TranslationEditor::searchNext()
{
    m_grid->setEnabled(true);
    const QString text = m_findEdit->text();
    if (!text.isEmpty()) {
        QStringList texts;
        // Collects the Translation column of every row, so the search looks at translations only.
        for (int r = 0; r < m_grid->rowCount(); ++r) {
            const QTableWidgetItem* it = m_grid->item(r, 2);
            texts << (it ? it->text() : QString());
        }
        // The search starts from the current 1-based row.
        const Translator::SearchHit f = m_tr.findNextMatch(texts, text, currentRow());
        if (!f.found)
            m_dialogs.showMessage(QStringLiteral("End of file!"));
        // The two results are checked separately: "End of file!" depends on found, and the
        // selection happens whenever a row above 0 is returned.
        if (f.row > 0)
            selectRow(f.row);
    }
    // The box closes after each search. The search text is kept, so F3 repeats the same search.
    m_findBox->hide();
    m_grid->setFocus();
}

void TranslationEditor::closeSearch()
{
    m_grid->setEnabled(true);
    // Unlike searchNext, Cancel clears the search text.
    m_findEdit->clear();
    m_findBox->hide();
    m_grid->setFocus();
}

void TranslationEditor::autoTranslateEntry()
{
    // With no current row the index becomes -1, item() gives null, and the method returns.
    const QTableWidgetItem* keyItem = m_grid->item(currentRow() - 1, 4);
    if (!keyItem)
        return;
    if (TranslationEntry* e = m_tr.find(keyItem->text())) {
        const int row = currentRow();
        // The translation is written into the entry directly, and then the grid is refilled to
        // show it.
        e->Translation = m_tr.autoTranslate(keyItem->text(), QStringLiteral("de|en"));
        fillGrid();
        selectRow(row);
    }
}

void TranslationEditor::done(int r)
{
    // Texts met since start-up that the current table lacks become rows now.
    try {
        m_tr.save();
    } catch (const FlokaError& err) {
        m_dialogs.showError(err.text());
    }
    // The dialog closes even when the save failed; the error has been shown by then.
    QDialog::done(r);
}

void showTranslationEditor(Translator& translator, Dialogs& dialogs, QWidget* parent)
{
    // Runs modally; the editor lives on the stack only until exec() returns.
    TranslationEditor form(translator, dialogs, parent);
    form.exec();
}
