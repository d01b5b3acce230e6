// Shared by the readout tests: a real database file in a temporary data folder, the simulated
// scale on a pty, scripted answers, and what ended up stored.
#pragma once

#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"
#include "core/scale/telegram.h"
#include "fakedialogs.h"
#include "scalesim.h"
#include "testenv.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

const QString kSn = QStringLiteral("2315001");
const qint64 kDay = 86400;
// The scale answers "o" with 99; the program numbers its series from 100 on.
const int kOffset = 100;

// Three series of the scale: 40, 100 and 40 weighings, 10, 5 and 2 days ago, with markers.
inline ScaleScenario threeSeries(const QString& version = QStringLiteral("V1.8.2"))
{
    ScaleScenario sc;
    sc.serial = kSn;
    sc.version = version;
    sc.timezone = 1;
    sc.offset = kOffset - 1;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const int sizes[] = {40, 100, 40};
    const int ago[] = {10, 5, 2};
    for (int i = 0; i < 3; ++i) {
        SimSeries s;
        s.id = quint16(i + 1);
        s.ut = (now / kDay - ago[i]) * kDay + 6 * 3600;
        s.tz = 1;
        s.stall = 120034 + quint32(i);
        ScaleScenario::generate(s, sizes[i], 20);
        // Two birds at once now and then.
        s.weighings[3].m = 2;
        s.weighings[3].grams = 4100;
        sc.series << s;
    }
    return sc;
}

struct StoredSeries
{
    int id = 0;
    qint64 testseriesId = 0;
    int farm = 0;
    int house = 0;
    QString date;
    qint64 utc = 0;
    int tz = 0;
    int weighings = 0;
};

// How the simulated scale is reached: a pty registered as a COM port, or a network serial
// server on a TCP port of the loopback interface.
enum class Transport { Pty, Tcp };

// Adds each row of a table once per transport: "name over pty", "name over tcp".
inline const QList<QPair<Transport, const char*>>& transports()
{
    static const QList<QPair<Transport, const char*>> all{{Transport::Pty, "pty"}, {Transport::Tcp, "tcp"}};
    return all;
}

class ReadoutFixture : public QObject
{
protected:
    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<HookDialogs> m_dialogs;
    std::unique_ptr<AppContext> m_dm;
    std::unique_ptr<ScaleSimulator> m_sim;
    Transport m_transport = Transport::Pty;
    quint16 m_tcpPort = 0; // kept, so that a scale started again is where it was

    // The scale on COM<com> (pty), or on the TCP port configured as the scale's port.
    void startScale(const ScaleScenario& sc, int com = 7)
    {
        m_sim = std::make_unique<ScaleSimulator>(sc);
        QString error;
        if (m_transport == Transport::Tcp) {
            QVERIFY2(m_sim->startTcp(m_tcpPort, &error), qPrintable(error));
            m_tcpPort = m_sim->tcpPort();
            Settings().setValue(Keys::Comport, scaleAddress());
            return;
        }
        QVERIFY2(m_sim->start(m_dir->path(), com, &error), qPrintable(error));
    }
    QString scaleAddress() const
    {
        return m_transport == Transport::Tcp ? QStringLiteral("tcp://127.0.0.1:%1").arg(m_tcpPort)
                                             : QStringLiteral("COM7");
    }

