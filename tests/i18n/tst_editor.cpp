/*
 * Qt Test cases for the translation editor dialog, driven through its widgets by object name and
 * simulated mouse and key input. Each test builds a Fixture, which writes a five-row English table
 * into a temporary data folder and loads it into a Translator. It then opens a TranslationEditor
 * on that translator and on fake dialogs that record prompts and errors and hand back queued
 * answers. The helpers below find the grid, buttons and cells. Their row numbers count from 1, as
 * currentRow() does. Results are checked on screen, in the translator and in the stored file read
 * back with readStoredRow.
 */
#include "core/i18n/translator.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"
#include "translatorfixture.h"
#include "ui/i18n/translatoreditor.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Table name used both to write the fixture file and to look rows up again in the stored file.
const QString Table = QStringLiteral("English");

// A translator on a data folder whose English table holds five fruits.
struct Fixture
{
    // The body runs only after all members are built, and dir is declared first, so the temporary
    // data folder exists before the file is written and the translator loads it; selectLanguage(0)
    // picks the only table.
    Fixture()
    {
        writeTranslatorFile(TranslatorFile::path(),
                            {{Table,
                              {{QStringLiteral("Apfel"), QStringLiteral("Apfel"), QStringLiteral("Apple")},
                               {QStringLiteral("Birne"), QStringLiteral("Birne"), QStringLiteral("Pear")},
                               {QStringLiteral("Kirsche"), QStringLiteral("Kirsche"), QStringLiteral("Cherry")},
                               {QStringLiteral("Apfelkuchen"), QStringLiteral("Apfelkuchen"), QStringLiteral("apple pie")},
                               {QStringLiteral("Dattel"), QStringLiteral("Dattel"), QStringLiteral("Date")}}}});
        t.loadLanguageNames();
        t.selectLanguage(0);
    }
    TempDataDir dir;
    Translator t;
    FakeDialogs dialogs;
};

// Returns null if the editor has no grid of that name; callers dereference the result directly.
QTableWidget* grid(QWidget& f)
{
    return f.findChild<QTableWidget*>(QStringLiteral("StringGrid"));
}

// Only warns when the widget is missing and still returns null, so each caller decides whether
// that fails the test.
template <typename T> T* child(QWidget& f, const char* name)
{
    T* w = f.findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qWarning("no widget %s", name);
    return w;
}

void click(QWidget& f, const char* name)
{
    QAbstractButton* b = child<QAbstractButton>(f, name);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Row is 1-based to match currentRow(), column 0-based, so cell(f, 1, 2) reads grid item (0, 2); a
// missing item reads as an empty string.
QString cell(QWidget& f, int row, int col)
{
    const QTableWidgetItem* it = grid(f)->item(row - 1, col);
    return it ? it->text() : QString();
}

// Key clicks, focus checks and Escape handling need an active window, so this waits for activation
// and fails the test if it does not come.
void showActive(QWidget& f)
{
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
}

} // namespace

