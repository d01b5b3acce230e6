/*
 * Holds the UI texts of one language in memory and keeps them in step with the language tables of
 * the translator file. Entries live in m_entries and are found through m_index, which maps a
 * folded key to the entry's position. translate() looks texts up by translationKey and registers
 * unknown German texts; load() fills entries from the current table, and save() writes them back.
 * Every read of the file goes through readingFile(), which checks the file first and may replace a
 * damaged one. That damage is reported by tellDamage() only after the outermost operation, counted
 * by OperationDepth, has ended.
 */
#include "core/i18n/translator.h"
#include "core/i18n/translatorsql.h"

#include "core/app/busyscope.h"
#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace TranslatorSql;

namespace {

const QString kVersionText = QStringLiteral("3.0 (12.02.2020)");

// Key characters are ASCII letters, digits and underscore only; umlauts, spaces and punctuation
// are dropped by translationKey().
bool isKeyChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}

// Only a–z are raised, so the row search ignores case for ASCII letters only: "ä" does not match
// "Ä".
QString asciiUpper(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return r;
}

// Keeps the translator's operation count while one runs, so that damage found half-way is told
// once the whole operation is over (and the message can be shown in the loaded language).
class OperationDepth
{
public:
    // Nested operations raise the count further, and tellDamage() waits until it is back at 0.
    explicit OperationDepth(int& depth) : m_depth(depth) { ++m_depth; }
    ~OperationDepth() { --m_depth; }
    OperationDepth(const OperationDepth&) = delete;
    OperationDepth& operator=(const OperationDepth&) = delete;

private:
    int& m_depth;
};

} // namespace

QString translationKey(const QString& text)
{
    // Example: "5 Tage" keeps "5Tage" and, because it starts with a digit, becomes "T5Tage". Texts
    // that differ only in dropped characters share one key.
    QString key;
    key.reserve(text.size() + 1);
    for (const QChar c : text)
        if (isKeyChar(c))
            key.append(c);
    if (!key.isEmpty() && key.at(0).isDigit())
        key.prepend(QLatin1Char('T'));
    return key;
}

// --- the language list ---

void LanguageList::setItems(const QStringList& items)
{
    // New items reset the selection to -1, and both signals fire even when the items are
    // unchanged.
    m_items = items;
    m_current = -1;
    Q_EMIT itemsChanged();
    Q_EMIT currentIndexChanged(m_current);
}

void LanguageList::setCurrentIndex(int i)
{
    // Any index outside the list means no selection. No signal is sent when the selection stays
    // the same.
    if (i < 0 || i >= m_items.size())
        i = -1;
    if (i == m_current)
        return;
    m_current = i;
    Q_EMIT currentIndexChanged(m_current);
}

// --- one entry ---

void TranslationEntry::save(const QString& languageList) const
{
    BusyScope wait;
    requireFile();
    FileConnection c;
    QSqlQuery q(c.db());
    // A table name cannot be bound as a parameter, so it goes into the text through quoted() while
    // the values are bound. Only a row with this entry's Bezeichnung is changed; if there is none,
    // the update changes nothing.
    q.prepare(QStringLiteral("UPDATE ") + quoted(languageList)
              + QStringLiteral(" SET Original = :Original, Translation = :Translation, ")
              + QStringLiteral("Information = :Information WHERE Bezeichnung = :Bezeichnung"));
    q.bindValue(QStringLiteral(":Original"), Original);
    q.bindValue(QStringLiteral(":Translation"), Translation);
    q.bindValue(QStringLiteral(":Information"), Information);
    q.bindValue(QStringLiteral(":Bezeichnung"), m_name);
    execOrThrow(q);
}

// --- the translator ---

Translator::Translator(QObject* parent) : QObject(parent), m_version(kVersionText), m_languages(&m_ownList)
{
    // m_languages starts at the translator's own list, and the row search starts as a round from
    // row 0.
    searchStartRow = 0;
    searchPasses = 0;
}

Translator::~Translator() = default;

void Translator::setVersion(const QString& v)
{
    Q_UNUSED(v);
    m_version = kVersionText;
}

QString Translator::currentTable() const
{
    // Without a language list there is no table, and load() and save() then do nothing.
    return m_languages ? m_languages->currentName() : QString();
}

TranslationEntry* Translator::find(const QString& key) const
{
    const auto it = m_index.constFind(foldKey(key));
    // m_index holds positions in m_entries, which stay valid as long as entries are only appended.
    return it == m_index.constEnd() ? nullptr : m_entries.at(std::size_t(*it)).get();
}

