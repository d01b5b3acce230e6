/*
 * Tests the Translator, the TranslatorFile helpers and UiLanguage against real SQLite files
 * written into temporary folders. Most tests follow the order the program uses: write tables with
 * writeTranslatorFile, call loadLanguageNames, pick a table with selectLanguage or startLanguage,
 * then translate, editText and save. Results are checked in memory and also read back from disk
 * with readStoredRow and storedRowCount. Data-driven tests pair each slot with a _data slot of the
 * same name and read its columns through QFETCH. The two private SQL helpers change fixture files
 * through their own named connections, apart from any connection the translator opens.
 */
#include "core/app/settings.h"
#include "core/app/errors.h"
#include "core/i18n/translator.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"
#include "translatorfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs every private slot as a test function. A slot ending in _data supplies the rows for
// the slot of the same name without that suffix.
class TstTranslator : public QObject
{
    Q_OBJECT

private:
    // A data folder whose Translator.sqlite holds two small languages.
    static void setVersion(const QString& path, int version)
    {
        {
            // The inner braces destroy the QSqlDatabase handle before removeDatabase runs;
            // otherwise Qt would see the connection as still in use. A failing QVERIFY here
            // returns only from this helper. The test is still marked as failed, but the caller
            // goes on.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("versioner"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // user_version is SQLite's integer header field. The argument is an int, so nothing
            // needs quoting. newerShippedTextsAreAdded relies on it: raising the shipped copy from
            // 7 to 8 makes addShippedTexts add missing rows again.
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("versioner"));
    }
    static void removeRow(const QString& path, const QString& table, const QString& key)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("remover"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Table names such as "Spanish Español" contain blanks, so they go through
            // fixtureQuoted. The key is passed as a bound value and matched against the
            // Bezeichnung column.
            q.prepare(QStringLiteral("DELETE FROM ") + fixtureQuoted(table) + QStringLiteral(" WHERE Bezeichnung = ?"));
            q.addBindValue(key);
            QVERIFY(q.exec());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("remover"));
    }

    // Rows are key, original, translation. English has four rows, and "Leer" stores a null
    // translation. Spanish lacks "Gewicht" and "Leer", which the switching and saving tests depend
    // on.
    static FixtureTables twoLanguages()
    {
        return {
            {QStringLiteral("English"),
             {{QStringLiteral("Datei"), QStringLiteral("Datei"), QStringLiteral("File")},
              {QStringLiteral("Abbrechen"), QStringLiteral("Abbrechen"), QStringLiteral("Cancel")},
              {QStringLiteral("Gewicht"), QStringLiteral("Gewicht"), QStringLiteral("Weight")},
              {QStringLiteral("Leer"), QStringLiteral("Leer"), QString()}}},
            {QStringLiteral("Spanish Español"),
             {{QStringLiteral("Datei"), QStringLiteral("Datei"), QStringLiteral("Archivo")},
              {QStringLiteral("Abbrechen"), QStringLiteral("Abbrechen"), QStringLiteral("Cancelar")}}},
        };
    }

    // Gives the position of a table in the loaded list, or -1 if the list lacks it. Tests use it
    // so they do not depend on how the list is ordered.
    static int indexOf(const Translator& t, const QString& table)
    {
        return int(t.languageList()->items().indexOf(table));
    }

