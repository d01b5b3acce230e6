// Downloads one long series from the simulated scale and compares the time with what the line
// itself needs.
//
//   bench_readout [--weighings N] [--baud B] [--tcp]
//   bench_readout --whole [--weighings N] [--baud B] [--runs R] [--cli PATH] [--tcp]
//
// With --tcp the simulated scale is a network serial server on a loopback TCP port, still
// answering at the pace of the baud rate, and the program reads it as tcp://127.0.0.1:PORT.
// In-process, the clock runs from the first block request ("i") to the commit of the series'
// rows. With --whole it times "floka-cli readout --all" as a whole process, from its start to
// its exit, R times on a fresh data folder each, against the same simulated scale.
// The exchange is strictly request/answer, so the bytes of both directions follow each other
// on the line; the line time is those bytes at 10 bits per byte.
#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"
#include "scalesim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Answers "Ja alle" to the new-scale question and confirms everything else.
class BenchDialogs : public Dialogs
{
public:
    int messageBox(const QString& msg, MessageKind, Buttons buttons, const QStringList&) override
    {
        if (buttons & AllButton) return AnsweredAll;
        std::fprintf(stderr, "  box: %s\n", qPrintable(msg));
        return (buttons & YesButton) ? AnsweredYes : AnsweredOk;
    }
    bool askText(const QString&, const QString&, QString&, Reference) override { return false; }
    bool askPassword(const QString&, const QString&, QString&, Reference) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void showError(const QString& text) override { std::fprintf(stderr, "  error: %s\n", qPrintable(text)); }
    void showMessage(const QString& text) override { std::fprintf(stderr, "  %s\n", qPrintable(text)); }
};

// Starts the simulated scale on a pty as COM5, or with tcp on a loopback TCP port; the port
// the program is given.
QString startScale(ScaleSimulator& sim, const QString& dir, bool tcp, QString* error)
{
    if (tcp) {
        if (!sim.startTcp(0, error)) return {};
        return QStringLiteral("tcp://127.0.0.1:%1").arg(sim.tcpPort());
    }
    return sim.start(dir, 5, error) ? QStringLiteral("COM5") : QString();
}

int intOption(const QStringList& args, const QString& name, int def)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : def;
}

ScaleScenario oneSeries(int n)
{
    ScaleScenario sc;
    sc.serial = QStringLiteral("BENCH001");
    SimSeries s;
    s.id = 1;
    s.ut = QDateTime::currentSecsSinceEpoch() - 3 * 86400;
    s.stall = 10001;
    ScaleScenario::generate(s, n, 6);
    sc.series << s;
    return sc;
}