TranslationEntry* Translator::append(const QString& key)
{
    m_entries.push_back(std::make_unique<TranslationEntry>(key));
    // After push_back, the new entry's position is the last index of m_entries.
    m_index.insert(foldKey(key), int(m_entries.size()) - 1);
    return m_entries.back().get();
}

QString Translator::translate(const QString& germanText, const QString& Information)
{
    // Blank text, and text with no key characters such as pure punctuation, give an empty result
    // rather than the text itself.
    if (germanText.trimmed().isEmpty()) return {};
    const QString key = translationKey(germanText);
    if (key.isEmpty())
        return {};
    // A known key returns its translation, or the German text when that translation is empty.
    if (const TranslationEntry* e = find(key)) return e->Translation.isEmpty() ? germanText : e->Translation;
    // An unknown text is registered with itself as its translation, so it goes into the table on
    // the next save().
    TranslationEntry* e = append(key);
    e->Original = germanText;
    e->Translation = germanText;
    e->Information = Information;
    return germanText;
}

bool Translator::editText(const QString& germanText, Dialogs& dialogs)
{
    TranslationEntry* e = find(translationKey(germanText));
    if (!e)
        return false;
    // The dialog starts from the current translation and shows the German original. The edited
    // value is kept in memory and, when a language is selected, written to its table at once.
    QString value = e->Translation;
    dialogs.askText(QStringLiteral("Translate"), e->Original, value, Dialogs::Reference::Main);
    e->Translation = value;
    const QString table = currentTable();
    if (!table.isEmpty())
        e->save(table);
    return true;
}

QString Translator::autoTranslate(const QString& ss, const QString& lng)
{
    Q_UNUSED(ss);
    Q_UNUSED(lng);
    return {};
}

namespace {

// The file as the last whole-file check of this process found it sound: every translator of the
// process (the command line has two) reads the file in full only once while it stays unchanged.
struct SoundFile
{
    QString path;
    struct stat st {};
    bool same(const QString& p, const struct stat& now) const
    {
        // Device, inode, size and both change times are compared to the nanosecond. A file
        // rewritten or swapped since the check therefore counts as unknown and is read again in
        // full.
        return p == path && now.st_dev == st.st_dev && now.st_ino == st.st_ino && now.st_size == st.st_size &&
               now.st_mtim.tv_sec == st.st_mtim.tv_sec && now.st_mtim.tv_nsec == st.st_mtim.tv_nsec &&
               now.st_ctim.tv_sec == st.st_ctim.tv_sec && now.st_ctim.tv_nsec == st.st_ctim.tv_nsec;
    }
};
SoundFile& soundFile()
{
    // One per process, shared by every Translator.
    static SoundFile s;
    return s;
}

} // namespace

bool Translator::ensureFileUsable()
{
    const QString path = TranslatorFile::path();
    // Each translator checks a path only once. A path that is not a file is not marked as checked,
    // so it is tried again on the next call. The function returns true only when damage was found.
    if (m_checkedPath == path || !QFileInfo(path).isFile()) return false;
    m_checkedPath = path;
    m_fileUnusable = false;
    struct stat now {};
    const bool stated = ::stat(QFile::encodeName(path).constData(), &now) == 0;
    // Another check in this process already found this unchanged file sound, so a second full read
    // is skipped.
    if (stated && soundFile().same(path, now)) return false;
    const QString reason = TranslatorFile::damage(path);
    if (reason.isEmpty()) {
        // Remembered only when stat() succeeded, because the cache needs the file's metadata.
        if (stated) soundFile() = SoundFile{path, now};
        return false;
    }
    Damage d;
    d.path = path;
    d.reason = reason;
    // The damaged file is moved aside first, and the shipped copy is installed only when that
    // worked.
    d.keptAs = TranslatorFile::setAside(path);
    if (!d.keptAs.isEmpty())
        d.shipped =
            TranslatorFile::installShipped(QFileInfo(path).absolutePath(), TranslatorFile::shippedDir());
    // The copy just installed is read from now on; it is checked like any other file.
    if (d.shipped && !TranslatorFile::damage(path).isEmpty()) {
        // A shipped copy that is itself damaged is removed, leaving no file at the path.
        QFile::remove(path);
        d.shipped = false;
    }
    // Without a usable file the texts stay German for the rest of the run.
    m_fileUnusable = !d.shipped;
    // The damage waits in m_damage until tellDamage() reports it.
    m_damage = d;
    return true;
}

