#pragma once

// What the tests of the cloud upload share: a world with its own cloud service, database and
// dialogs, a TLS service of their own, and ways to read what happened.

#include "cloudsim.h"
#include "core/app/settings.h"
#include "core/app/shell.h"
#include "core/db/appcontext.h"
#include "core/db/gender.h"
#include "core/exchange/cloudsettings.h"
#include "core/exchange/cloudupload.h"
#include "core/i18n/translator.h"
#include "exchange/awaittask.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

struct RecordingShell : Shell
{
    QStringList opened;
    bool openUrl(const QString& url) override
    {
        opened << url;
        return true;
    }
};

struct RecordingProgress : UploadProgress
{
    bool shown = false;
    int max = -1;
    int min = -1;
    int steps = 0;
    int ticks = 0;
    void showPanel() override { shown = true; }
    void hidePanel() override { shown = false; }
    void setMaximum(int m) override { max = m; }
    void setMinimum(int m) override { min = m; }
    int maximum() const override { return max; }
    void stepIt() override { ++steps; }
    void animate() override { ++ticks; }
};

// One test's world: a data folder pointing at a fresh cloud service, a database, dialogs.
struct World
{
    TempDataDir dir;
    CloudSim sim;
    FakeDialogs dialogs;
    RecordingShell shell;
    RecordingProgress progress;
    std::unique_ptr<AppContext> dm;

    explicit World(const QString& extraSettings = QString(), const QString& mode = QStringLiteral("1"))
    {
        if (!sim.start()) qFatal("cloudsim cannot listen");
        // The local service speaks plain http, which has to be allowed.
        dir.writeSettings(QStringLiteral("[Cloud]\nendpoint=") + sim.endpoint() + QStringLiteral("\nmode=") +
                          mode + QStringLiteral("\nurl=https://portal.example.net/farm\nallow_insecure=1\n") +
                          extraSettings);
        dm = std::make_unique<AppContext>(dialogs);
        Shell::setInstance(&shell);
    }
    ~World() { Shell::setInstance(nullptr); }

    // A test series with n weighings of 1000 + i grams; returns its _id.
    int addSeries(int n, int house = 7, const QString& sn = QStringLiteral("1234-5678"), int farm = 3)
    {
        const int id = dm->insert_testseries(17, house, QDateTime(QDate(2024, 3, 5), QTime(6, 30)), sn,
                                             1709620200, 1, farm);
        dm->beginTransaction();
        for (int i = 0; i < n; ++i)
            dm->insert_measure(id, 1000 + i, genderOfCode(i % 3 + 1), i + 1, 1,
                               QDateTime(QDate(2024, 3, 5), QTime(6, 30)).addSecs(i));
        dm->commit();
        return id;
    }
    bool sent(int id)
    {
        QSqlQuery q(dm->connection());
        q.exec(QStringLiteral("SELECT send FROM testseries WHERE _id = %1").arg(id));
        return q.next() && q.value(0).toInt() == 1;
    }
    void exec(const QString& sql)
    {
        QSqlQuery q(dm->connection());
        if (!q.exec(sql)) qFatal("test SQL failed");
    }
    // Every read of the weighings fails from the one with _id `firstBad` on, as a page damaged
    // under the running program does: the table goes behind a view whose weight turns into an
    // integer overflow there. The rows before it read as they are.
    void failWeighingReadsFrom(int firstBad)
    {
        exec(QStringLiteral("ALTER TABLE measurements RENAME TO measurements_kept"));
        exec(QStringLiteral("CREATE VIEW measurements AS SELECT _id, testseries_id, CASE WHEN _id >= %1 THEN "
                            "abs(-9223372036854775807 - 1) ELSE value END AS value, mt, timestamp, number, "
                            "gender1, gender FROM measurements_kept")
                 .arg(firstBad));
    }
    int firstWeighingOf(int id)
    {
        QSqlQuery q(dm->connection());
        if (!q.exec(QStringLiteral("SELECT min(_id) FROM measurements WHERE testseries_id = %1").arg(id)) ||
            !q.next())
            qFatal("test SQL failed");
        return q.value(0).toInt();
    }
    // Series the service holds for a house, with their weighing counts.
    QList<int> heldForHouse(int house) const
    {
        QList<int> r;
        for (const CloudSim::Series& s : sim.series())
            if (s.header.value(QStringLiteral("house_id")).toInt() == house) r << int(s.weighings.size());
        return r;
    }
    // Sizes of the weighing chunks the service received.
    QList<int> chunkSizes() const
    {
        QList<int> r;
        for (const auto& q : sim.requests(QStringLiteral("insert_measurements_array")))
            r << int(q.array().size());
        return r;
    }
};