    // Runs one session from the event loop until it ends; its end state (WindowOpen or Close).
    ReadoutState runSession(ReadoutSession::Outcome* outcome = nullptr,
                            const std::function<void(ReadoutSession&)>& configure = {})
    {
        ScaleLink link(m_dm->eventLog());
        ReadoutSession s(*m_dm, *m_dialogs, link);
        if (configure) configure(s);
        QEventLoop loop;
        QObject::connect(&s, &ReadoutSession::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(180000, &loop, &QEventLoop::quit); // a session that never ends fails below
        s.start();
        if (s.running()) loop.exec();
        const bool ended = !s.running();
        const ReadoutState end = s.state();
        if (outcome) *outcome = s.outcome();
        s.sessionClosed();
        return ended ? end : ReadoutState::FindPort;
    }
    static void rescan(ReadoutSession& s)
    {
        ReadoutSession::Options o = s.options();
        o.rescan = true;
        s.setOptions(o);
    }

    QList<StoredSeries> stored()
    {
        QList<StoredSeries> r;
        QSqlQuery q(m_dm->connection());
        q.exec(QStringLiteral(
                   "SELECT t._id, t.testseries_id, t.farms_id, t.houses_id, t.date, t.utc, t.timezone,"
                   " (SELECT count(*) FROM measurements m WHERE m.testseries_id = t._id)"
                   " FROM testseries t WHERE t.dev_sn = '%1' ORDER BY t.testseries_id")
                   .arg(kSn));
        while (q.next()) {
            StoredSeries s;
            s.id = q.value(0).toInt();
            s.testseriesId = q.value(1).toLongLong();
            s.farm = q.value(2).toInt();
            s.house = q.value(3).toInt();
            s.date = q.value(4).toString();
            s.utc = q.value(5).toLongLong();
            s.tz = q.value(6).toInt();
            s.weighings = q.value(7).toInt();
            r << s;
        }
        return r;
    }

    // The scale's own numbers of the stored series.
    QList<int> storedIds(qint64 offset = kOffset)
    {
        QList<int> ids;
        for (const StoredSeries& s : stored())
            ids << int(s.testseriesId - offset);
        return ids;
    }

    // Every stored weighing equals what the scale holds: weight, birds, gender, number, time.
    // Series the test stored itself as "known" (a row without weighings) are passed in notRead.
    void verifyAgainstScale(const ScaleScenario& sc, qint64 offset = kOffset, const QList<int>& notRead = {})
    {
        for (const StoredSeries& st : stored()) {
            if (notRead.contains(st.testseriesId - offset)) continue;
            const SimSeries& sim = sc.series.at(int(st.testseriesId - offset - 1));
            QCOMPARE(st.weighings, sim.weighings.size());
            QCOMPARE(st.farm, int(sim.stall / 10000));
            QCOMPARE(st.house, int(sim.stall % 10000));
            QCOMPARE(st.utc, sim.ut);
            QCOMPARE(st.date, Telegram::timeText(Telegram::localTime(sim.ut, sim.tz)));
            QSqlQuery q(m_dm->connection());
            q.prepare(QStringLiteral("SELECT number, value, mt, gender1, timestamp FROM measurements"
                                     " WHERE testseries_id = :t ORDER BY number"));
            q.bindValue(QStringLiteral(":t"), st.id);
            QVERIFY(q.exec());
            int i = 0;
            while (q.next()) {
                const SimWeighing& w = sim.weighings.at(i);
                QCOMPARE(q.value(0).toInt(), i + 1);
                QCOMPARE(q.value(1).toInt(), w.grams);
                QCOMPARE(q.value(2).toInt(), w.m);
                QCOMPARE(q.value(3).toInt(), w.m > 1 ? 3 : w.g);
                QCOMPARE(q.value(4).toString(), Telegram::timeText(Telegram::localTime(w.at, sim.tz)));
                ++i;
            }
            QCOMPARE(i, sim.weighings.size());
        }
    }

    // Everything the event log holds.
    QString logText() const
    {
        QString all;
        const QDir dir(m_dir->path() + QStringLiteral("/Protokoll"));
        for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(f));
            if (file.open(QIODevice::ReadOnly)) all += QString::fromUtf8(file.readAll());
        }
        return all;
    }

    void storeAsKnown(const ScaleScenario& sc, int upTo)
    {
        QList<int> which;
        for (int i = 0; i < upTo; ++i)
            which << i;
        storeAsKnown(sc, which);
    }
    // Stores the header rows of these series (indexes into sc.series), as an earlier readout would.
    void storeAsKnown(const ScaleScenario& sc, const QList<int>& which)
    {
        for (int i : which) {
            const SimSeries& s = sc.series.at(i);
            QVERIFY(m_dm->insert_testseries(s.id + kOffset, 1, Telegram::localTime(s.ut, s.tz), kSn, s.ut,
                                            s.tz, 1) > 0);
        }
    }

    void setUp()
    {
        // Every state change a session makes must be one the transition table (and the diagram) shows.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("not in the transition table")));
        m_dir = std::make_unique<TempDataDir>();
        m_dir->writeSettings(QStringLiteral("[General]\ncomport=COM7\n"));
        m_dialogs = std::make_unique<HookDialogs>();
        m_dm = std::make_unique<AppContext>(*m_dialogs);
        ReadoutSession::setVersionWarning(true);
    }
    void tearDown()
    {
        m_sim.reset();
        m_transport = Transport::Pty;
        m_tcpPort = 0;
        m_dm.reset();
        m_dialogs.reset();
        m_dir.reset();
    }
};
