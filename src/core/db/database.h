#pragma once

#include "core/db/gender.h"
#include "core/db/intactstamp.h"
#include "core/db/rowscan.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <memory>
#include <optional>

class Dialogs;

// The measurement database: the connection, its opening and checks, transactions and the
// lookups and inserts of a readout. Operations throw DbError when a statement fails, except the
// inserts, which show the error and report failure by their result.
class Database : public QObject
{
    Q_OBJECT
public:
    static inline const QString ConnectionName = QStringLiteral("floka");

    // Opens the database named by [DB] path (empty: floka.db in the data folder). A missing file
    // is created with the current schema. A failure is shown through dialogs.showError and the
    // module stays usable with the connection closed.
    explicit Database(Dialogs& dialogs, QObject* parent = nullptr);
    // What opening does with a database file that is there but holds no table (a copy that never
    // finished, a backup that was not restored): a file that is there was meant to hold data, so
    // it is never silently made a new database. The window asks; floka-cli, with nobody to
    // answer, refuses. For the whole process, set once at start-up.
    enum class EmptyFile { Ask, Refuse };
    static void setEmptyFileHandling(EmptyFile handling);
    // A second reader of the same file beside the window (the pages for the phone): its own
    // connection under `connectionName`, opened for reading only. It never creates, upgrades or
    // writes the file; a file that does not exist yet stays closed.
    struct ReadOnlyView
    {
        QString connectionName;
    };
    Database(Dialogs& dialogs, const ReadOnlyView& view, QObject* parent = nullptr);
    ~Database() override;

    // The file the connection was opened on (also when opening failed).
    QString databasePath() const { return m_path; }
    bool isOpen() const { return m_con.isOpen(); }
    QString openError() const { return m_openError; }
    // Why the file could not be brought up to the current version at opening (empty: it was,
    // or it needed nothing).
    QString upgradeError() const { return m_upgradeError; }
    // True when the file was made by a newer version of the program, or lies where nothing can
    // be written (a read-only medium): it is open for reading only, and nothing is written to it.
    bool isReadOnly() const { return m_readOnly; }
    // True when it is read-only because nothing can be written where it lies.
    bool isOnReadOnlyPlace() const { return m_readOnlyPlace; }
    // Why a job that stores (a readout) cannot run: the file is open for reading only or cannot
    // take a write, or the data folder, which takes the event log, cannot be written. Empty when
    // it can. Asked before the job starts, so that nothing is fetched that cannot be kept.
    QString whyNothingCanBeStored();
    // True when the file failed its check at opening (damaged pages): it was not opened.
    bool isDamaged() const { return m_damaged; }
    // True when opening read every page of the file; false when the stamp beside it vouched
    // for the file as this program left it.
    bool fullCheckRan() const { return m_fullCheckRan; }
    // "wal" once the file runs with a write-ahead log; another mode when it could not switch.
    QString journalMode() const { return m_journalMode; }
    // How long a statement waits for another program's write before it fails.
    static constexpr int BusyTimeoutMs = 15000;

    // --- lookups of the readout ---
    QDateTime get_datum(const QString& sn);
    qint64 get_UNIXT(const QString& sn);
    bool TestseriesExists(qint64 id, const QString& sn);

    // --- inserts: show the error and return 0 (false) on failure ---
    int insert_testseries(qint64 testseries_id, int houses_id, const QDateTime& date, const QString& dev_sn,
                          qint64 utc, int timezone, int farm_nr);
    bool insert_measure(int id_, int value, Gender gender, int number, int mt, const QDateTime& timestamp);

    // --- updates ---
    void SendCheck(int lastid);
    void UpdateCheckOut(int _id, const QDate& CheckOutDate);

    // Whether the file holds any series at all; nullopt when it cannot be read.
    std::optional<bool> hasSeries();
    // Whether a series with this _id is stored.
    bool seriesExists(int id);
    struct Counts
    {
        qint64 series = 0;
        qint64 weighings = 0;
    };
    // How many series and weighings the file holds; nullopt with the driver's text in *error
    // when they could not be read.
    std::optional<Counts> counts(QString* error);
    // The schema version the file carries.
    int databaseVersion();
    // Unsent series that hold weighings (a series without weighings is never sent).
    int unsentSeriesWithWeighings();
    // The SQLite library's version as the database driver reports it.
    static QString sqliteVersion();

    // The distinct non-empty values of a column of testseries, ascending, for the filter boxes.
    enum class FilterColumn { SerialNumber, House, Farm };
    QStringList filterValues(FilterColumn column);

    // Transactions on the connection, for operations that must store all or nothing.
    void beginTransaction();
    void commit();
    void rollback();

    // The connection, for the data classes of the areas (core/<area>) that keep their own
    // queries. Windows and commands never use it: they ask those classes or this module.
    QSqlDatabase& connection() { return m_con; }

    // True when the last lookup of a scale's newest series found none stored (a scale read for
    // the first time); a readout that stored its series clears it.
    bool isNewScale() const { return m_newScale; }
    void forgetNewScale() { m_newScale = false; }

protected:
    // For a holder that must set up what messages need before the file is opened.
    struct DeferOpening
    {
    };
    Database(Dialogs& dialogs, DeferOpening, QObject* parent);
    // Opens the configured file; `beforeMessages` runs before the first message is shown.
    void openConfigured(std::function<void()> beforeMessages);

private:
    void open();
    void openView();
    QString configuredPath() const;
    void openReadOnly(const QString& path);
    // Whether an existing file without tables may become a new database (see EmptyFile).
    bool mayFillEmptyFile(const QString& path, bool readOnlyPlace);
    void loadLanguageForMessages();
    void enableWal();

    Dialogs& m_dialogs;
    std::function<void()> m_beforeMessages;
    QString m_connectionName = ConnectionName;
    QSqlDatabase m_con;
    bool m_newScale = false;
    std::unique_ptr<RowWrite> m_insertMeasure;
    QString m_path;
    QString m_openError;
    QString m_upgradeError;
    bool m_readOnly = false;
    bool m_damaged = false;
    bool m_readOnlyPlace = false;
    bool m_fullCheckRan = false;
    // When the pages were last read through and found intact; invalid when not opened.
    QDateTime m_intactSince;
    // Whether the file is still what was checked (plus this program's writes) when it closes.
    std::unique_ptr<IntactWatch> m_intactWatch;
    QString m_journalMode;
};

// Runs a prepared statement, throwing DbError with the driver's text on failure.
void execOrThrow(QSqlQuery& q);