private Q_SLOTS:
    // The rows show that a key keeps only ASCII letters, ASCII digits and '_', and that a key
    // starting with a digit gets a "T" prefix. For example, "[1/Stunde]" loses its brackets and
    // slash to give "1Stunde", which becomes "T1Stunde". "１A" loses the fullwidth digit, so the
    // result is "A" with no prefix.
    void keyDerivation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("umlaut dropped") << QStringLiteral("Kükenwiegung") << QStringLiteral("Kkenwiegung");
        QTest::newRow("blanks and colon") << QStringLiteral("Fehler: Startblock nicht gefunden")
                                          << QStringLiteral("FehlerStartblocknichtgefunden");
        QTest::newRow("leading digit") << QStringLiteral("[1/Stunde]") << QStringLiteral("T1Stunde");
        QTest::newRow("digit after blank") << QStringLiteral(" 3 Tage") << QStringLiteral("T3Tage");
        QTest::newRow("underscore kept") << QStringLiteral("max_wert 2") << QStringLiteral("max_wert2");
        QTest::newRow("sharp s dropped") << QStringLiteral("Größe") << QStringLiteral("Gre");
        QTest::newRow("placeholder") << QStringLiteral("%1 Tiere") << QStringLiteral("T1Tiere");
        QTest::newRow("non-ASCII letters only") << QStringLiteral("中文 Äöü") << QString();
        QTest::newRow("fullwidth digit is not ASCII") << QStringLiteral("１A") << QStringLiteral("A");
        QTest::newRow("empty") << QString() << QString();
    }
    void keyDerivation()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(translationKey(text), key);
    }

    // Every text here reduces to an empty key, and translate must return an empty string without
    // creating an entry.
    void textsWithoutKeyGiveNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
        QTest::newRow("tab and newline") << QStringLiteral(" \t\n ");
        QTest::newRow("punctuation") << QStringLiteral("--- : ---");
        QTest::newRow("umlauts only") << QStringLiteral("Äö ü ß");
    }
    void textsWithoutKeyGiveNothing()
    {
        QFETCH(QString, text);
        TempDataDir dir;
        Translator t;
        QCOMPARE(t.translate(text), QString());
        QCOMPARE(t.count(), 0);
    }

    // The first text for a key fills Original and Translation with itself and Information with the
    // second argument.
    void firstSpellingCreatesSharedEntry()
    {
        TempDataDir dir;
        Translator t;
        QCOMPARE(t.translate(QStringLiteral("Datei"), QStringLiteral("note")), QStringLiteral("Datei"));
        QCOMPARE(t.count(), 1);
        const TranslationEntry* e = t.entry(0);
        QCOMPARE(e->name(), QStringLiteral("Datei"));
        QCOMPARE(e->Original, QStringLiteral("Datei"));
        QCOMPARE(e->Translation, QStringLiteral("Datei"));
        QCOMPARE(e->Information, QStringLiteral("note"));
        // Other spellings of the key show the text of the entry that exists.
        QCOMPARE(t.translate(QStringLiteral("Datei:")), QStringLiteral("Datei"));
        QCOMPARE(t.translate(QStringLiteral("DATEI")), QStringLiteral("Datei"));
        // "Datei", "Datei:" and "DATEI" share one entry, so the count stays at 1.
        QCOMPARE(t.count(), 1);
        // A text whose key begins with a digit.
        QCOMPARE(t.translate(QStringLiteral("1 Stunde")), QStringLiteral("1 Stunde"));
        // entry(1) is the entry created second. Its name is the derived key with the T prefix, not
        // the text passed in.
        QCOMPARE(t.entry(1)->name(), QStringLiteral("T1Stunde"));
    }

    void loadedTableTranslatesAllSpellings()
    {
        TempDataDir dir;
        writeTranslatorFile(TranslatorFile::path(), twoLanguages());
        Translator t;
        QSignalSpy loaded(&t, &Translator::loaded);
        t.loadLanguageNames();
        t.selectLanguage(indexOf(t, QStringLiteral("English")));
        // One emission of loaded covers loading the names and selecting English.
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(t.translate(QStringLiteral("Datei")), QStringLiteral("File"));
        QCOMPARE(t.translate(QStringLiteral("Datei:")), QStringLiteral("File"));
        // All three spellings derive the key "Datei" and show the stored translation.
        QCOMPARE(t.translate(QStringLiteral("DATEI")), QStringLiteral("File"));
        // A stored empty translation shows the text the caller passed.
        QCOMPARE(t.translate(QStringLiteral("Leer:")), QStringLiteral("Leer:"));
        // Texts that are not in the table are shown in German.
        QCOMPARE(t.translate(QStringLiteral("Neuer Text")), QStringLiteral("Neuer Text"));
    }

    void switchingKeepsKeysTheNewTableLacks()
    {
        TempDataDir dir;
        writeTranslatorFile(TranslatorFile::path(), twoLanguages());
        Translator t;
        t.loadLanguageNames();
        t.selectLanguage(indexOf(t, QStringLiteral("English")));
        const int entries = t.count();
        t.selectLanguage(indexOf(t, QStringLiteral("Spanish Español")));
        // Keys present in the Spanish table replace the English translations.
        QCOMPARE(t.translate(QStringLiteral("Abbrechen")), QStringLiteral("Cancelar"));
        QCOMPARE(t.translate(QStringLiteral("Datei")), QStringLiteral("Archivo"));
        // The Spanish table has no "Gewicht": it stays English until someone translates it.
        QCOMPARE(t.translate(QStringLiteral("Gewicht")), QStringLiteral("Weight"));
        // The count is unchanged, so switching updates the existing entries in place and adds
        // none.
        QCOMPARE(t.count(), entries);
    }

    void speichernInsertsOnlyMissingKeys()
    {
        TempDataDir dir;
        const QString file = TranslatorFile::path();
        writeTranslatorFile(file, twoLanguages());
        Translator t;
        t.loadLanguageNames();
        t.selectLanguage(indexOf(t, QStringLiteral("English")));
        t.selectLanguage(indexOf(t, QStringLiteral("Spanish Español")));
        // This text is in neither table. It becomes an entry whose Information is "from a test".
        t.translate(QStringLiteral("Neuer Text"), QStringLiteral("from a test"));
        // In memory only: a stored row keeps its text.
        t.find(QStringLiteral("Abbrechen"))->Translation = QStringLiteral("changed in memory");
        t.save();

        const StoredRow added = readStoredRow(file, QStringLiteral("Spanish Español"), QStringLiteral("NeuerText"));
        QVERIFY(added.found);
        QCOMPARE(added.original, QStringLiteral("Neuer Text"));
        QCOMPARE(added.translation, QStringLiteral("Neuer Text"));
        QCOMPARE(added.information, QStringLiteral("from a test"));
        // Keys the entries got from the English table are missing in Spanish too: added.
        QVERIFY(readStoredRow(file, QStringLiteral("Spanish Español"), QStringLiteral("Gewicht")).found);
        // The stored "Cancelar" survives although the entry now reads "changed in memory", because
        // save inserts missing keys and never rewrites existing rows.
        QCOMPARE(readStoredRow(file, QStringLiteral("Spanish Español"), QStringLiteral("Abbrechen")).translation,
                 QStringLiteral("Cancelar"));
        // Only the current table is written.
        QVERIFY(!readStoredRow(file, QStringLiteral("English"), QStringLiteral("NeuerText")).found);
        // A second save adds nothing.
        const int rows = storedRowCount(file, QStringLiteral("Spanish Español"));
        t.save();
        QCOMPARE(storedRowCount(file, QStringLiteral("Spanish Español")), rows);
    }

    void bearbeitenWritesThrough_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("expected");
        // The answered row expects the dialog's text. The cancelled row expects the translation
        // that was already there, "Cancel".
        QTest::newRow("answered") << false << QStringLiteral("Cancel (button)");
        QTest::newRow("cancelled keeps the preset") << true << QStringLiteral("Cancel");
    }
    void bearbeitenWritesThrough()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, expected);
        TempDataDir dir;
        const QString file = TranslatorFile::path();
        writeTranslatorFile(file, twoLanguages());
        Translator t;
        t.loadLanguageNames();
        t.selectLanguage(indexOf(t, QStringLiteral("English")));
        FakeDialogs dialogs;
        if (cancel)
            dialogs.cancelInput();
        else
            dialogs.answerText(QStringLiteral("Cancel (button)"));
        // editText returns true for an answered dialog and for a cancelled one alike.
        QVERIFY(t.editText(QStringLiteral("Abbrechen:"), dialogs));
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(dialogs.asked.first().kind, QStringLiteral("input"));
        // The text passed in was "Abbrechen:", but the recorded prompt shows "Abbrechen" with no
        // colon.
        QCOMPARE(dialogs.asked.first().text, QStringLiteral("Translate|Abbrechen"));
        QCOMPARE(t.translate(QStringLiteral("Abbrechen")), expected);
        // The stored row already holds the result without any save call.
        QCOMPARE(readStoredRow(file, QStringLiteral("English"), QStringLiteral("Abbrechen")).translation, expected);
    }

    void bearbeitenOfUnknownOrUnsavedTexts()
    {
        TempDataDir dir;
        const QString file = TranslatorFile::path();
        writeTranslatorFile(file, twoLanguages());
        Translator t;
        t.loadLanguageNames();
        t.selectLanguage(indexOf(t, QStringLiteral("English")));
        FakeDialogs dialogs;
        // A text never passed to translate has no entry, so editText returns false and opens no
        // dialog.
        QVERIFY(!t.editText(QStringLiteral("Nie gesehen"), dialogs));
        QVERIFY(dialogs.asked.isEmpty());

        // A text the table does not hold yet: edited in memory, written by the next save.
        t.translate(QStringLiteral("Stall"));
        dialogs.answerText(QStringLiteral("House"));
        QVERIFY(t.editText(QStringLiteral("Stall"), dialogs));
        // The edit succeeds but reaches only memory; the file gets the row at the next save.
        QVERIFY(!readStoredRow(file, QStringLiteral("English"), QStringLiteral("Stall")).found);
        t.save();
        QCOMPARE(readStoredRow(file, QStringLiteral("English"), QStringLiteral("Stall")).translation,
                 QStringLiteral("House"));
    }

    // With no table selected, editing changes the entry in memory only.
    void bearbeitenWithoutLanguageChangesMemoryOnly()
    {
        TempDataDir dir;
        Translator t;
        t.translate(QStringLiteral("Stall"));
        FakeDialogs dialogs;
        dialogs.answerText(QStringLiteral("House"));
        QVERIFY(t.editText(QStringLiteral("Stall"), dialogs));
        QCOMPARE(t.translate(QStringLiteral("Stall")), QStringLiteral("House"));
        // No Translator.sqlite appears, so nothing was written.
        QVERIFY(!QFileInfo::exists(TranslatorFile::path()));
    }

    void languageListInNameOrder()
    {
        TempDataDir dir;
        // Created out of order: the list follows the names.
        writeTranslatorFile(TranslatorFile::path(), {{QStringLiteral("Spanish Español"), {}},
                                                     {QStringLiteral("Chinese 中文"), {}},
                                                     {QStringLiteral("English"), {}},
                                                     {QStringLiteral("Deutsch"), {}},
                                                     {QStringLiteral("Russian Русский"), {}}});
        Translator t;
        // The index is set before loading to check that loading resets it.
        t.languageList()->setCurrentIndex(3);
        QSignalSpy items(t.languageList(), &LanguageList::itemsChanged);
        t.loadLanguageNames();
        // Exactly one itemsChanged is emitted for the whole reload, not one per table.
        QCOMPARE(items.count(), 1);
        QCOMPARE(t.languageList()->items(),
                 QStringList({QStringLiteral("Chinese 中文"), QStringLiteral("Deutsch"), QStringLiteral("English"),
                              QStringLiteral("Russian Русский"), QStringLiteral("Spanish Español")}));
        // After the reload no table is selected, even though index 3 exists in the new list.
        QCOMPARE(t.languageList()->currentIndex(), -1);
        QCOMPARE(t.currentTable(), QString());
    }

    void tableNamesAreQuoted()
    {
        // Table names come from the file; a name with a quote, a blank and SQL in it is still
        // just a name.
        TempDataDir dir;
        const QString file = TranslatorFile::path();
        const QString odd = QStringLiteral("Odd \"name\"; DROP TABLE English; --");
        writeTranslatorFile(file, {{odd, {{QStringLiteral("Datei"), QStringLiteral("Datei"), QStringLiteral("Odd")}}},
                                   {QStringLiteral("English"), {}}});
        Translator t;
        t.loadLanguageNames();
        t.selectLanguage(indexOf(t, odd));
        QCOMPARE(t.currentTable(), odd);
        // The row stored under the odd name is read back correctly.
        QCOMPARE(t.translate(QStringLiteral("Datei")), QStringLiteral("Odd"));
        t.translate(QStringLiteral("Neu"));
        t.save();
        QVERIFY(readStoredRow(file, odd, QStringLiteral("Neu")).found);
        FakeDialogs dialogs;
        dialogs.answerText(QStringLiteral("Odder"));
        QVERIFY(t.editText(QStringLiteral("Datei"), dialogs));
        QCOMPARE(readStoredRow(file, odd, QStringLiteral("Datei")).translation, QStringLiteral("Odder"));
        // English still has zero rows, so the SQL text in the name never ran and no write went to
        // the wrong table.
        QCOMPARE(storedRowCount(file, QStringLiteral("English")), 0);
    }

    void missingFileMeansGermanAndNoLanguages()
    {
        TempDataDir dir;
        Translator t;
        t.loadLanguageNames();
        QCOMPARE(t.languageList()->count(), 0);
        QCOMPARE(t.languageList()->currentIndex(), -1);
        // startLanguage returns the position for the code even when there are no tables to select.
        QCOMPARE(t.startLanguage(QStringLiteral("en")), int(UiLanguage::English));
        QCOMPARE(t.currentTable(), QString());
        t.load();
        QCOMPARE(t.translate(QStringLiteral("Abbrechen")), QStringLiteral("Abbrechen"));
        t.save();
        // Nothing creates an empty file that would later keep the shipped one out.
        QVERIFY(!QFileInfo::exists(TranslatorFile::path()));
    }

    void unboundListDoesNothing()
    {
        TempDataDir dir;
        writeTranslatorFile(TranslatorFile::path(), twoLanguages());
        Translator t;
        LanguageList* own = t.languageList();
        // Passing nullptr unbinds the translator's own list. The later loading, saving and name
        // lookups then touch no file and no list.
        t.setLanguageList(nullptr);
        t.loadLanguageNames();
        t.load();
        t.save();
        // The former list stays empty, and translate falls back to the German text.
        QCOMPARE(own->count(), 0);
        QCOMPARE(t.translate(QStringLiteral("Datei")), QStringLiteral("Datei"));
        QCOMPARE(t.positionOfCaption(QStringLiteral("English")), -1);
        // Bound to a list of the caller's own.
        LanguageList mine;
        t.setLanguageList(&mine);
        t.loadLanguageNames();
        // Once bound to a caller-owned list, loadLanguageNames fills that list with both tables.
        QCOMPARE(mine.count(), 2);
    }

    void indexBeyondListSelectsNone()
    {
        TempDataDir dir;
        writeTranslatorFile(TranslatorFile::path(), twoLanguages());
        Translator t;
        t.loadLanguageNames();
        // Only two tables: the position of Spanish (4) does not exist.
        QCOMPARE(t.startLanguage(QStringLiteral("es")), int(UiLanguage::Spanish));
        QCOMPARE(t.languageList()->currentIndex(), -1);
        QCOMPARE(t.translate(QStringLiteral("Datei")), QStringLiteral("Datei"));
        // An unknown code selects the first table.
        QCOMPARE(t.startLanguage(QStringLiteral("fr")), 0);
        // Position 0 is "English" because the table names are sorted, not kept in file order.
        QCOMPARE(t.currentTable(), QStringLiteral("English"));
        QCOMPARE(t.translate(QStringLiteral("Datei")), QStringLiteral("File"));
    }

    void unreadableFileWithoutShippedCopyLeavesGerman()
    {
        TempDataDir dir;
        QTemporaryDir noProgram;
        // The shipped folder points at an empty temporary folder, so there is no shipped copy to
        // fall back on.
        TranslatorFile::setShippedDir(noProgram.path());
        QFile f(TranslatorFile::path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' are not an SQLite database.
        f.write(QByteArray(4096, 'x'));
        f.close();
        Translator t;
        QSignalSpy damaged(&t, &Translator::fileDamaged);
        t.loadLanguageNames();
        // The damaged file is reported exactly once.
        QCOMPARE(damaged.size(), 1);
        QCOMPARE(damaged.first().at(3).toBool(), false); // no shipped translations
        QVERIFY(t.languageList()->items().isEmpty());
        QCOMPARE(t.translate(QStringLiteral("Datei")), QStringLiteral("Datei"));
        // Kept for the user, and no longer in the way.
        QCOMPARE(QFileInfo(TranslatorFile::path() + QStringLiteral(".damaged")).size(), 4096);
        QVERIFY(!QFileInfo::exists(TranslatorFile::path()));
        // The damaged file was moved aside, so a second load finds no file and emits no signal.
        t.loadLanguageNames();
        QCOMPARE(damaged.size(), 1);
    }

    void codesAndPositions_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("written");
        // Codes map to positions cn 0, de 1, en 2, ru 3, es 4. Unknown, upper-case or empty codes
        // give 0 and are saved back as "cn".
        QTest::newRow("de") << QStringLiteral("de") << 1 << QStringLiteral("de");
        QTest::newRow("en") << QStringLiteral("en") << 2 << QStringLiteral("en");
        QTest::newRow("cn") << QStringLiteral("cn") << 0 << QStringLiteral("cn");
        QTest::newRow("ru") << QStringLiteral("ru") << 3 << QStringLiteral("ru");
        QTest::newRow("es") << QStringLiteral("es") << 4 << QStringLiteral("es");
        QTest::newRow("unknown code") << QStringLiteral("fr") << 0 << QStringLiteral("cn");
        QTest::newRow("upper case is another code") << QStringLiteral("EN") << 0 << QStringLiteral("cn");
        QTest::newRow("empty") << QString() << 0 << QStringLiteral("cn");
    }
    void codesAndPositions()
    {
        QFETCH(QString, code);
        QFETCH(int, position);
        QFETCH(QString, written);
        TempDataDir dir;
        // Each run writes its own settings file with a lang value and an unrelated unit value.
        dir.writeSettings(QStringLiteral("[General]\nlang=%1\nunit=lbs\n").arg(code));
        // A fresh Settings object reads back what is on disk.
        const int pos = UiLanguage::positionOfCode(Settings().value(Keys::Lang));
        QCOMPARE(pos, position);
        // The next language change writes a valid code and keeps the other keys.
        UiLanguage::saveLanguage(pos);
        QCOMPARE(Settings().value(Keys::Lang), written);
        // Writing the language leaves other keys such as unit untouched.
        QCOMPARE(Settings().value(Keys::Unit), QStringLiteral("lbs"));
    }

    void positionsOutsideTheTableWriteEnglish_data()
    {
        QTest::addColumn<int>("position");
        // Positions below 0 and above 4, the last code, write "en".
        QTest::newRow("-1") << -1;
        QTest::newRow("5") << 5;
    }
    void positionsOutsideTheTableWriteEnglish()
    {
        QFETCH(int, position);
        TempDataDir dir;
        UiLanguage::saveLanguage(position);
        QCOMPARE(Settings().value(Keys::Lang), QStringLiteral("en"));
    }

    void defaultSettingsStartInEnglish()
    {
        TempDataDir dir;
        writeTranslatorFile(TranslatorFile::path(), {{QStringLiteral("Chinese 中文"), {}},
                                                     {QStringLiteral("Deutsch"), {}},
                                                     {QStringLiteral("English"),
                                                      {{QStringLiteral("Ja"), QStringLiteral("Ja"), QStringLiteral("Yes")}}}});
        Translator t;
        // The settings file sets no lang value, so startLanguage lands on English, position 2. The
        // translation works because the three tables sort to Chinese, Deutsch, English, which puts
        // English at position 2 as well.
        QCOMPARE(t.startLanguage(Settings().value(Keys::Lang)), int(UiLanguage::English));
        QCOMPARE(t.translate(QStringLiteral("Ja")), QStringLiteral("Yes"));
    }

    void menuCaptionsFindTheirPosition_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("position");
        // positionOfCaption removes '&' accelerator marks wherever they stand. "Spa&nish Españ&ol"
        // becomes "Spanish Español", which is at position 1.
        QTest::newRow("as it stands") << QStringLiteral("English") << 0;
        QTest::newRow("accelerator mark") << QStringLiteral("&English") << 0;
        QTest::newRow("mark inside") << QStringLiteral("Spa&nish Españ&ol") << 1;
        QTest::newRow("unknown") << QStringLiteral("Klingon") << -1;
        // Matching is case-sensitive, so "english" gives -1.
        QTest::newRow("case differs") << QStringLiteral("english") << -1;
    }
    void menuCaptionsFindTheirPosition()
    {
        QFETCH(QString, caption);
        QFETCH(int, position);
        TempDataDir dir;
        writeTranslatorFile(TranslatorFile::path(), twoLanguages());
        Translator t;
        t.loadLanguageNames();
        QCOMPARE(t.positionOfCaption(caption), position);
    }

    void versionIsFixed()
    {
        Translator t;
        QCOMPARE(t.version(), QStringLiteral("3.0 (12.02.2020)"));
        // setVersion leaves the value version returns unchanged.
        t.setVersion(QStringLiteral("9.9"));
        QCOMPARE(t.version(), QStringLiteral("3.0 (12.02.2020)"));
        // autoTranslate returns an empty string for the language pair "de|en".
        QCOMPARE(t.autoTranslate(QStringLiteral("Datei"), QStringLiteral("de|en")), QString());
    }

    void search_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("startRow");
        // Each call: the row it finds, or the negated row it selects after "End of file!" (0 keeps).
        QTest::addColumn<QList<int>>("results");
        const QStringList fruit = {QStringLiteral("Apple"), QStringLiteral("banana"), QStringLiteral("Cherry"),
                                   QStringLiteral("apple pie"), QStringLiteral("Date")};
        // Rows are numbered from 1, and "aPPle" matches "Apple" despite the case. A new search
        // includes its start row only when that row is 1.
        QTest::newRow("new search on row 1 includes it") << fruit << QStringLiteral("aPPle") << 1 << QList<int>{1};
        // Starting on row 2 skips rows 2 and 3 ("banana" and "Cherry") and stops at "apple pie" on
        // row 4.
        QTest::newRow("new search below row 1 starts after it") << fruit << QStringLiteral("apple") << 2 << QList<int>{4};
        // The calls find 1 and then 4, wrap to find 1 again, and then report the end with -2, the
        // row after the start row 1. The next call starts from row 2 and finds 4 once more.
        QTest::newRow("repeat goes on, wraps once, then ends")
            << fruit << QStringLiteral("apple") << 1 << QList<int>{1, 4, 1, -2, 4};
        // From row 4, row 5 "Date" misses, so the search wraps and finds "banana" on row 2.
        QTest::newRow("wrap finds the rows above the start") << fruit << QStringLiteral("ban") << 4 << QList<int>{2};
        // A search that matches nothing makes one round and then selects row 3, the row after
        // start row 2.
        QTest::newRow("no match: one round, row after the start") << fruit << QStringLiteral("kiwi") << 2 << QList<int>{-3};
        // From the last row there is no row after it, so 0 is recorded and the selection stays.
        QTest::newRow("no match from the last row keeps it") << fruit << QStringLiteral("kiwi") << 5 << QList<int>{0};
        // Only ASCII letters compare without case, so "Ä" does not match "ä"; the first match is
        // row 2, "äpfel".
        QTest::newRow("only ASCII letters ignore case")
            << QStringList{QStringLiteral("Äpfel"), QStringLiteral("äpfel")} << QStringLiteral("äPFEL") << 1
            << QList<int>{2};
        QTest::newRow("one empty row") << QStringList{QString()} << QStringLiteral("a") << 1 << QList<int>{0};
    }
    void search()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, needle);
        QFETCH(int, startRow);
        QFETCH(QList<int>, results);
        Translator t;
        // startSearch marks the next findNextMatch as a new search from startRow; the calls after
        // it continue that search.
        t.startSearch(startRow);
        int row = startRow;
        QList<int> got;
        for (qsizetype i = 0; i < results.size(); ++i) {
            const Translator::SearchHit f = t.findNextMatch(texts, needle, row);
            // A found row is stored as itself and an end-of-file row as its negative, so one list
            // covers both outcomes. row moves only when a row above 0 came back, like a caller
            // keeping its selection.
            got << (f.found ? f.row : -f.row);
            if (f.row > 0)
                row = f.row;
        }
        QCOMPARE(got, results);
    }

    void shippedFileIsCopiedOnce()
    {
        QTemporaryDir program;
        QTemporaryDir data;
        const QString shipped = program.filePath(TranslatorFile::FileName);
        writeTranslatorFile(shipped, twoLanguages());
        // Installed read-only beside the program: the user's copy must still be writable.
        QVERIFY(QFile::setPermissions(shipped, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

        // installShipped returns true when it copies the shipped file into a data folder that has
        // none.
        QVERIFY(TranslatorFile::installShipped(data.path(), program.path()));
        const QString copy = data.filePath(TranslatorFile::FileName);
        QCOMPARE(storedRowCount(copy, QStringLiteral("English")), 4);
        // The copy is writable although the source is read-only.
        QVERIFY(QFileInfo(copy).isWritable());
        // Nothing of the copying is left beside it.
        QCOMPARE(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), QStringList{TranslatorFile::FileName});

        // The user's file survives every later start.
        QVERIFY(QFile::remove(copy));
        writeTranslatorFile(copy, {{QStringLiteral("Mine"), {}}});
        // A user's file already exists, so installShipped returns false and copies nothing.
        QVERIFY(!TranslatorFile::installShipped(data.path(), program.path()));
        QCOMPARE(storedRowCount(copy, QStringLiteral("Mine")), 0);
        // The file holds only "Mine", so the English count comes back as -1 and "Mine" keeps zero
        // rows.
        QCOMPARE(storedRowCount(copy, QStringLiteral("English")), -1);
    }

    // After an update the user's file gets the texts and languages the new shipped copy adds;
    // what the user has, edited or not, stays. Once per shipped copy: a text the user deletes
    // later is not brought back by the next start.
    void newerShippedTextsAreAdded()
    {
        QTemporaryDir program;
        QTemporaryDir data;
        const QString shipped = program.filePath(TranslatorFile::FileName);
        const QString mine = data.filePath(TranslatorFile::FileName);
        writeTranslatorFile(shipped, twoLanguages());
        // The shipped copy carries version 7 and the user's file version 3, so the shipped copy
        // counts as newer.
        setVersion(shipped, 7);
        FixtureTables older{{QStringLiteral("English"),
                             {{QStringLiteral("Datei"), QStringLiteral("Datei"), QStringLiteral("My file")},
                              {QStringLiteral("Abbrechen"), QStringLiteral("Abbrechen"), QStringLiteral("Cancel")}}}};
        writeTranslatorFile(mine, older);
        setVersion(mine, 3);

        // installShipped returns false because the user's file exists, yet the merge still runs.
        // The user's "My file" stays, the missing rows "Gewicht" and "Leer" bring English to four
        // rows, and the Spanish table is added.
        QVERIFY(!TranslatorFile::installShipped(data.path(), program.path()));
        QCOMPARE(readStoredRow(mine, QStringLiteral("English"), QStringLiteral("Datei")).translation,
                 QStringLiteral("My file"));
        QCOMPARE(readStoredRow(mine, QStringLiteral("English"), QStringLiteral("Gewicht")).translation,
                 QStringLiteral("Weight"));
        QCOMPARE(storedRowCount(mine, QStringLiteral("English")), 4);
        QCOMPARE(readStoredRow(mine, QStringLiteral("Spanish Español"), QStringLiteral("Datei")).translation,
                 QStringLiteral("Archivo"));

        removeRow(mine, QStringLiteral("English"), QStringLiteral("Gewicht"));
        // The same shipped version has already been merged, so the deleted row does not come back
        // and the call returns 0.
        QCOMPARE(TranslatorFile::addShippedTexts(data.path(), program.path()), 0);
        QCOMPARE(storedRowCount(mine, QStringLiteral("English")), 3);
        // A later shipped copy adds again what is missing.
        setVersion(shipped, 8);
        // Version 8 counts as a new shipped copy. The call returns 1 and the English table is back
        // at four rows.
        QCOMPARE(TranslatorFile::addShippedTexts(data.path(), program.path()), 1);
        QCOMPARE(storedRowCount(mine, QStringLiteral("English")), 4);
    }

    // A German text corrected in the program changes its key. A user's file moves the old row
    // to the new key: what a translator or the user wrote stays, a row that only repeats the
    // misspelt German takes the shipped text, and a case-only twin is not left behind.
    void correctedKeysMoveInUsersFiles_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("mine");     // the user's file: translation under `from`
        QTest::addColumn<bool>("mineHasTo");   // the user's file already has `to` ("Kept" as text)
        QTest::addColumn<QString>("shipped");  // translation under `to` in the shipped copy
        QTest::addColumn<QString>("expected"); // translation under `to` afterwards
        QTest::addColumn<bool>("fromLeft");    // the old row is still there
        QTest::newRow("untranslated takes the shipped text")
            << "Herrkunft" << "Herkunft" << "Herrkunft" << false << "Origin" << "Origin" << false;
        QTest::newRow("own translation stays") << "Herrkunft" << "Herkunft" << "Place of birth" << false
                                               << "Origin" << "Place of birth" << false;
        QTest::newRow("empty translation takes the shipped text")
            << "NOHouse" << "KeinStall" << "" << false << "No house" << "No house" << false;
        // The two keys differ only by case and the user's file already has the new key. "Kept"
        // stays and the old row is removed, leaving one row.
        QTest::newRow("case only, new key present: old twin goes")
            << "SindSieSichsicherdassSiedieMessunglschenwollen" << "SindSiesichsicherdassSiedieMessunglschenwollen"
            << "Sure?" << true << "Sure (shipped)" << "Kept" << false;
        // The keys differ by more than case. The existing "Kept" row stays and the old row is left
        // in place, leaving two rows.
        QTest::newRow("different key present: both stay")
            << "Sppeichern" << "Speichern" << "Store" << true << "Save" << "Kept" << true;
    }
    void correctedKeysMoveInUsersFiles()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, mine);
        QFETCH(bool, mineHasTo);
        QFETCH(QString, shipped);
        QFETCH(QString, expected);
        QFETCH(bool, fromLeft);
        bool listed = false;
        // Each pair must appear in the program's own list of renamed keys, so this table cannot
        // test a pair the program would never move.
        for (const TranslatorFile::RenamedKey& k : TranslatorFile::renamedKeys())
            listed = listed || (k.from == from && k.to == to);
        QVERIFY2(listed, "the pair is not a corrected key of the program");

        QTemporaryDir program;
        QTemporaryDir data;
        const QString shippedFile = program.filePath(TranslatorFile::FileName);
        const QString file = data.filePath(TranslatorFile::FileName);
        const QString english = QStringLiteral("English");
        // The shipped row under the new key has "Neu" as its original.
        writeTranslatorFile(shippedFile, {{english, {{to, QStringLiteral("Neu"), shipped}}}});
        // Version 9 on the shipped copy against 2 on the user's file makes addShippedTexts merge.
        setVersion(shippedFile, 9);
        QList<FixtureRow> rows{{from, from, mine}};
        if (mineHasTo) rows.append({to, QStringLiteral("Neu"), QStringLiteral("Kept")});
        writeTranslatorFile(file, {{english, rows}});
        setVersion(file, 2);

        TranslatorFile::addShippedTexts(data.path(), program.path());
        QCOMPARE(readStoredRow(file, english, to).translation, expected);
        // In every case the row under the new key ends with the shipped original "Neu", even when
        // it came from a user row whose original was the old key.
        QCOMPARE(readStoredRow(file, english, to).original, QStringLiteral("Neu"));
        QCOMPARE(readStoredRow(file, english, from).found, fromLeft);
        // The count is 1 when the old row was moved or removed, and 2 when both stay.
        QCOMPARE(storedRowCount(file, english), fromLeft ? 2 : 1);
    }

    void emptyFileIsReplacedMissingSourceIsNot()
    {
        QTemporaryDir program;
        QTemporaryDir data;
        const QString copy = data.filePath(TranslatorFile::FileName);
        // Without a shipped file nothing happens.
        QVERIFY(!TranslatorFile::installShipped(data.path(), program.path()));
        QVERIFY(!QFileInfo::exists(copy));

        writeTranslatorFile(program.filePath(TranslatorFile::FileName), twoLanguages());
        // A zero-byte user file counts as missing and is replaced by the shipped copy.
        QFile empty(copy);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(TranslatorFile::installShipped(data.path(), program.path()));
        QCOMPARE(storedRowCount(copy, QStringLiteral("English")), 4);

        // A portable install whose data folder is the program folder has nothing to copy.
        QVERIFY(!TranslatorFile::installShipped(program.path(), program.path()));
        QCOMPARE(storedRowCount(program.filePath(TranslatorFile::FileName), QStringLiteral("English")), 4);
    }
};

// QTEST_GUILESS_MAIN runs every test slot under a QCoreApplication, without a GUI. Because this
// Q_OBJECT class is defined in a .cpp file, it needs the moc include below it.
QTEST_GUILESS_MAIN(TstTranslator)
#include "tst_translator.moc"
