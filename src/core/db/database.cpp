#include "core/db/database.h"

#include "core/app/clock.h"
#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/intactstamp.h"
#include "core/db/queryrows.h"
#include "core/db/schema.h"
#include "core/db/seriescolumns.h"
#include "core/db/sqldate.h"
#include "core/db/sqllines.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

sqlite3* sqliteHandle(const QSqlDriver* driver)
{
    const QVariant h = driver ? driver->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

} // namespace

void execOrThrow(QSqlQuery& q)
{
    if (q.exec()) return;
    // A damaged page met here makes the next opening read the whole file and say so.
    if (sqlite3* db = sqliteHandle(q.driver()))
        IntactStamp::noteResult(db, q.lastError().nativeErrorCode().toInt());
    throw DbError(q.lastError().text());
}

Database::Database(Dialogs& dialogs, const ReadOnlyView& view, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_connectionName(view.connectionName)
{
    openView();
}

Database::Database(Dialogs& dialogs, QObject* parent) : QObject(parent), m_dialogs(dialogs)
{
    open();
    m_newScale = false;
}

Database::Database(Dialogs& dialogs, DeferOpening, QObject* parent) : QObject(parent), m_dialogs(dialogs) {}

void Database::openConfigured(std::function<void()> beforeMessages)
{
    m_beforeMessages = std::move(beforeMessages);
    open();
    m_newScale = false;
}

Database::~Database()
{
    m_insertMeasure.reset();
    // The stamp vouches for the file only when every change since its check was this
    // connection's own: damage written from outside while it was open is not blessed.
    const bool onlyOwnWrites = m_intactWatch && m_intactWatch->onlyOwnWrites();
    m_intactWatch.reset();
    m_con.close();
    m_con = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    // Closed, the log is folded into the file: the file as it is now is what this program left,
    // from a state found intact. A log still in use by another program keeps the stamp off.
    if (m_intactSince.isValid() && onlyOwnWrites && !IntactStamp::damageSeen(m_path))
        IntactStamp(m_path).write(m_intactSince);
    else if (m_intactSince.isValid())
        IntactStamp(m_path).forget();
}

namespace {

// True when the file exists and it, or its folder, cannot be written: a copied backup on a
// read-only medium, a mounted share. SQLite could not even read such a file in WAL mode, since
// it needs its shared-memory file beside it.
bool onReadOnlyPlace(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.isFile()) return false;
    return ::access(QFile::encodeName(path).constData(), W_OK) != 0 ||
           ::access(QFile::encodeName(fi.absolutePath()).constData(), W_OK) != 0;
}

// Makes a new database with the current schema under a name of its own beside `path` and puts it
// in place in one step. No other program ever sees the file half made, so a file without tables
// is never one of ours in the making (see Database::EmptyFile); of two programs starting at once on a
// new folder, the second opens the first one's file. Throws DbError when it cannot.
void createDatabaseFile(const QString& path)
{
    const QString part = QStringLiteral("%1.new-%2").arg(path, QUuid::createUuid().toString(QUuid::Id128));
    const QString connection = QStringLiteral("floka-create-") + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(part);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            try {
                Schema::create(db);
            } catch (const DbError& e) {
                error = e.text();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (error.isEmpty()) {
        // A link never replaces: where another program was quicker, its file stays and is used.
        const QByteArray from = QFile::encodeName(part);
        const QByteArray to = QFile::encodeName(path);
        if (::link(from.constData(), to.constData()) != 0) {
            const int linkError = errno;
            if (linkError != EEXIST && !QFile::rename(part, path) && !QFileInfo::exists(path))
                error = QString::fromLocal8Bit(std::strerror(linkError));
        }
    }
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-journal"));
    if (!error.isEmpty()) throw DbError(error);
}

// What PRAGMA quick_check finds wrong with the file; empty when it is intact.
QStringList damageOf(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA quick_check"))) return {q.lastError().text()};
    QStringList found;
    while (q.next())
        found << q.value(0).toString();
    if (found == QStringList{QStringLiteral("ok")}) return {};
    return found.isEmpty() ? QStringList{q.lastError().text()} : found;
}

Database::EmptyFile g_emptyFile = Database::EmptyFile::Ask;

} // namespace

void Database::setEmptyFileHandling(EmptyFile handling)
{
    g_emptyFile = handling;
}

QString Database::configuredPath() const
{
    const QString path = Settings().value(Keys::DbPath);
    if (path.isEmpty()) return DataDir::file(QStringLiteral("floka.db"));
    if (QFileInfo(path).isRelative()) return DataDir::file(path);
    return path;
}

void Database::openView()
{
    m_path = configuredPath();
    m_readOnly = true;
    m_con = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_con.setDatabaseName(m_path);
    // A reader in WAL mode never waits for the window's or a readout's writes, nor they for it.
    m_con.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!QFileInfo(m_path).isFile()) {
        m_openError = QStringLiteral("%1 does not exist").arg(QDir::toNativeSeparators(m_path));
        return;
    }
    if (onReadOnlyPlace(m_path)) {
        // A backup on a read-only medium is read as the window reads it: SQLite cannot make the
        // shared memory of the write-ahead log there.
        try {
            openReadOnly(m_path);
        } catch (const DbError& e) {
            m_openError = e.text();
        }
        return;
    }
    if (!m_con.open()) {
        m_openError = m_con.lastError().text();
        return;
    }
    QSqlQuery q(m_con);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next()) {
        m_openError = q.lastError().text();
        q.finish();
        m_con.close();
    }
}