// A self-signed certificate for 127.0.0.1, valid 2000 to 2999, and its key: test material only.
const char TestCert[] = "-----BEGIN CERTIFICATE-----\n"
                        "MIIBUDCB9qADAgECAhRlgoqGRjhRorrv4BnjPcnDH2invTAKBggqhkjOPQQDAjAU\n"
                        "MRIwEAYDVQQDDAkxMjcuMC4wLjEwIBcNMDAwMTAxMDAwMDAwWhgPMjk5OTEyMzEw\n"
                        "MDAwMDBaMBQxEjAQBgNVBAMMCTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49\n"
                        "AwEHA0IABDp0r3JbnPvnT+NIBTsTr6cmlCEQVUAHmPjB82xekzFa3pd6jr63vKO1\n"
                        "VLtjtVUka0MKOKHUE+5oa+mh0Z/rRZGjJDAiMA8GA1UdEwEB/wQFMAMBAf8wDwYD\n"
                        "VR0RBAgwBocEfwAAATAKBggqhkjOPQQDAgNJADBGAiEAp5C7SWMNeAn/w//Cu8H/\n"
                        "rqDS9vzOme2yWFmOi2Z/9j0CIQDUcSlWhNK4CpifTAkUZtt6QHYs5z/sBfvxchwc\n"
                        "kD9oBg==\n"
                        "-----END CERTIFICATE-----\n";
const char TestKey[] = "-----BEGIN PRIVATE KEY-----\n"
                       "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQggWaUqvCGaB+D/Td9\n"
                       "5NaM9WAd3it9y+rSnwfGoA2qXqKhRANCAAQ6dK9yW5z750/jSAU7E6+nJpQhEFVA\n"
                       "B5j4wfNsXpMxWt6Xeo6+t7yjtVS7Y7VVJGtDCjih1BPuaGvpodGf60WR\n"
                       "-----END PRIVATE KEY-----\n";

// A minimal HTTPS service on 127.0.0.1: it keeps what it was sent and answers {"success":true}.
struct TlsService
{
    QSslServer server;
    QByteArray received;
    // Answer as an HTTP/1.0 service: no length, the end of the answer is the end of the
    // connection, closed without the TLS goodbye as such services often do.
    bool unsized = false;

    TlsService()
    {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(QByteArray(TestCert)));
        conf.setPrivateKey(QSslKey(QByteArray(TestKey), QSsl::Ec));
        server.setSslConfiguration(conf);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [this] {
            auto* s = qobject_cast<QSslSocket*>(server.nextPendingConnection());
            if (!s) return;
            QObject::connect(s, &QSslSocket::readyRead, [this, s] {
                received += s->readAll();
                const qsizetype end = received.indexOf("\r\n\r\n");
                if (end < 0) return;
                qsizetype length = 0;
                for (const QByteArray& line : received.left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                if (received.size() < end + 4 + length) return;
                if (unsized) {
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n{\"success\":true}");
                    s->flush();
                    // The encrypted bytes are on their way; the socket goes without its goodbye.
                    QTimer::singleShot(50, s, [s] { s->abort(); });
                    return;
                }
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 16\r\n"
                         "Connection: close\r\n\r\n{\"success\":true}");
                s->disconnectFromHost();
            });
        });
    }
};

// Everything the event log of a data folder holds.
inline QString logText(const TempDataDir& dir)
{
    QString all;
    const QDir logs(dir.file(QStringLiteral("Protokoll")));
    for (const QString& f : logs.entryList(QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(f));
        if (file.open(QIODevice::ReadOnly)) all += QString::fromUtf8(file.readAll());
    }
    return all;
}

inline CloudSim::Behaviour answer(const QString& text)
{
    CloudSim::Behaviour b;
    if (!CloudSim::parseBehaviour(text, b)) qFatal("bad behaviour in test table");
    return b;
}

// The menu command, run to its end.
inline CloudUpload::Outcome runMenuCommand(CloudUpload& up)
{
    startAndWait(&up, &CloudUpload::finished, [&up] { up.start(); });
    return up.outcome();
}
