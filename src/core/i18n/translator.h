#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class Dialogs;

// The key of a German text: its ASCII letters, digits and underscores in order; a T in front
// when that starts with a digit. Different spellings of one word ("Datei", "Datei:") share a key.
QString translationKey(const QString& text);

// The translation file in the data folder, and the copy that ships beside the executables.
namespace TranslatorFile {
inline const QString FileName = QStringLiteral("Translator.sqlite");

// The file in DataDir::path().
QString path();

// Copies programDir/Translator.sqlite into dataDir when dataDir has no such file (or only an
// empty one). An existing file keeps every text the user has (users edit their translations)
// and gets the texts of a newer shipped copy that it lacks (addShippedTexts). Returns true when
// a copy was made.
bool installShipped(const QString& dataDir, const QString& programDir);

// Adds to the file in dataDir the texts (and languages) of programDir's shipped copy that it
// does not have; texts it has stay as they are. A row under a key of renamedKeys() moves to the
// corrected key first: a translation the user made stays, a row that only repeats its German
// text takes the shipped one. Runs only when the shipped copy differs from the one last added
// from (its user_version, a digest of its texts, is kept in the file). Returns the number of
// texts added or moved; 0 also when the file could not be written (it is left unchanged).
int addShippedTexts(const QString& dataDir, const QString& programDir);

// Keys whose German text was corrected, {old key, new key}: the program no longer asks for the
// old one, and users' files keep what they had under it.
struct RenamedKey
{
    QString from, to;
};
const QList<RenamedKey>& renamedKeys();

// The folder that holds the shipped copy (set by installShipped); where a damaged file is
// replaced from.
QString shippedDir();
void setShippedDir(const QString& dir);

// Why the file cannot serve as a translation file (not a database, damaged pages, a table
// without the translation columns); empty when it can. Reads only.
QString damage(const QString& path);

// Moves a damaged file aside as <file>.damaged (numbered when that exists), so that nothing
// the user edited is lost, and puts the shipped copy in its place. Returns the name the
// damaged file was kept under; empty when it could not be moved.
QString setAside(const QString& path);
} // namespace TranslatorFile

// The language list (the names of the language tables) and the current position in it.
// The main window binds its language menu and combo box to it; the translator reads the name of
// the current table from it.
class LanguageList : public QObject
{
    Q_OBJECT
public:
    explicit LanguageList(QObject* parent = nullptr) : QObject(parent) {}

    QStringList items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    QString item(int i) const { return i >= 0 && i < m_items.size() ? m_items.at(i) : QString(); }
    // Replaces the names; no language is selected afterwards.
    void setItems(const QStringList& items);

    // -1 when none; an index outside the list selects none.
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int i);
    // The current table's name; empty when none is selected.
    QString currentName() const { return item(m_current); }

Q_SIGNALS:
    void itemsChanged();
    void currentIndexChanged(int index);

private:
    QStringList m_items;
    int m_current = -1;
};

// One translation entry; its name is the key.
class TranslationEntry
{
public:
    explicit TranslationEntry(QString name) : m_name(std::move(name)) {}
    QString name() const { return m_name; }

    QString Original;
    QString Translation;
    QString Information;

    // Writes Original, Translation and Information of this key into the table Sprache (a row that
    // the table lacks stays missing). Throws DbError when the file cannot be written.
    void save(const QString& languageList) const;

private:
    QString m_name;
};

// The translation store: German text in, text of the current language out. Entries are kept
// for the life of the process; texts met for the first time are remembered and reach the file
// when the editor closes (Speichern). Every file operation opens its own connection.
class Translator : public QObject
{
    Q_OBJECT
public:
    explicit Translator(QObject* parent = nullptr);
    ~Translator() override;

    // Always "3.0 (12.02.2020)": assigning stores that text.
    QString version() const { return m_version; }
    void setVersion(const QString& v);

    // The bound language list; the translator starts bound to a list of its own.
    // nullptr unbinds (then Laden, Speichern and loadLanguageNames do nothing).
    LanguageList* languageList() const { return m_languages; }
    void setLanguageList(LanguageList* list) { m_languages = list; }
    // The name of the current language table; empty when none is bound or selected.
    QString currentTable() const;

