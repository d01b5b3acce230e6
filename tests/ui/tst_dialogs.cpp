/*
 * Tests WidgetDialogs offscreen by calling its blocking methods and answering them from a queued
 * callback. onModal is armed before each call; the callback then runs inside the dialog's own
 * event loop, reads its title and buttons, and clicks or types. Once the call returns, the
 * captured values are compared.
 */
#include "ui/common/widgetdialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The widget dialogs, offscreen: translated captions and button texts, order and results.
class TestDialogs : public QObject
{
    Q_OBJECT
private:
    // Runs fn on the modal dialog as soon as it is shown.
    static void onModal(std::function<void(QWidget*)> fn)
    {
        // A zero-delay timer fires once the blocking dialog call below has started its event loop.
        // If no modal widget is up yet, the lambda queues itself again, so it retries until one
        // appears.
        QTimer::singleShot(0, [fn] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) {
                onModal(fn);
                return;
            }
            fn(w);
        });
    }
    static QStringList buttonTexts(QWidget* box)
    {
        // In layout order: left to right.
        QList<QPushButton*> bs = box->findChildren<QPushButton*>();
        // findChildren returns buttons in creation order, not in the order shown, so they are
        // sorted by their global left edge to match what the user sees.
        std::sort(bs.begin(), bs.end(), [](QPushButton* a, QPushButton* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
        QStringList r;
        for (QPushButton* b : bs)
            if (b->isVisible())
                r << b->text();
        return r;
    }

private Q_SLOTS:
    void messageDialog_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("expectedTexts");
        QTest::addColumn<int>("click");
        QTest::addColumn<int>("expectedResult");
        // Each caption replaces a button's text in left-to-right order; clicking index 2, the
        // third button, must return 12.
        QTest::newRow("yes cancel all") << int(Dialogs::YesButton | Dialogs::CancelButton | Dialogs::AllButton)
                                        << QStringList{"Ja ab Datum", "Abbrechen", "Ja alle"}
                                        << QStringList{"Ja ab Datum", "Abbrechen", "Ja alle"} << 2 << 12;
        // A caption with no button is dropped; clicking the second button must return 2.
        QTest::newRow("more captions than buttons") << int(Dialogs::OkButton | Dialogs::CancelButton)
                                                    << QStringList{"Ok", "Abbrechen", "extra"}
                                                    << QStringList{"Ok", "Abbrechen"} << 1 << 2;
        // Only the first button takes a caption; the second keeps its own text, mnemonic ampersand
        // included.
        QTest::newRow("fewer captions keep own texts") << int(Dialogs::YesButton | Dialogs::NoButton)
                                                       << QStringList{"Sí"} << QStringList{"Sí", "&No"} << 0 << 6;
    }
    void messageDialog()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, expectedTexts);
        QFETCH(int, click);
        QFETCH(int, expectedResult);
        WidgetDialogs d;
        QStringList seen;
        QString title;
        // Captures by reference are safe: the callback runs while messageBox blocks, before the
        // comparisons below read seen and title.
        onModal([&](QWidget* w) {
            title = w->windowTitle();
            seen = buttonTexts(w);
            QList<QPushButton*> bs = w->findChildren<QPushButton*>();
            std::sort(bs.begin(), bs.end(), [](QPushButton* a, QPushButton* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
            // This list is sorted like buttonTexts, so click indexes the same left-to-right order
            // as expectedTexts.
            bs.at(click)->click();
        });
        const int r = d.messageBox(QStringLiteral("Frage?"), Dialogs::WarningMessage, Dialogs::Buttons(buttons), captions);
        QCOMPARE(seen, expectedTexts);
        // With no translator set, the warning title stays German.
        QCOMPARE(title, QStringLiteral("Warnung"));
        QCOMPARE(r, expectedResult);
    }

    void yesNoIsTranslated()
    {
        WidgetDialogs d;
        const QHash<QString, QString> en{{"Ja", "Yes"}, {"Nein", "No"}, {"Bestätigung", "Please confirm"}};
        // Texts missing from the table fall through unchanged, because value() returns the key
        // itself as its default.
        d.setTranslate([&](const QString& s) { return en.value(s, s); });
        QStringList seen;
        QString title;
        onModal([&](QWidget* w) {
            title = w->windowTitle();
            seen = buttonTexts(w);
            // Escape must count as No, not as a cancel.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QCOMPARE(d.askYesNo(QStringLiteral("Löschen?")), int(Dialogs::AnsweredNo));
        QCOMPARE(seen, (QStringList{"Yes", "No"}));
        QCOMPARE(title, QStringLiteral("Please confirm"));
    }

    // Enter answers with the default button: the first one for ordinary questions, the one that
    // keeps the data for destructive ones.
    void enterAnswersWithTheDefault_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("expectedResult");
        QTest::newRow("ordinary yes/no")
            << false << int(Dialogs::YesButton | Dialogs::NoButton) << int(Dialogs::AnsweredYes);
        QTest::newRow("destructive yes/no")
            << true << int(Dialogs::YesButton | Dialogs::NoButton) << int(Dialogs::AnsweredNo);
        QTest::newRow("destructive yes/no/cancel")
            << true << int(Dialogs::YesButton | Dialogs::NoButton | Dialogs::CancelButton) << int(Dialogs::AnsweredNo);
        QTest::newRow("destructive yes/cancel")
            << true << int(Dialogs::YesButton | Dialogs::CancelButton) << int(Dialogs::AnsweredCancel);
    }
    // Return presses whichever button the dialog made the default; with Yes and Cancel only, there
    // is no No to default to, so Cancel is expected.
    void enterAnswersWithTheDefault()
    {
        QFETCH(bool, destructive);
        QFETCH(int, buttons);
        WidgetDialogs d;
        onModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
        const auto b = Dialogs::Buttons(buttons);
        const int r = destructive ? d.askDestructive(QStringLiteral("Löschen?"), Dialogs::WarningMessage, b, {})
                                  : d.messageBox(QStringLiteral("Weiter?"), Dialogs::WarningMessage, b, {});
        // QTEST reads the expected value straight from the data column, so it needs no QFETCH.
        QTEST(r, "expectedResult");
    }

    // Checks that the preset is selected, so typing replaces it. Text is capped at 300 characters:
    // setText with 400 is cut to maxLength, and 300 comes back.
    void inputDialog()
    {
        WidgetDialogs d;
        QString value = QStringLiteral("preset");
        onModal([](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>(QStringLiteral("edit"));
            QCOMPARE(edit->selectedText(), QStringLiteral("preset"));
            QCOMPARE(edit->maxLength(), 300);
            edit->setText(QString(400, QLatin1Char('a')));
            w->findChild<QPushButton*>(QStringLiteral("ok"))->click();
        });
        QVERIFY(d.askText(QStringLiteral("Datum"), QStringLiteral("Ab welchem Datum?"), value, Dialogs::Reference::Main));
        QCOMPARE(value.size(), 300);

        // A cancelled password prompt must return false and leave the caller's value as it was,
        // even after typing into the field.
        value = QStringLiteral("keep");
        onModal([](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>(QStringLiteral("edit"));
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            edit->setText(QStringLiteral("secret"));
            w->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        });
        QVERIFY(!d.askPassword(QStringLiteral("Code"), QStringLiteral("Zugangscode"), value, Dialogs::Reference::Scale));
        QCOMPARE(value, QStringLiteral("keep"));
    }
};

// Each private slot runs as a test function, in declaration order.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
