#include "core/i18n/translator.h"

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

namespace {

// The next row; a failed step (a damaged page) throws instead of passing for the end of the rows.
bool nextRow(QSqlQuery& q)
{
    if (q.next()) return true;
    if (q.lastError().isValid()) throw DbError(q.lastError().text());
    return false;
}

const QString kVersionText = QStringLiteral("3.0 (12.02.2020)");

bool isKeyChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}

// Keys hold ASCII only, so lower-casing is the ASCII case fold.
QString foldKey(const QString& key)
{
    return key.toLower();
}

QString asciiUpper(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return r;
}

// Table names come from the file: quoted as identifiers, never pasted in raw.
QString quoted(const QString& table)
{
    QString t = table;
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}


// One connection to the translation file for the length of one operation.
class FileConnection
{
public:
    FileConnection()
    {
        static QAtomicInt counter;
        m_name = QStringLiteral("floka-translator-%1").arg(counter.fetchAndAddRelaxed(1));
        const QString file = TranslatorFile::path();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            db.setDatabaseName(file);
            if (!db.open()) {
                const QString err = db.lastError().text();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
                throw DbError(err);
            }
        }
    }
    ~FileConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

void execOrThrow(QSqlQuery& q)
{
    if (!q.exec())
        throw DbError(q.lastError().text());
}

// The file must exist before a connection is opened on it: opening would create it empty.
bool fileExists()
{
    return QFileInfo(TranslatorFile::path()).isFile();
}

void requireFile()
{
    if (!fileExists())
        throw DbError(QStringLiteral("%1 not found").arg(QDir::toNativeSeparators(TranslatorFile::path())));
}

QString g_shippedDir;

// Keeps the translator's operation count while one runs, so that damage found half-way is told
// once the whole operation is over (and the message can be shown in the loaded language).
class OperationDepth
{
public:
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
    QString key;
    key.reserve(text.size() + 1);
    for (const QChar c : text)
        if (isKeyChar(c))
            key.append(c);
    if (!key.isEmpty() && key.at(0).isDigit())
        key.prepend(QLatin1Char('T'));
    return key;
}

// --- the file ---

QString TranslatorFile::path()
{
    return DataDir::file(FileName);
}

QString TranslatorFile::shippedDir()
{
    return g_shippedDir;
}

void TranslatorFile::setShippedDir(const QString& dir)
{
    g_shippedDir = dir;
}

QString TranslatorFile::damage(const QString& path)
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("floka-translator-check-%1").arg(counter.fetchAndAddRelaxed(1));
    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            reason = db.lastError().text();
        } else {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // The whole file is read: a cut-off or overwritten page shows here, not half-way
            // through loading a language.
            if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
                reason = q.lastError().text();
            } else {
                while (reason.isEmpty() && q.next()) {
                    const QString r = q.value(0).toString();
                    if (r != QLatin1String("ok")) reason = r;
                }
                if (reason.isEmpty() && q.lastError().isValid()) reason = q.lastError().text();
            }
            QStringList tables;
            if (reason.isEmpty()) {
                if (!q.exec(
                        QStringLiteral("SELECT name FROM sqlite_master WHERE type= 'table' ORDER BY name")))
                    reason = q.lastError().text();
                while (q.next())
                    tables << q.value(0).toString();
                if (reason.isEmpty() && q.lastError().isValid()) reason = q.lastError().text();
            }
            for (const QString& t : std::as_const(tables)) {
                if (!reason.isEmpty()) break;
                if (!q.exec(QStringLiteral("PRAGMA table_info(") + quoted(t) + QLatin1Char(')'))) {
                    reason = q.lastError().text();
                    break;
                }
                QStringList columns;
                while (q.next())
                    columns << q.value(1).toString();
                if (q.lastError().isValid()) {
                    reason = q.lastError().text();
                    break;
                }
                for (const char* c : {"Bezeichnung", "Original", "Translation"})
                    if (!columns.contains(QLatin1String(c), Qt::CaseInsensitive)) {
                        reason = QStringLiteral("the table %1 has no column %2").arg(t, QLatin1String(c));
                        break;
                    }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return reason;
}

QString TranslatorFile::setAside(const QString& path)
{
    QString target = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".damaged-%1").arg(n);
    return QFile::rename(path, target) ? target : QString();
}