void Database::open()
{
    const QString path = configuredPath();
    m_path = path;

    m_con = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_con.setDatabaseName(path);
    // A scheduled floka-cli run and the open window share the file: a writer waits for the
    // other instead of failing at once with "database is locked".
    m_con.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    QStringList damage;
    bool readOnlyPlace = false;
    try {
        if (QFileInfo(path).isDir())
            throw DbError(QStringLiteral("unable to open database file: %1 is a folder")
                              .arg(QDir::toNativeSeparators(path)));
        readOnlyPlace = onReadOnlyPlace(path);
        if (!readOnlyPlace && !QFileInfo::exists(path)) createDatabaseFile(path);
        if (readOnlyPlace) {
            openReadOnly(path);
        } else if (!m_con.open()) {
            throw DbError(m_con.lastError().text());
        }
        // SQLite opens lazily: a file that is not a database fails only at the first statement.
        const int version = Schema::storedVersion(m_con);
        // A file with damaged pages is neither read nor written: what it returns is not to be
        // trusted, and a write could spread the damage. Reading every page takes seconds on a
        // large file, so a file this program left intact and nobody changed since is not read
        // through again (until its stamp is too old).
        const IntactStamp stamp(path);
        const QDateTime now = Clock::instance().now();
        if (stamp.vouchesFor(now)) {
            m_intactSince = stamp.checkedAt();
        } else {
            m_fullCheckRan = true;
            damage = damageOf(m_con);
            if (!damage.isEmpty()) throw DbError(damage.mid(0, 5).join(QLatin1Char('\n')));
            m_intactSince = now;
        }
        if (Schema::isEmpty(m_con) && !mayFillEmptyFile(path, readOnlyPlace)) {
            m_con.close();
            m_intactSince = QDateTime();
            return;
        }
        if (readOnlyPlace) {
            m_readOnly = true;
            m_readOnlyPlace = true;
            loadLanguageForMessages();
            m_dialogs.inform(
                m_dialogs
                    .tr(QStringLiteral("Die Datenbank %1 liegt an einem Ort, an dem nicht geschrieben werden "
                                       "kann. Sie wird nur zum Lesen geöffnet; Änderungen werden nicht "
                                       "gespeichert."))
                    .arg(QDir::toNativeSeparators(path)),
                Dialogs::WarningMessage);
        } else if (version > Schema::CurrentVersion) {
            // Written by a newer program: its tables may mean more than this one knows, so it is
            // only read. The file itself is never changed, not even its version.
            m_con.close();
            m_con.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!m_con.open()) throw DbError(m_con.lastError().text());
            m_readOnly = true;
            loadLanguageForMessages();
            m_dialogs.inform(
                m_dialogs
                    .tr(QStringLiteral("Die Datenbank %1 wurde von einer neueren Programmversion angelegt "
                                       "(Version %2). Sie wird nur zum Lesen geöffnet; Änderungen werden "
                                       "nicht gespeichert."))
                    .arg(QDir::toNativeSeparators(path))
                    .arg(version),
                Dialogs::WarningMessage);
        } else if (Schema::isEmpty(m_con)) {
            Schema::create(m_con);
        } else {
            try {
                Schema::upgrade(m_con);
            } catch (const DbError& e) {
                // A file that cannot be written (its folder or a copy on a read-only medium) is
                // still read; what needs the newer columns says so when it runs.
                m_upgradeError = e.text();
            }
        }
        if (!m_readOnly) {
            Schema::exec(m_con, QStringLiteral("PRAGMA foreign_keys = false"));
            enableWal();
        }
        m_intactWatch = std::make_unique<IntactWatch>(path);
        m_intactWatch->start(m_readOnly ? nullptr : sqliteHandle(m_con.driver()));
    } catch (const FlokaError& e) {
        m_intactWatch.reset();
        m_con.close();
        m_intactSince = QDateTime();
        m_openError = e.text();
        m_damaged = !damage.isEmpty();
        // One message that names the file; the windows show an empty state from here on.
        loadLanguageForMessages();
        const QString head =
            m_damaged
                ? m_dialogs.tr(QStringLiteral("Die Datenbank %1 ist beschädigt und wird weder gelesen noch "
                                              "beschrieben. Bitte stellen Sie eine Sicherung wieder her."))
                : m_dialogs.tr(QStringLiteral("Die Datenbank %1 konnte nicht geöffnet werden:"));
        m_dialogs.showError(head.arg(QDir::toNativeSeparators(path)) + QLatin1Char('\n') + e.text());
    }
}

