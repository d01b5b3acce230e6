#pragma once

#include "core/app/settings.h"
#include "core/exchange/cloudclient.h"
#include "core/exchange/jsondocument.h"

#include <QObject>
#include <QRandomGenerator>
#include <QVariant>

class Database;
class Dialogs;
class EventLog;
class Translator;

// The progress panel as the upload sees it. The main window embeds a widget that implements it;
// without one (floka-cli, tests) the upload simply runs.
class UploadProgress
{
public:
    virtual ~UploadProgress() = default;
    virtual void showPanel() = 0;
    virtual void hidePanel() = 0;
    virtual void setMaximum(int max) = 0;
    virtual void setMinimum(int min) = 0;
    virtual int maximum() const = 0;
    virtual void stepIt() = 0;  // one test series done
    virtual void animate() = 0; // keep the waiting animation going
};

// What the upload asks the person, one call per question: whoever answers (the window's boxes,
// floka-cli's options) decides by the question, never by its wording.
class UploadQuestions
{
public:
    enum class Destination { Cloud, Database, Cancel };
    virtual ~UploadQuestions() = default;
    // The first upload: the cloud service or the own database (asked while [Cloud] mode is 0).
    virtual Destination chooseDestination() = 0;
    // Upload the unsent series now?
    virtual bool uploadNow() = 0;
};

// The upload of unsent test series and their weighings to the cloud service, and the two
// administrator requests (register a device, reset a scale). Each is a task that goes on as the
// service answers; the menu command is also a job with a finished() signal.
class CloudUpload : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Cancelled, // the user said no (or the destination question was cancelled)
        OwnDatabase, // destination "own database": the caller pushes to the central server (CentralPush)
        UpToDate,  // nothing was unsent
        Uploaded,  // every series was sent whole
        Failed,    // a series was not sent whole, or an error stopped the run
    };
    Q_ENUM(Outcome)

    // The password the service expects with insert_testseries, whatever [Cloud] pw says.
    static inline const QString DefaultPassword = QString::fromLatin1(Keys::CloudPw.defaultValue);
    static constexpr int ChunkSize = 100;

    CloudUpload(Database& db, Translator& translator, EventLog& log, Dialogs& dialogs,
                UploadProgress* progress = nullptr, QObject* parent = nullptr);

    // The menu command: asks for the destination once, then (cloud) whether to upload, uploads,
    // reports, and opens the portal after the success message. Errors that stop the run are
    // shown here. For the own database it asks nothing more and answers OwnDatabase: the window
    // of the central server, or floka-cli, takes over. Ends with finished(); deleting the
    // upload before then drops the run where it waits.
    void start();
    bool isRunning() const { return m_run.isValid() && !m_run.isDone(); }
    // The outcome of the last menu command, once finished() came.
    Outcome outcome() const { return m_outcome; }
    // Who answers the menu command's questions; nullptr (the default): message boxes through
    // the Dialogs given. Not owned.
    void setQuestions(UploadQuestions* questions) { m_questions = questions; }
    // Uploads every unsent test series that has weighings; true when each was sent whole
    // (header and every chunk accepted). A series that is refused is logged with the reason and
    // the run goes on. Series without weighings are not posted (withoutWeighings() names them).
    // Throws FlokaError (no answer, an unreadable answer, a database error, also one met part-way
    // through a series' weighings, an address that is refused).
    Task<bool> sendUnsentSeries();
    struct Weighing
    {
        double value = 0;
        QDateTime timestamp;
        int mt = 0;
        int gender = 0;
    };
    enum class SeriesSent { Sent, Refused };
    // Uploads one series' weighings in chunks under the service's id `lastId`, stops at the first
    // chunk that is not taken, and marks the series sent when every chunk was. `name` names the
    // series in the run's remarks.
    Task<SeriesSent> sendSeriesWeighings(int testseriesId, int lastId, QList<Weighing> weighings,
                                         QString name);
    bool noData() const { return m_noData; }
    // Of the last run: what the service may hold of series it did not take whole (one text per
    // series), and the series left out for having no weighings ("number (serial number)").
    QStringList partialSeries() const { return m_partial; }
    QStringList withoutWeighings() const { return m_withoutWeighings; }
    // Of the last run: series sent whole, and series that were not (refused or unusable).
    int sentSeries() const { return m_sent; }
    int notSentSeries() const { return m_notSent; }

    QString serviceUrl(int mode) const; // 0: the service address shown to administrators, 1: the portal
    QString weighingPassword() const;
    QString endpoint() const;

    // Administrator requests. Both end with the text to show, or a null QString when the post
    // itself failed (its error has then been shown).
    Task<QString> registerDevice(QString serial, QString password);
    Task<QString> resetScale(QString serial);

    CloudClient& client() { return m_client; }

    // --- payloads, exactly as the service receives them ---
    // farms/houses: the column values; empty counts as 0, any other value that is not an
    // integer raises FlokaError.
    JsonDocument testseriesPayload(const QString& devSn, const QVariant& farms, const QVariant& houses,
                                   const QDateTime& date, qint64 testseriesId) const;
    static JsonDocument weighingPayload(int lastId, double value, const QDateTime& timestamp, int mt,
                                        int gender);
    static JsonDocument devicePayload(const QString& serial, const QString& password);
    static JsonDocument resetPayload(const QString& serial);

    // --- the device window's helpers ---
    static QString newestDeviceSn(Database& db);
    // The proposed password: length characters, each drawn evenly from 60 letters and digits
    // (no o or O). An empty length field is first set to "8".
    static QString generatePassword(QString& lengthField, QRandomGenerator& rng);
    static const QString PasswordAlphabet;

Q_SIGNALS:
    void finished(CloudUpload::Outcome outcome);

private:
    Task<Outcome> runMenuCommand();
    UploadQuestions::Destination askDestination();
    bool askUploadNow();
    int toInt(const QVariant& v) const;
    // Stops the run with a failed post's error (PostFailed); else the answer.
    JsonDocument parseReply(const CloudClient::Reply& r);
    // The error for an answer whose keys cannot be read; the raw answer goes to the log.
    FlokaError unreadableAnswer(const QString& procedure, const QByteArray& body, const QString& why);
    // A message of the run's end with the remarks on partial and empty series below it.
    QString withRemarks(const QString& text) const;
    static QString seriesName(const QString& devSn, qint64 number);
    // Throws DbError, also when a step fails part-way.
    QList<Weighing> readWeighings(int testseriesId);
    // Refuses the run (FlokaError) when the file cannot take the marks of sent series: a series
    // posted but not marked would go again at every run.
    void checkMarksCanBeWritten(int anyId);
    // Of the listed series, those with weighings that are still unsent.
    int unsentWithWeighings(const QList<int>& ids);
    // True when the service took the chunk (success and Result 1).
    Task<bool> postChunk(const JsonList& chunk, int testseriesId, int number, int of);
    void log(const QString& text);
    QString tr(const QString& german) const;

    Database& m_db;
    Translator& m_translator;
    EventLog& m_log;
    Dialogs& m_dialogs;
    UploadProgress* m_progress;
    UploadQuestions* m_questions = nullptr;
    Settings m_settings;
    CloudClient m_client;
    bool m_noData = false;
    int m_sent = 0;
    int m_notSent = 0;
    QStringList m_partial;
    QStringList m_withoutWeighings;
    Task<Outcome> m_run;
    Outcome m_outcome = Outcome::Cancelled;
};