bool TranslatorFile::installShipped(const QString& dataDir, const QString& programDir)
{
    if (!programDir.isEmpty()) g_shippedDir = programDir;
    if (programDir.isEmpty()) return false;
    const QString target = QDir(dataDir).filePath(FileName);
    const QString source = QDir(programDir).filePath(FileName);
    const QFileInfo ti(target);
    // An empty file holds nothing of the user's: it may be replaced.
    if (ti.exists() && !(ti.isFile() && ti.size() == 0)) {
        addShippedTexts(dataDir, programDir);
        return false;
    }
    const QFileInfo si(source);
    if (!si.isFile() || si.canonicalFilePath() == ti.canonicalFilePath())
        return false;
    // Copied under a name of this process's own first and then put in place in one step: an
    // interrupted copy never looks complete, and programs started at the same moment on a new
    // folder never write into each other's copy or remove each other's finished file.
    const QString part = QStringLiteral("%1.part-%2-%3")
                             .arg(target)
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // Written as a new file rather than copied: it gets the rights the user's umask gives every
    // other file of the folder (a copy would take the installed file's), and stays writable by
    // its owner where the shipped one is read-only.
    {
        QFile in(source);
        QFile out(part);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        while (!in.atEnd()) {
            const QByteArray block = in.read(1 << 16);
            if (block.isEmpty() || out.write(block) != block.size()) {
                out.close();
                QFile::remove(part);
                return false;
            }
        }
        if (!out.flush()) {
            out.close();
            QFile::remove(part);
            return false;
        }
    }
    const QByteArray from = QFile::encodeName(part);
    const QByteArray to = QFile::encodeName(target);
    bool placed = false;
    if (ti.exists()) {
        // The empty file is replaced in one step; a program that put its copy there first
        // loses nothing, the two are the same.
        placed = ::rename(from.constData(), to.constData()) == 0;
    } else {
        // A link never replaces: where another program was quicker, its copy stays and is used.
        placed = ::link(from.constData(), to.constData()) == 0;
        const int linkError = errno;
        if (!placed && linkError != EEXIST) placed = QFile::rename(part, target); // no hard links there
    }
    QFile::remove(part);
    return placed;
}

namespace {

// PRAGMA user_version of a translation file; -1 when it cannot be read.
int fileVersion(const QString& path)
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("floka-translator-version-%1").arg(counter.fetchAndAddRelaxed(1));
    int version = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next()) version = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return version;
}

// Moves the rows of corrected keys in one table of the file (attached shipped copy as
// "shipped"). Throws DbError.
int moveRenamedKeys(QSqlQuery& q, const QString& table)
{
    int moved = 0;
    const auto exec = [&q] {
        if (!q.exec()) throw DbError(q.lastError().text());
    };
    for (const TranslatorFile::RenamedKey& k : TranslatorFile::renamedKeys()) {
        q.prepare(QStringLiteral("SELECT count(*) FROM main.%1 WHERE Bezeichnung = :to").arg(table));
        q.bindValue(QStringLiteral(":to"), k.to);
        exec();
        const bool hasNew = nextRow(q) && q.value(0).toInt() > 0;
        if (hasNew) {
            // Keys differing in case only would both load into one entry, in no fixed order.
            if (foldKey(k.from) == foldKey(k.to)) {
                q.prepare(QStringLiteral("DELETE FROM main.%1 WHERE Bezeichnung = :from").arg(table));
                q.bindValue(QStringLiteral(":from"), k.from);
                exec();
            }
            continue;
        }
        // A row whose translation only repeats its (misspelt) German text was never translated
        // by anyone: it takes the shipped text. One the user or a translator wrote stays.
        q.prepare(QStringLiteral("UPDATE main.%1 SET Bezeichnung = :to, "
                                 "Original = (SELECT s.Original FROM shipped.%1 s WHERE s.Bezeichnung = :to), "
                                 "Translation = CASE WHEN coalesce(Translation, '') = '' OR Translation = Original "
                                 "THEN (SELECT s.Translation FROM shipped.%1 s WHERE s.Bezeichnung = :to) "
                                 "ELSE Translation END "
                                 "WHERE Bezeichnung = :from "
                                 "AND EXISTS (SELECT 1 FROM shipped.%1 s WHERE s.Bezeichnung = :to)")
                      .arg(table));
        q.bindValue(QStringLiteral(":to"), k.to);
        q.bindValue(QStringLiteral(":from"), k.from);
        exec();
        moved += q.numRowsAffected();
    }
    return moved;
}

} // namespace