bool Database::mayFillEmptyFile(const QString& path, bool readOnlyPlace)
{
    loadLanguageForMessages();
    const QString file = QDir::toNativeSeparators(path);
    if (g_emptyFile == EmptyFile::Ask && !readOnlyPlace) {
        const int answer = m_dialogs.askDestructiveYN(
            m_dialogs
                .tr(QStringLiteral(
                    "Die Datenbankdatei %1 ist leer: sie enthält keine Tabellen. Soll darin eine "
                    "neue Datenbank angelegt werden? Wenn Sie eine Sicherung zurückspielen "
                    "wollen, antworten Sie mit Nein."))
                .arg(file));
        if (answer == Dialogs::AnsweredYes) return true;
    }
    m_openError =
        m_dialogs
            .tr(QStringLiteral("Die Datenbankdatei %1 ist leer: sie enthält keine Tabellen. Es wird "
                               "keine neue Datenbank darin angelegt. Spielen Sie eine Sicherung "
                               "zurück oder löschen Sie die Datei, damit eine neue Datenbank angelegt "
                               "wird."))
            .arg(file);
    // Asked and answered No, the person knows; otherwise this is the one message.
    if (g_emptyFile == EmptyFile::Refuse || readOnlyPlace) m_dialogs.showError(m_openError);
    return false;
}

QString Database::whyNothingCanBeStored()
{
    const QString file = QDir::toNativeSeparators(m_path);
    if (!isOpen())
        return m_openError.isEmpty()
                   ? m_dialogs.tr(QStringLiteral("Die Datenbank %1 ist nicht geöffnet.")).arg(file)
                   : m_openError;
    if (m_readOnly)
        return m_dialogs
            .tr(QStringLiteral(
                "Die Datenbank %1 ist nur zum Lesen geöffnet; es kann nichts darin gespeichert "
                "werden."))
            .arg(file);
    const QByteArray folder = QFile::encodeName(DataDir::path());
    if (::access(folder.constData(), W_OK) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        return m_dialogs.tr(QStringLiteral("In den Datenordner %1 kann nicht geschrieben werden: %2"))
            .arg(QDir::toNativeSeparators(DataDir::path()), why);
    }
    // The file itself is asked: SQLite opens a file it may not write for reading without a word,
    // and says so only at the first write.
    QSqlQuery q(m_con);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return m_dialogs.tr(QStringLiteral("In die Datenbank %1 kann nicht geschrieben werden: %2"))
            .arg(file, q.lastError().text());
    q.exec(QStringLiteral("ROLLBACK"));
    return {};
}

void Database::openReadOnly(const QString& path)
{
    // First as an ordinary reader, which sees a write-ahead log left beside the file; where even
    // that cannot be (no shared-memory file can be made there), as a file nobody changes.
    m_con.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (m_con.open()) {
        QSqlQuery q(m_con);
        if (q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next()) return;
        q.finish();
        m_con.close();
    }
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("immutable=1"));
    m_con.setDatabaseName(url.toString(QUrl::FullyEncoded));
    m_con.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    if (!m_con.open()) throw DbError(m_con.lastError().text());
}