// Every test makes its own Fixture and editor, so no file or translator state carries over between
// tests.
class TstEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Button x positions step by 24 (8, 32, 56, 80, 104), then jump to 136 for edit and 160 for
    // the automatic-translation button, which is the only hidden one.
    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("visible");
        QTest::newRow("first") << QStringLiteral("btnFirst") << 8 << QStringLiteral("First record") << true;
        QTest::newRow("prior") << QStringLiteral("btnPrior") << 32 << QStringLiteral("Prior record") << true;
        QTest::newRow("find") << QStringLiteral("btnFind") << 56 << QStringLiteral("Find") << true;
        QTest::newRow("next") << QStringLiteral("btnNext") << 80 << QStringLiteral("Next record") << true;
        QTest::newRow("last") << QStringLiteral("btnLast") << 104 << QStringLiteral("Last record") << true;
        QTest::newRow("edit") << QStringLiteral("btnEdit") << 136 << QStringLiteral("Edit") << true;
        QTest::newRow("auto") << QStringLiteral("btnAutoTrans") << 160 << QStringLiteral("Automatic translation") << false;
    }
    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(int, left);
        QFETCH(QString, hint);
        QFETCH(bool, visible);
        Fixture fx;
        TranslationEditor form(fx.t, fx.dialogs);
        // Visibility is only meaningful once the dialog is shown, so show() comes before the
        // isVisible check.
        form.show();
        auto* b = form.findChild<QToolButton*>(name);
        QVERIFY(b);
        QCOMPARE(b->parentWidget()->objectName(), QStringLiteral("P1"));
        QCOMPARE(b->geometry(), QRect(left, 4, 23, 22));
        QCOMPARE(b->toolTip(), hint);
        QVERIFY(b->autoRaise());
        QVERIFY(!b->icon().isNull());
        QCOMPARE(b->isVisible(), visible);
    }

    // Widths cover the opening size, a wider window and one narrower than the fixed columns
    // together.
    void windowLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("as opened") << 800;
        QTest::newRow("wider") << 1111;
        QTest::newRow("narrow") << 360;
    }
    void windowLayout()
    {
        QFETCH(int, width);
        Fixture fx;
        TranslationEditor form(fx.t, fx.dialogs);
        QCOMPARE(form.objectName(), QStringLiteral("TransForm"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Translator"));
        // The size is checked before show() and resize(), so it is the size the editor opens with.
        QCOMPARE(form.size(), QSize(800, 500));
        form.show();
        form.resize(width, 500);
        // QTRY_COMPARE waits for the layout to follow the resize before any geometry is read.
        QTRY_COMPARE(grid(form)->width(), width);
        QCOMPARE(child<QFrame>(form, "P1")->height(), 31);
        QCOMPARE(child<QFrame>(form, "P2")->height(), 45);
        QTableWidget* g = grid(form);
        QCOMPARE(g->columnCount(), 5);
        QCOMPARE(g->horizontalHeaderItem(1)->text(), QStringLiteral("Original"));
        QCOMPARE(g->horizontalHeaderItem(2)->text(), QStringLiteral("Translation"));
        QCOMPARE(g->horizontalHeaderItem(3)->text(), QStringLiteral("Information"));
        QCOMPARE(g->horizontalHeaderItem(4)->text(), QString());
        QCOMPARE(g->columnWidth(0), 11);
        QCOMPARE(g->columnWidth(3), 150);
        QCOMPARE(g->columnWidth(4), 150);
        // Columns 1 and 2 split what is left after subtracting 11, 150 and 23: 800 gives (800 -
        // 184) / 2 = 308, 360 gives 88, and 1111 gives 463 with the odd pixel dropped by integer
        // division.
        const int w = (width - 11 - 150 - 23) / 2;
        QCOMPARE(g->columnWidth(1), w);
        QCOMPARE(g->columnWidth(2), w);
        auto* close = child<QPushButton>(form, "btnClose");
        QCOMPARE(close->text(), QStringLiteral("&Close"));
        QCOMPARE(close->width(), 89);
        // Anchored to the right edge.
        QCOMPARE(close->geometry().right(), width - 11);
        auto* box = child<QGroupBox>(form, "FindBox");
        // The find box stays hidden until btnFind opens it.
        QVERIFY(!box->isVisible());
        QCOMPARE(box->geometry(), QRect(30, 60, 400, 105));
        QCOMPARE(box->title(), QStringLiteral(" Find "));
        QVERIFY(child<QPushButton>(form, "BtnFindNext")->isDefault());
    }

    void opensWithTheLoadedEntries()
    {
        Fixture fx;
        // Translating an unknown text adds it to the translator in memory only; the file is not
        // written yet.
        fx.t.translate(QStringLiteral("Neu im Programm"));
        // The editor loads the table again: a text changed only in memory shows the stored one.
        fx.t.find(QStringLiteral("Birne"))->Translation = QStringLiteral("stale");
        TranslationEditor form(fx.t, fx.dialogs);
        form.show();
        // Five stored rows plus the one added in memory make six.
        QCOMPARE(grid(form)->rowCount(), 6);
        QCOMPARE(form.currentRow(), 1);
        QCOMPARE(cell(form, 1, 1), QStringLiteral("Apfel"));
        QCOMPARE(cell(form, 1, 2), QStringLiteral("Apple"));
        QCOMPARE(cell(form, 1, 4), QStringLiteral("Apfel"));
        QCOMPARE(cell(form, 2, 2), QStringLiteral("Pear"));
        // Entries in the order they came into being: the text met after loading comes last.
        QCOMPARE(cell(form, 5, 1), QStringLiteral("Dattel"));
        QCOMPARE(cell(form, 6, 1), QStringLiteral("Neu im Programm"));
        QCOMPARE(cell(form, 6, 2), QStringLiteral("Neu im Programm"));
        // The last column shows the text with its spaces removed, the same form readStoredRow uses
        // as a lookup key.
        QCOMPARE(cell(form, 6, 4), QStringLiteral("NeuimProgramm"));
    }

    void navigation()
    {
        Fixture fx;
        TranslationEditor form(fx.t, fx.dialogs);
        form.show();
        // Each pair is a button and the row expected after it; Next on row 5 stays on 5 and Prior
        // on row 1 stays on 1, so both ends clamp rather than wrap.
        const QList<QPair<const char*, int>> steps = {{"btnLast", 5}, {"btnPrior", 4}, {"btnNext", 5}, {"btnNext", 5},
                                                      {"btnFirst", 1}, {"btnPrior", 1}, {"btnNext", 2}};
        for (const auto& [button, row] : steps) {
            click(form, button);
            QCOMPARE(form.currentRow(), row);
            QCOMPARE(grid(form)->selectionModel()->selectedRows().size(), 1);
        }
    }

    // The three ways of starting an edit must all lead to the same single prompt and result.
    void editWritesThrough_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << QStringLiteral("button");
        QTest::newRow("double click") << QStringLiteral("double click");
        QTest::newRow("enter") << QStringLiteral("enter");
    }
    void editWritesThrough()
    {
        QFETCH(QString, how);
        Fixture fx;
        TranslationEditor form(fx.t, fx.dialogs);
        showActive(form);
        form.selectRow(3);
        // The answer is queued before editing starts so the fake prompt returns it.
        fx.dialogs.answerText(QStringLiteral("Sour cherry"));
        QTableWidget* g = grid(form);
        if (how == QLatin1String("button")) {
            click(form, "btnEdit");
        } else if (how == QLatin1String("double click")) {
            // A real double click: press and release, then the second press as a double click.
            const QPoint p = g->visualItemRect(g->item(2, 1)).center();
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
        } else {
            g->setFocus();
            QTest::keyClick(g, Qt::Key_Return);
        }
        QCOMPARE(fx.dialogs.asked.size(), 1);
        QCOMPARE(fx.dialogs.asked.first().text, QStringLiteral("Translate|Kirsche"));
        QCOMPARE(cell(form, 3, 2), QStringLiteral("Sour cherry"));
        QCOMPARE(form.currentRow(), 3);
        // The new translation is already in the file while the editor is still open, not only
        // after closing.
        QCOMPARE(readStoredRow(TranslatorFile::path(), Table, QStringLiteral("Kirsche")).translation,
                 QStringLiteral("Sour cherry"));
    }

    // No table file is written here, so the translator has nothing loaded.
    void emptyTranslatorShowsOneEmptyRow()
    {
        TempDataDir dir;
        Translator t;
        FakeDialogs dialogs;
        TranslationEditor form(t, dialogs);
        form.show();
        QCOMPARE(grid(form)->rowCount(), 1);
        QCOMPARE(cell(form, 1, 1), QString());
        click(form, "btnEdit");
        // Editing the single empty row asks for nothing.
        QVERIFY(dialogs.asked.isEmpty());
        click(form, "btnFind");
        QTest::keyClicks(child<QLineEdit>(form, "FindEdit"), QStringLiteral("x"));
        click(form, "BtnFindNext");
        QCOMPARE(dialogs.errors(), QStringList{QStringLiteral("End of file!")});
        form.accept();
        // Accepting with nothing loaded and nothing new must not create the table file.
        QVERIFY(!QFileInfo::exists(TranslatorFile::path()));
    }

    void findWrapsOnceThenEndsWithEndOfFile()
    {
        Fixture fx;
        TranslationEditor form(fx.t, fx.dialogs);
        showActive(form);
        QTableWidget* g = grid(form);
        auto* box = child<QGroupBox>(form, "FindBox");
        auto* edit = child<QLineEdit>(form, "FindEdit");

        click(form, "btnFind");
        QVERIFY(box->isVisible());
        QVERIFY(!g->isEnabled());
        // Opening the find box disables the grid and moves focus into the search field.
        QVERIFY(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("APPLE"));
        QTest::keyClick(edit, Qt::Key_Return); // the default button
        // Matching ignores case: APPLE finds Apple on row 1.
        QCOMPARE(form.currentRow(), 1);
        QVERIFY(!box->isVisible());
        QVERIFY(g->isEnabled());
        // The search text stays after the box closes, so F3 can repeat it.
        QCOMPARE(edit->text(), QStringLiteral("APPLE"));

        // F3 repeats with the kept text: on to row 4, round to row 1, then the end of the round.
        QList<int> rows;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(g, Qt::Key_F3);
            rows << form.currentRow();
        }
        // The third press finds no further match and reports End of file instead of selecting row
        // 1 again; it leaves row 2 selected, one past row 1, matching the no-match case tested
        // next.
        QCOMPARE(rows, (QList<int>{4, 1, 2}));
        QCOMPARE(fx.dialogs.errors(), QStringList{QStringLiteral("End of file!")});
        // A new round starts where the last one ended.
        QTest::keyClick(g, Qt::Key_F3);
        QCOMPARE(form.currentRow(), 4);
    }

    void findWithoutMatchSelectsTheRowAfterTheStart()
    {
        Fixture fx;
        TranslationEditor form(fx.t, fx.dialogs);
        form.show();
        // The search starts from row 2; with no match anywhere, the selection lands one row
        // further on.
        form.selectRow(2);
        click(form, "btnFind");
        QTest::keyClicks(child<QLineEdit>(form, "FindEdit"), QStringLiteral("kiwi"));
        click(form, "BtnFindNext");
        QCOMPARE(fx.dialogs.errors(), QStringList{QStringLiteral("End of file!")});
        QCOMPARE(form.currentRow(), 3);
    }

    void cancelAndEmptySearch()
    {
        Fixture fx;
        TranslationEditor form(fx.t, fx.dialogs);
        form.show();
        form.selectRow(2);
        auto* edit = child<QLineEdit>(form, "FindEdit");
        click(form, "btnFind");
        QTest::keyClicks(edit, QStringLiteral("date"));
        click(form, "BtnCancel");
        // Cancel clears the search text as well as closing the box and enabling the grid again.
        QCOMPARE(edit->text(), QString());
        QVERIFY(!child<QGroupBox>(form, "FindBox")->isVisible());
        QVERIFY(grid(form)->isEnabled());
        // An empty search text only closes the box.
        click(form, "btnFind");
        click(form, "BtnFindNext");
        QVERIFY(!child<QGroupBox>(form, "FindBox")->isVisible());
        QVERIFY(grid(form)->isEnabled());
        QCOMPARE(form.currentRow(), 2);
        // Neither an empty search nor cancelling opens any dialog.
        QVERIFY(fx.dialogs.asked.isEmpty());
    }

    void closingStoresNewTexts_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("escape") << true;
    }
    void closingStoresNewTexts()
    {
        QFETCH(bool, escape);
        Fixture fx;
        fx.t.translate(QStringLiteral("Neuer Text"));
        TranslationEditor form(fx.t, fx.dialogs);
        showActive(form);
        // Before closing, the text translated in memory is not yet in the file.
        QVERIFY(!readStoredRow(TranslatorFile::path(), Table, QStringLiteral("NeuerText")).found);
        if (escape)
            QTest::keyClick(grid(form), Qt::Key_Escape);
        else
            click(form, "btnClose");
        QVERIFY(!form.isVisible());
        // Escape rejects and Close accepts, but the assertions after this expect the new text
        // stored either way.
        QCOMPARE(form.result(), escape ? int(QDialog::Rejected) : int(QDialog::Accepted));
        const StoredRow r = readStoredRow(TranslatorFile::path(), Table, QStringLiteral("NeuerText"));
        QVERIFY(r.found);
        QCOMPARE(r.original, QStringLiteral("Neuer Text"));
        QCOMPARE(r.translation, QStringLiteral("Neuer Text"));
        // Rows already in the file keep their stored translations.
        QCOMPARE(readStoredRow(TranslatorFile::path(), Table, QStringLiteral("Apfel")).translation,
                 QStringLiteral("Apple"));
    }

    void automaticTranslationIsEmpty()
    {
        Fixture fx;
        TranslationEditor form(fx.t, fx.dialogs);
        form.show();
        form.selectRow(2);
        // Called directly because its button is hidden.
        form.autoTranslateEntry();
        QCOMPARE(cell(form, 2, 2), QString());
        // With the translation cleared, the translator then gives back the original text for
        // Birne.
        QCOMPARE(fx.t.translate(QStringLiteral("Birne")), QStringLiteral("Birne"));
        QCOMPARE(form.currentRow(), 2);
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstEditor)
#include "tst_editor.moc"
