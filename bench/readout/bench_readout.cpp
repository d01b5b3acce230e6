// Downloads one long series from the simulated scale and compares the time with what the line
// itself needs.
//
//   bench_readout [--weighings N] [--baud B]
//
// The clock runs from the first block request ("i") to the commit of the series' rows. The
// exchange is strictly request/answer, so the bytes of both directions follow each other on
// the line; the line time is those bytes at 10 bits per byte.
#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/app/settings.h"
#include "core/db/datamodule.h"
#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"
#include "scalesim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Answers "Ja alle" to the new-scale question and confirms everything else.
class BenchDialogs : public Dialogs
{
public:
    int MyMessageDlg(const QString& msg, DlgType, Buttons buttons, const QStringList&) override
    {
        if (buttons & mbAll)
            return mrAll;
        std::fprintf(stderr, "  box: %s\n", qPrintable(msg));
        return (buttons & mbYes) ? mrYes : mrOk;
    }
    bool InputQuery(const QString&, const QString&, QString&, Reference) override { return false; }
    bool PasswordQuery(const QString&, const QString&, QString&, Reference) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void showError(const QString& text) override { std::fprintf(stderr, "  error: %s\n", qPrintable(text)); }
    void showMessage(const QString& text) override { std::fprintf(stderr, "  %s\n", qPrintable(text)); }
};

int intOption(const QStringList& args, const QString& name, int def)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : def;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int n = intOption(args, QStringLiteral("--weighings"), 10000);
    const int baud = intOption(args, QStringLiteral("--baud"), 115200);

    QTemporaryDir dir;
    DataDir::setPath(dir.path());
    Settings().setValue(Keys::Comport, QStringLiteral("COM5"));

    ScaleScenario sc;
    sc.serial = QStringLiteral("BENCH001");
    SimSeries s;
    s.id = 1;
    s.ut = QDateTime::currentSecsSinceEpoch() - 3 * 86400;
    s.stall = 10001;
    ScaleScenario::generate(s, n, 6);
    sc.series << s;
    ScaleSimulator sim(sc);
    sim.setBaud(baud);
    QString error;
    if (!sim.start(dir.path(), 5, &error)) {
        std::fprintf(stderr, "bench_readout: %s\n", qPrintable(error));
        return 1;
    }

    BenchDialogs dialogs;
    Tdm dm(dialogs);
    ScaleLink link(dm, dialogs);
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

    std::printf("one series of %d weighings at %d baud\n", n, baud);
    session.run();
    session.sessionClosed();
    sim.stop();

    QSqlQuery q(dm.con);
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
    std::printf("bytes on wire:   %llu (scale to PC %llu, PC to scale %llu)\n", static_cast<unsigned long long>(wire),
                static_cast<unsigned long long>(rx), static_cast<unsigned long long>(tx));
    std::printf("line time:       %.3f s (%.0f B/s)\n", lineTime, bytesPerSecond);
    std::printf("ratio:           %.2fx (goal at most 1.10x)\n", seconds / lineTime);
    return 0;
}