// floka-cli readout as a whole process, runs times; prints each run and the median ratio.
int wholeProcess(const QStringList& args, int n, int baud)
{
    const int runs = std::max(1, intOption(args, QStringLiteral("--runs"), 5));
    const int ci = args.indexOf(QStringLiteral("--cli"));
    const QString cli = ci >= 0 && ci + 1 < args.size() ? args.at(ci + 1) : QStringLiteral(FLOKA_CLI);
    const ScaleScenario sc = oneSeries(n);
    const bool tcp = args.contains(QStringLiteral("--tcp"));
    std::printf("floka-cli readout of one series of %d weighings at %d baud over %s, %d runs\n", n, baud,
                tcp ? "TCP loopback" : "a pty", runs);
    QList<double> ratios;
    for (int r = 0; r < runs; ++r) {
        QTemporaryDir dir;
        ScaleSimulator sim(sc);
        sim.setBaud(baud);
        QString error;
        const QString port = startScale(sim, dir.path(), tcp, &error);
        if (port.isEmpty()) {
            std::fprintf(stderr, "bench_readout: %s\n", qPrintable(error));
            return 1;
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        p.start(cli, {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("readout"),
                      QStringLiteral("--port"), port, QStringLiteral("--all")});
        const bool finished = p.waitForFinished(600000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const quint64 wire = sim.bytesSent() + sim.bytesReceived();
        sim.stop();
        if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::fprintf(stderr, "bench_readout: floka-cli failed:\n%s\n", p.readAll().constData());
            return 1;
        }
        const double lineTime = double(wire) / (baud / 10.0);
        ratios << seconds / lineTime;
        std::printf("run %d: %.3f s, line time %.3f s (%llu bytes both ways), ratio %.3fx\n", r + 1, seconds,
                    lineTime, static_cast<unsigned long long>(wire), seconds / lineTime);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio:    %.3fx (goal at most 1.10x)\n", ratios.at(ratios.size() / 2));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int n = intOption(args, QStringLiteral("--weighings"), 10000);
    const int baud = intOption(args, QStringLiteral("--baud"), 115200);
    if (args.contains(QStringLiteral("--whole"))) return wholeProcess(args, n, baud);

    QTemporaryDir dir;
    DataDir::setPath(dir.path());
    const bool tcp = args.contains(QStringLiteral("--tcp"));

    ScaleSimulator sim(oneSeries(n));
    sim.setBaud(baud);
    QString error;
    const QString port = startScale(sim, dir.path(), tcp, &error);
    if (port.isEmpty()) {
        std::fprintf(stderr, "bench_readout: %s\n", qPrintable(error));
        return 1;
    }
    Settings().setValue(Keys::Comport, port);

    BenchDialogs dialogs;
    AppContext dm(dialogs);
    ScaleLink link(dm.eventLog());
    ReadoutSession session(dm, dialogs, link);

    QElapsedTimer clock;
    qint64 elapsedNs = -1;
    quint64 rx0 = 0;
    quint64 tx0 = 0;
    quint64 rx = 0;
    quint64 tx = 0;
    int blocks = 0;
    QObject::connect(&session, &ReadoutSession::progress, [&](int, int, int, int, int b) {
        if (b == 0 && !clock.isValid()) {
            // Emitted right before the first block request.
            rx0 = link.bytesReceived();
            tx0 = link.bytesSent();
            clock.start();
        }
        blocks = b;
    });
    QObject::connect(&session, &ReadoutSession::seriesStored, [&](int) {
        elapsedNs = clock.nsecsElapsed();
        rx = link.bytesReceived() - rx0;
        tx = link.bytesSent() - tx0;
    });

    std::printf("one series of %d weighings at %d baud over %s\n", n, baud, tcp ? "TCP loopback" : "a pty");
    QEventLoop loop;
    QObject::connect(&session, &ReadoutSession::finished, &loop, &QEventLoop::quit);
    session.start();
    if (session.running()) loop.exec();
    session.sessionClosed();
    sim.stop();

    QSqlQuery q(dm.connection());
    q.exec(QStringLiteral("SELECT count(*) FROM measurements"));
    const int storedRows = q.next() ? q.value(0).toInt() : 0;
    if (elapsedNs < 0 || storedRows != n) {
        std::fprintf(stderr, "bench_readout: the series was not stored (%d of %d rows)\n", storedRows, n);
        return 1;
    }
    const double seconds = double(elapsedNs) / 1e9;
    const double bytesPerSecond = baud / 10.0;
    const quint64 wire = rx + tx;
    const double lineTime = double(wire) / bytesPerSecond;
    std::printf("blocks:          %d\n", blocks);
    std::printf("seconds:         %.3f\n", seconds);
    std::printf("bytes on wire:   %llu (scale to PC %llu, PC to scale %llu)\n",
                static_cast<unsigned long long>(wire), static_cast<unsigned long long>(rx),
                static_cast<unsigned long long>(tx));
    std::printf("line time:       %.3f s (%.0f B/s)\n", lineTime, bytesPerSecond);
    std::printf("ratio:           %.2fx (goal at most 1.10x)\n", seconds / lineTime);
    return 0;
}
