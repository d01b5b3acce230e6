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

// The translation file: where it lies, its check, the shipped copy and its texts.

using namespace TranslatorSql;

namespace {
QString g_shippedDir;
} // namespace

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
    if (!si.isFile() || si.canonicalFilePath() == ti.canonicalFilePath()) return false;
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
        q.prepare(
            QStringLiteral("UPDATE main.%1 SET Bezeichnung = :to, "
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
                    const QString quotedName = QLatin1Char('"') +
                                               QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                               QLatin1Char('"');
                    added += moveRenamedKeys(q, quotedName);
                    run(QStringLiteral(
                            "INSERT INTO main.%1 (Bezeichnung, Original, Translation, Information) "
                            "SELECT s.Bezeichnung, s.Original, s.Translation, s.Information FROM shipped.%1 "
                            "s "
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