const QList<TranslatorFile::RenamedKey>& TranslatorFile::renamedKeys()
{
    static const QList<RenamedKey> keys = {
        {QStringLiteral("Herrkunft"), QStringLiteral("Herkunft")},
        {QStringLiteral("EsbefindensichkeinekeineDaten"), QStringLiteral("EsbefindensichkeineDaten")},
        {QStringLiteral("LetzerrichtigerComport1"), QStringLiteral("LetzterrichtigerComport1")},
        {QStringLiteral("KukenNr1gewogen"), QStringLiteral("KkenNr1gewogen")},
        {QStringLiteral("Sppeichern"), QStringLiteral("Speichern")},
        {QStringLiteral("SindSiesicherdasSiedasProgrammbeendenwollen"),
         QStringLiteral("SindSiesicherdassSiedasProgrammbeendenwollen")},
        {QStringLiteral("SindSieSichsicherdassSiedieMessunglschenwollen"),
         QStringLiteral("SindSiesichsicherdassSiedieMessunglschenwollen")},
        {QStringLiteral("SindSieSichsicherdassSieALLEMessreihenausderDatenbanklschenwollen"),
         QStringLiteral("SindSiesichsicherdassSieALLEMessreihenausderDatenbanklschenwollen")},
        {QStringLiteral("GebenSiedasDatumeinabdemSieihreMessdateneinspeichernwollenzB"),
         QStringLiteral("GebenSiedasDatumeinabdemSieIhreMessdateneinspeichernwollenzB")},
        {QStringLiteral("Randomodereingabe"), QStringLiteral("ZufallsdatenodereigeneEingabe")},
        {QStringLiteral("NOHouse"), QStringLiteral("KeinStall")},
        {QStringLiteral("Gender"), QStringLiteral("Geschlechtndern")},
        {QStringLiteral("Warning"), QStringLiteral("Warnung")},
        {QStringLiteral("Error"), QStringLiteral("Fehler")},
        {QStringLiteral("Confirmation"), QStringLiteral("Besttigung")},
        {QStringLiteral("FehlerSerienummerwurdenichtbernommen"),
         QStringLiteral("FehlerSeriennummerwurdenichtbernommen")},
        {QStringLiteral("SerienummerwurdebernommenBittestartenSiedieWaageneu"),
         QStringLiteral("SeriennummerwurdebernommenBittestartenSiedieWaageneu")},
    };
    return keys;
}