template <typename F> void Translator::readingFile(F&& op)
{
    ensureFileUsable();
    if (m_fileUnusable) return;
    // op may run twice, so it must start from a clean state each time, as the language-name reader
    // does.
    try {
        op();
    } catch (const DbError&) {
        // A read that fails half-way may be the first sign of damage: check again, and read the
        // replacement once when the file was replaced.
        m_checkedPath.clear();
        soundFile() = {};
        if (!ensureFileUsable()) throw;
        if (!m_fileUnusable) op();
    }
}

void Translator::tellDamage()
{
    // Nothing is reported while an operation runs. Pending damage is taken out each time, but once
    // m_damageTold is set it is dropped without a signal.
    if (m_depth > 0 || !m_damage) return;
    const Damage d = *m_damage;
    m_damage.reset();
    if (m_damageTold) return;
    m_damageTold = true;
    Q_EMIT fileDamaged(d.path, d.reason, d.keptAs, d.shipped);
}

void Translator::load()
{
    const QString table = currentTable();
    if (table.isEmpty())
        return;
    {
        // The depth scope closes before tellDamage(), so a load on its own reports at once, while
        // a load nested in startLanguage() leaves the report to its caller.
        OperationDepth depth(m_depth);
        readingFile([this, &table] {
            requireFile();
            loadFrom(table);
        });
    }
    tellDamage();
    Q_EMIT loaded();
}

void Translator::loadFrom(const QString& table)
{
    // Entries are only changed once the whole table has been read, so that a read that breaks
    // off leaves the texts as they were.
    QList<std::pair<QString, std::pair<QString, QString>>> rows;
    {
        FileConnection c;
        QSqlQuery q(c.db());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT * FROM ") + quoted(table));
        execOrThrow(q);
        const QSqlRecord rec = q.record();
        const int iKey = rec.indexOf(QStringLiteral("Bezeichnung"));
        const int iOrig = rec.indexOf(QStringLiteral("Original"));
        const int iTrans = rec.indexOf(QStringLiteral("Translation"));
        if (iKey < 0 || iOrig < 0 || iTrans < 0)
            throw DbError(QStringLiteral("%1 is not a language table").arg(table));
        while (nextRow(q)) {
            const QString stored = q.value(iKey).toString();
            if (stored.isEmpty())
                continue;
            // Stored names pass through translationKey() so they match the keys translate() looks
            // up. Rows whose name yields no key are skipped, and a later row with the same key
            // overwrites an earlier one.
            const QString key = translationKey(stored);
            if (key.isEmpty())
                continue;
            rows.append({key, {q.value(iOrig).toString(), q.value(iTrans).toString()}});
        }
        // A query error left after the loop throws before any entry is changed.
        if (q.lastError().isValid()) throw DbError(q.lastError().text());
    }
    // Only Original and Translation are taken, so the Information of existing entries stays as it
    // is in memory.
    for (const auto& [key, texts] : std::as_const(rows)) {
        TranslationEntry* e = find(key);
        if (!e) e = append(key);
        e->Original = texts.first;
        e->Translation = texts.second;
    }
}