void Database::loadLanguageForMessages()
{
    if (m_beforeMessages) m_beforeMessages();
}

void Database::enableWal()
{
    // In WAL mode readers never block the writer and the writer never blocks readers, so a
    // window browsing the list does not stop a readout storing beside it. A file that cannot
    // switch (read-only, a file system without shared memory) keeps its journal and still works.
    QSqlQuery q(m_con);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !q.next()) {
        m_journalMode = QStringLiteral("unknown");
        return;
    }
    m_journalMode = q.value(0).toString().toLower();
}

void Database::beginTransaction()
{
    if (!m_con.transaction()) throw DbError(m_con.lastError().text());
}

void Database::commit()
{
    if (!m_con.commit()) throw DbError(m_con.lastError().text());
}

void Database::rollback()
{
    m_con.rollback();
}

QDateTime Database::get_datum(const QString& sn)
{
    QSqlQuery q(m_con);
    q.prepare(SqlText::lines({"SELECT t.testseries_id ,t.date, t.dev_sn, t.timezone from testseries t",
                              "where dev_sn = :sn", "ORDER by t.testseries_id", "DESC LIMIT 1"}));
    q.bindValue(QStringLiteral(":sn"), sn);
    execOrThrow(q);
    QDateTime result;
    const bool found = QueryRows::next(q);
    if (!found || q.value(QStringLiteral("dev_sn")).toString() != sn) {
        m_newScale = true;
        result = Clock::instance().now().addDays(-80000);
    } else {
        m_newScale = false;
        result = QDateTime(QDate(1899, 12, 30), QTime(0, 0)); // the zero date: before any real series
    }
    if (found) {
        const QDateTime d = SqlDate::fromVariant(q.value(QStringLiteral("date")));
        if (d.isValid() && d > QDateTime(QDate(1899, 12, 30), QTime(0, 0))) result = d;
    }
    return result;
}

qint64 Database::get_UNIXT(const QString& sn)
{
    QSqlQuery q(m_con);
    q.prepare(SqlText::lines({"SELECT t.testseries_id ,t.date, t.dev_sn, t.timezone, t.UTC from testseries t",
                              "where dev_sn = :sn", "ORDER by t.testseries_id", "DESC LIMIT 1"}));
    q.bindValue(QStringLiteral(":sn"), sn);
    execOrThrow(q);
    if (!QueryRows::next(q)) {
        m_newScale = true;
        return 1;
    }
    m_newScale = false;
    const qint64 utc = q.value(QStringLiteral("UTC")).toLongLong();
    return utc > 0 ? utc : 0;
}

bool Database::TestseriesExists(qint64 id, const QString& sn)
{
    QSqlQuery q(m_con);
    q.prepare(
        SqlText::lines({"SELECT count(*) as cnt from testseries", "WHERE testseries_id=:id and dev_sn=:sn"}));
    q.bindValue(QStringLiteral(":id"), id);
    q.bindValue(QStringLiteral(":sn"), sn);
    execOrThrow(q);
    return QueryRows::next(q) && q.value(QStringLiteral("cnt")).toInt() > 0;
}

int Database::insert_testseries(qint64 testseries_id, int houses_id, const QDateTime& date,
                                const QString& dev_sn, qint64 utc, int timezone, int farm_nr)
{
    QSqlQuery q(m_con);
    q.prepare(SqlText::lines(
        {"INSERT INTO testseries (testseries_id, houses_id, date, dev_sn, utc, timezone, farms_id) VALUES ",
         "(:testseries_id, :houses_id, :date, :dev_sn, :utc, :timezone, :farms_id)"}));
    q.bindValue(QStringLiteral(":testseries_id"), testseries_id);
    q.bindValue(QStringLiteral(":houses_id"), houses_id);
    q.bindValue(QStringLiteral(":date"), SqlDate::toText(date));
    q.bindValue(QStringLiteral(":dev_sn"), dev_sn);
    q.bindValue(QStringLiteral(":utc"), utc);
    q.bindValue(QStringLiteral(":timezone"), int(qint8(timezone)));
    q.bindValue(QStringLiteral(":farms_id"), farm_nr);
    if (!q.exec()) {
        m_dialogs.showMessage(q.lastError().text());
        return 0;
    }
    q.finish();
    if (!q.exec(QStringLiteral("select last_insert_rowid() from testseries limit 1")) || !q.next()) {
        m_dialogs.showMessage(q.lastError().text());
        return 0;
    }
    return q.value(0).toInt();
}