    // The text to show for the German source text germanText.
    QString translate(const QString& germanText, const QString& Information = QString());
    // Asks for the translation of germanText ("Translate") and stores it. False when germanText has no entry.
    bool editText(const QString& germanText, Dialogs& dialogs);
    // Machine translation is not offered: always empty.
    QString autoTranslate(const QString& ss, const QString& lng);

    // Loads the current table into the entries; keys the table lacks keep their texts.
    void load();
    // Inserts the entries the current table lacks; stored rows keep their texts.
    void save();
    // Fills the language list with the table names in name order and selects none.
    void loadLanguageNames();

    // The entries in the order they came into being.
    int count() const { return int(m_entries.size()); }
    TranslationEntry* entry(int i) const { return m_entries.at(std::size_t(i)).get(); }
    // The entry of a key (compared without regard to ASCII case), or nullptr.
    TranslationEntry* find(const QString& key) const;

    // --- language selection, for the windows that offer it ---
    // Selects position pos in the bound list and loads that table.
    void selectLanguage(int pos);
    // The first activation: the language list from the file, the position of the settings
    // code, its table loaded. Returns the position.
    int startLanguage(const QString& code);
    // The position whose table name equals a menu caption once its "&" marks are removed; -1 if none.
    int positionOfCaption(const QString& caption) const;

    // --- the editor's search over the Translation column (rows counted from 1) ---
    int searchStartRow = 0;
    quint8 searchPasses = 0;
    // The search text changed while row currentRow was selected.
    void startSearch(int currentRow);
    struct SearchHit
    {
        bool found = false;
        int row = 0; // the row to select; 0 keeps the selection
    };
    // Looks from currentRow on for the next row whose text contains needle (ASCII letters
    // compared in upper case), wrapping once to row 1 and ending after searchStartRow. When
    // nothing is found the round is over: row is the one after searchStartRow, and the next call
    // begins a new round there.
    SearchHit findNextMatch(const QStringList& texts, const QString& needle, int currentRow);

Q_SIGNALS:
    // A table was loaded: windows retranslate.
    void loaded();
    // The translation file was damaged. It was kept as keptAs (empty: left where it was) and
    // the shipped translations are used (shipped false: none were available, texts stay
    // German). Emitted once, after the operation that found the damage has finished.
    void fileDamaged(const QString& path, const QString& reason, const QString& keptAs, bool shipped);

private:
    TranslationEntry* append(const QString& key);
    // Checks the file once before it is first read; a damaged file is replaced by the shipped
    // copy. Returns true when it replaced something.
    bool ensureFileUsable();
    void loadFrom(const QString& table);
    // Runs a reading operation; when it fails on a damaged file, the file is replaced and the
    // operation tried once more.
    template <typename F> void readingFile(F&& op);

    struct Damage
    {
        QString path, reason, keptAs;
        bool shipped = false;
    };
    QString m_checkedPath;
    std::optional<Damage> m_damage; // found, not yet told
    bool m_damageTold = false;
    bool m_fileUnusable = false; // damaged and could not be moved aside: not read again
    int m_depth = 0;
    // Emits fileDamaged once the outermost operation has finished.
    void tellDamage();

    QString m_version;
    LanguageList m_ownList;
    LanguageList* m_languages = nullptr;
    std::vector<std::unique_ptr<TranslationEntry>> m_entries;
    QHash<QString, int> m_index; // lower-case key -> position in m_entries
    bool m_freshSearch = true;
};

// The UI language codes kept in settings.ini ([General] lang) and their positions in the list.
namespace UiLanguage {
enum Position { Chinese = 0, German = 1, English = 2, Russian = 3, Spanish = 4 };

// "cn" 0, "de" 1, "en" 2, "ru" 3, "es" 4; any other code 0.
int positionOfCode(const QString& code);
// The code of a position; "en" for any other position.
QString codeOfPosition(int pos);
// Writes the code of pos as [General] lang.
void saveLanguage(int pos);
// The language this process was told to speak over [General] lang (floka-cli --lang); empty
// when none. Messages given while the database opens, before any window or command has loaded
// a language, follow it.
void setProcessLanguage(const QString& code);
QString processLanguage();
} // namespace UiLanguage