int TranslatorFile::addShippedTexts(const QString& dataDir, const QString& programDir)
{
    const QString target = QDir(dataDir).filePath(FileName);
    const QString source = QDir(programDir).filePath(FileName);
    if (!QFileInfo(target).isFile() || !QFileInfo(source).isFile() ||
        QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return 0;
    // Read at every start, so the usual case costs two file headers.
    const int shipped = fileVersion(source);
    if (shipped <= 0 || fileVersion(target) == shipped) return 0;

    static QAtomicInt counter;
    const QString name = QStringLiteral("floka-translator-merge-%1").arg(counter.fetchAndAddRelaxed(1));
    int added = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(target);
        if (db.open()) {
            QSqlQuery q(db);
            const auto run = [&q](const QString& sql) {
                if (!q.exec(sql)) throw DbError(q.lastError().text());
            };
            bool attached = false;
            try {
                q.prepare(QStringLiteral("ATTACH DATABASE ? AS shipped"));
                q.addBindValue(source);
                if (!q.exec()) throw DbError(q.lastError().text());
                attached = true;
                run(QStringLiteral("BEGIN IMMEDIATE"));
                QStringList tables;
                QStringList created;
                run(QStringLiteral("SELECT s.name, s.sql, (SELECT count(*) FROM main.sqlite_master m "
                                   "WHERE m.type = 'table' AND m.name = s.name) FROM shipped.sqlite_master s "
                                   "WHERE s.type = 'table' ORDER BY s.name"));
                while (nextRow(q)) {
                    tables << q.value(0).toString();
                    if (q.value(2).toInt() == 0) created << q.value(1).toString();
                }
                // A language the file lacks comes whole, in the shipped table's form.
                for (const QString& ddl : std::as_const(created))
                    run(ddl);
                for (const QString& t : std::as_const(tables)) {
                    const QString quotedName = QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
                    added += moveRenamedKeys(q, quotedName);
                    run(QStringLiteral("INSERT INTO main.%1 (Bezeichnung, Original, Translation, Information) "
                                       "SELECT s.Bezeichnung, s.Original, s.Translation, s.Information FROM shipped.%1 s "
                                       "WHERE NOT EXISTS (SELECT 1 FROM main.%1 m WHERE m.Bezeichnung = s.Bezeichnung)")
                            .arg(quotedName));
                    added += q.numRowsAffected();
                }
                run(QStringLiteral("PRAGMA user_version = %1").arg(shipped));
                run(QStringLiteral("COMMIT"));
            } catch (const DbError&) {
                // A file that cannot take them (read-only, damaged, a table of its own form)
                // stays as it was; its missing texts show in German.
                q.exec(QStringLiteral("ROLLBACK"));
                added = 0;
            }
            q.finish();
            if (attached) q.exec(QStringLiteral("DETACH DATABASE shipped"));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return added;
}

// --- the language list ---

void LanguageList::setItems(const QStringList& items)
{
    m_items = items;
    m_current = -1;
    Q_EMIT itemsChanged();
    Q_EMIT currentIndexChanged(m_current);
}

void LanguageList::setCurrentIndex(int i)
{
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
    return m_languages ? m_languages->currentName() : QString();
}

TranslationEntry* Translator::find(const QString& key) const
{
    const auto it = m_index.constFind(foldKey(key));
    return it == m_index.constEnd() ? nullptr : m_entries.at(std::size_t(*it)).get();
}

TranslationEntry* Translator::append(const QString& key)
{
    m_entries.push_back(std::make_unique<TranslationEntry>(key));
    m_index.insert(foldKey(key), int(m_entries.size()) - 1);
    return m_entries.back().get();
}

QString Translator::translate(const QString& germanText, const QString& Information)
{
    if (germanText.trimmed().isEmpty()) return {};
    const QString key = translationKey(germanText);
    if (key.isEmpty())
        return {};
    if (const TranslationEntry* e = find(key)) return e->Translation.isEmpty() ? germanText : e->Translation;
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
        return p == path && now.st_dev == st.st_dev && now.st_ino == st.st_ino && now.st_size == st.st_size &&
               now.st_mtim.tv_sec == st.st_mtim.tv_sec && now.st_mtim.tv_nsec == st.st_mtim.tv_nsec &&
               now.st_ctim.tv_sec == st.st_ctim.tv_sec && now.st_ctim.tv_nsec == st.st_ctim.tv_nsec;
    }
};
SoundFile& soundFile()
{
    static SoundFile s;
    return s;
}

} // namespace

bool Translator::ensureFileUsable()
{
    const QString path = TranslatorFile::path();
    if (m_checkedPath == path || !QFileInfo(path).isFile()) return false;
    m_checkedPath = path;
    m_fileUnusable = false;
    struct stat now {};
    const bool stated = ::stat(QFile::encodeName(path).constData(), &now) == 0;
    if (stated && soundFile().same(path, now)) return false;
    const QString reason = TranslatorFile::damage(path);
    if (reason.isEmpty()) {
        if (stated) soundFile() = SoundFile{path, now};
        return false;
    }
    Damage d;
    d.path = path;
    d.reason = reason;
    d.keptAs = TranslatorFile::setAside(path);
    if (!d.keptAs.isEmpty())
        d.shipped =
            TranslatorFile::installShipped(QFileInfo(path).absolutePath(), TranslatorFile::shippedDir());
    // The copy just installed is read from now on; it is checked like any other file.
    if (d.shipped && !TranslatorFile::damage(path).isEmpty()) {
        QFile::remove(path);
        d.shipped = false;
    }
    // Without a usable file the texts stay German for the rest of the run.
    m_fileUnusable = !d.shipped;
    m_damage = d;
    return true;
}

template <typename F> void Translator::readingFile(F&& op)
{
    ensureFileUsable();
    if (m_fileUnusable) return;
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
            const QString key = translationKey(stored);
            if (key.isEmpty())
                continue;
            rows.append({key, {q.value(iOrig).toString(), q.value(iTrans).toString()}});
        }
        if (q.lastError().isValid()) throw DbError(q.lastError().text());
    }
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
            names.clear();
            if (!fileExists()) return;
            FileConnection c;
            QSqlQuery q(c.db());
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
    const int rows = int(texts.size());
    // A new search includes the first row when it stands there; otherwise it goes on after the
    // current row, so that repeating the search never finds the same row again.
    int i = (m_freshSearch && currentRow <= 1) ? 1 : currentRow + 1;
    m_freshSearch = false;
    const QString up = asciiUpper(needle);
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
    Settings().setValue(Keys::Lang, codeOfPosition(pos));
}

namespace {
QString& processLanguageCode()
{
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