bool Database::insert_measure(int id_, int value, Gender gender, int number, int mt,
                              const QDateTime& timestamp)
{
    // Prepared once and bound again for every row: a readout stores thousands per series.
    if (!m_insertMeasure) {
        try {
            m_insertMeasure = std::make_unique<RowWrite>(
                m_con,
                SqlText::lines(
                    {"INSERT INTO measurements (testseries_id, value, timestamp, number,mt, gender1) VALUES ",
                     "(?, ?, ?, ?, ?, ?)"}));
        } catch (const DbError& e) {
            m_dialogs.showMessage(e.text());
            return false;
        }
    }
    RowWrite& q = *m_insertMeasure;
    q.bind(0, id_);
    q.bind(1, value);
    q.bind(2, SqlDate::toText(timestamp));
    q.bind(3, number);
    q.bind(4, mt);
    q.bind(5, code(gender));
    const bool ok = q.exec();
    if (!ok) m_dialogs.showMessage(q.error());
    return ok;
}

void Database::SendCheck(int lastid)
{
    QSqlQuery q(m_con);
    q.prepare(SqlText::lines({"UPDATE testseries", "SET send = 1", "WHERE _id = :t"}));
    q.bindValue(QStringLiteral(":t"), lastid);
    execOrThrow(q);
}

void Database::UpdateCheckOut(int _id, const QDate& CheckOutDate)
{
    QSqlQuery q(m_con);
    q.prepare(SqlText::lines({"UPDATE flocks", "SET check_out = :k", "WHERE _id = :t"}));
    q.bindValue(QStringLiteral(":k"), SqlDate::toText(CheckOutDate));
    q.bindValue(QStringLiteral(":t"), _id);
    execOrThrow(q);
}

std::optional<bool> Database::hasSeries()
{
    QSqlQuery q(m_con);
    if (!m_con.isOpen() || !q.exec(QStringLiteral("SELECT EXISTS(SELECT 1 FROM testseries)")) || !q.next())
        return std::nullopt;
    return q.value(0).toBool();
}

bool Database::seriesExists(int id)
{
    QSqlQuery q(m_con);
    q.prepare(QStringLiteral("SELECT 1 FROM testseries WHERE _id = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    execOrThrow(q);
    return QueryRows::next(q);
}

std::optional<Database::Counts> Database::counts(QString* error)
{
    QSqlQuery q(m_con);
    if (!q.exec(QStringLiteral(
            "SELECT (SELECT count(*) FROM testseries), (SELECT count(*) FROM measurements)")) ||
        !q.next()) {
        if (error) *error = q.lastError().text();
        return std::nullopt;
    }
    return Counts{q.value(0).toLongLong(), q.value(1).toLongLong()};
}

int Database::databaseVersion()
{
    return Schema::storedVersion(m_con);
}

int Database::unsentSeriesWithWeighings()
{
    QSqlQuery q(m_con);
    q.prepare(QStringLiteral("SELECT count(*) FROM testseries t WHERE t.send = 0 AND EXISTS "
                             "(SELECT 1 FROM measurements m WHERE m.testseries_id = t._id)"));
    execOrThrow(q);
    return QueryRows::next(q) ? q.value(0).toInt() : 0;
}

QString Database::sqliteVersion()
{
    const QString name =
        QStringLiteral("floka-version-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select sqlite_version()")) && q.next()) v = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return v;
}

QStringList Database::filterValues(FilterColumn column)
{
    const char* sql =
        column == FilterColumn::SerialNumber ? "SELECT dev_sn from testseries\nORDER BY dev_sn asc"
        : column == FilterColumn::House      ? "SELECT houses_id from testseries\nORDER BY houses_id asc"
                                             : "SELECT farms_id  from testseries\nORDER BY farms_id asc";
    QSqlQuery q(m_con);
    q.setForwardOnly(true);
    if (!q.exec(QString::fromLatin1(sql))) throw DbError(q.lastError().text());
    // Sorted rows: a value is added when it differs from the last one; empty values never.
    QStringList r;
    while (QueryRows::next(q)) {
        const QString v = q.value(0).isNull() ? QString() : q.value(0).toString();
        if (!v.isEmpty() && (r.isEmpty() || r.last() != v)) r << v;
    }
    return r;
}