void Translator::save()
{
    const QString table = currentTable();
    if (table.isEmpty())
        return;
    BusyScope wait;
    requireFile();
    FileConnection c;
    QSqlDatabase db = c.db();
    if (!db.transaction())
        throw DbError(db.lastError().text());
    try {
        QSqlQuery q(db);
        // The table name cannot be bound, hence quoted(). With OR IGNORE, a row the table refuses
        // under its constraints is skipped instead of failing the transaction.
        q.prepare(QStringLiteral("INSERT OR IGNORE INTO ") + quoted(table)
                  + QStringLiteral(" (Bezeichnung, Original, Translation, Information) ") + QStringLiteral("VALUES ")
                  + QStringLiteral("(:Bezeichnung, :Original, :Translation, :Information)"));
        for (const auto& e : m_entries) {
            q.bindValue(QStringLiteral(":Bezeichnung"), e->name());
            q.bindValue(QStringLiteral(":Original"), e->Original);
            q.bindValue(QStringLiteral(":Translation"), e->Translation);
            q.bindValue(QStringLiteral(":Information"), e->Information);
            execOrThrow(q);
        }
        // Either all rows are written or none: any exception rolls back and is rethrown.
        if (!db.commit())
            throw DbError(db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }
}

void Translator::loadLanguageNames()
{
    if (!m_languages) return;
    QStringList names;
    {
        OperationDepth depth(m_depth);
        // A missing file means no languages; it is not created here.
        readingFile([&names] {
            // Cleared first because readingFile() may run this lambda twice.
            names.clear();
            if (!fileExists()) return;
            FileConnection c;
            QSqlQuery q(c.db());
            // Every table of the file counts as a language, ordered by name. These names go to
            // setItems(), which also clears the selection.
            q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type= 'table' ORDER BY name"));
            execOrThrow(q);
            while (nextRow(q))
                names << q.value(0).toString();
        });
    }
    m_languages->setItems(names);
    tellDamage();
}

void Translator::selectLanguage(int pos)
{
    if (!m_languages) return;
    m_languages->setCurrentIndex(pos);
    load();
}

int Translator::startLanguage(const QString& code)
{
    const int pos = UiLanguage::positionOfCode(code);
    {
        // Both steps run inside one operation, so damage found while listing or loading is held
        // back until the language has been loaded.
        OperationDepth depth(m_depth);
        loadLanguageNames();
        selectLanguage(pos);
    }
    // Damage found on the way is told now, in the language just loaded.
    tellDamage();
    return pos;
}

int Translator::positionOfCaption(const QString& caption) const
{
    if (!m_languages) return -1;
    QString name = caption;
    // Drops '&' mnemonic markers, so "&Deutsch" finds "Deutsch". The result is -1 when the caption
    // is not in the list.
    name.remove(QLatin1Char('&'));
    return int(m_languages->items().indexOf(name));
}

void Translator::startSearch(int currentRow)
{
    searchStartRow = currentRow;
    searchPasses = 0;
    m_freshSearch = true;
}

Translator::SearchHit Translator::findNextMatch(const QStringList& texts, const QString& needle, int currentRow)
{
    // Rows are numbered from 1, so texts.at(i - 1) is row i.
    const int rows = int(texts.size());
    // A new search includes the first row when it stands there; otherwise it goes on after the
    // current row, so that repeating the search never finds the same row again.
    int i = (m_freshSearch && currentRow <= 1) ? 1 : currentRow + 1;
    m_freshSearch = false;
    const QString up = asciiUpper(needle);
    // Pass 0 runs to the last row; the search then wraps once (searchPasses 1) from row 1 up to
    // searchStartRow. Example: with 5 rows, start row 3 and current row 3, rows 4 and 5 are tried,
    // then 1, 2 and 3.
    for (;;) {
        if (i > rows) {
            if (searchPasses != 0) break;
            searchPasses = 1;
            i = 1;
        }
        if (searchPasses == 1 && i > searchStartRow) break;
        if (asciiUpper(texts.at(i - 1)).contains(up))
            return {true, i};
        ++i;
    }
    SearchHit f;
    // With no match, the row after the search's start is proposed when it exists; otherwise f.row
    // keeps its default.
    if (searchStartRow + 1 <= rows) f.row = searchStartRow + 1;
    // The next search is a new round from the row that is selected now.
    startSearch(f.row > 0 ? f.row : currentRow);
    m_freshSearch = false;
    return f;
}

// --- language codes ---

int UiLanguage::positionOfCode(const QString& code)
{
    if (code == QLatin1String("de"))
        return German;
    if (code == QLatin1String("en"))
        return English;
    if (code == QLatin1String("cn"))
        return Chinese;
    if (code == QLatin1String("ru"))
        return Russian;
    if (code == QLatin1String("es"))
        return Spanish;
    // Any other code gives the Chinese position, while codeOfPosition() maps an unknown position
    // to "en".
    return Chinese;
}

QString UiLanguage::codeOfPosition(int pos)
{
    switch (pos) {
    case Chinese: return QStringLiteral("cn");
    case German: return QStringLiteral("de");
    case English: return QStringLiteral("en");
    case Russian: return QStringLiteral("ru");
    case Spanish: return QStringLiteral("es");
    default: return QStringLiteral("en");
    }
}

void UiLanguage::saveLanguage(int pos)
{
    // Stored as a language code, not as a position.
    Settings().setValue(Keys::Lang, codeOfPosition(pos));
}

namespace {
QString& processLanguageCode()
{
    // Shared by the whole process and empty until setProcessLanguage() is called.
    static QString code;
    return code;
}
} // namespace

void UiLanguage::setProcessLanguage(const QString& code)
{
    processLanguageCode() = code;
}

QString UiLanguage::processLanguage()
{
    return processLanguageCode();
}
