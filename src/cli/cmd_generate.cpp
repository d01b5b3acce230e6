/*
 * Runs the "generate" command, which drives the shared test-data generators without a window by
 * feeding them the command's options as answers to their input prompts, in the order the
 * generators ask. The --random flag also answers every yes/no question: yes when set, no
 * otherwise. After the generator returns, any error or plain message counted by the dialogs makes
 * the run a failure. Otherwise each written series is listed with its weighing count, followed by
 * a total line with the database path.
 */
#include "cli/cli.h"
#include "core/analysis/generators.h"
#include "core/db/appcontext.h"

#include <QDir>
#include <QQueue>

// "generate": the service generators of made-up test series, with their answers as options.
namespace {

int runGenerate(const QStringList& args)
{
    const QString which = args.value(0);
    QStringList names;
    bool random = false;
    if (which == QLatin1String("testdaten")) {
        random = Cli::flag(args, QStringLiteral("--random"));
        // With --random only count and start are asked for; the fixed-series mode asks seven
        // values. This list must follow the generator's prompt order, because each prompt takes
        // the next queued answer.
        names = random ? QStringList{"--count", "--start"}
                       : QStringList{"--count", "--series-id", "--house", "--sn", "--start", "--spread", "--mt"};
    } else if (which == QLatin1String("gaustest")) {
        names = {"--days", "--per-day", "--house", "--sn", "--mean", "--kind"};
    } else {
        Cli::err() << "generate: "
                   << Cli::tr(QStringLiteral("testdaten oder gaustest; siehe floka-cli help generate"))
                   << Qt::endl;
        // Exit 2 marks a usage error: the first word is neither testdaten nor gaustest.
        return 2;
    }
    // The generators ask their questions in a fixed order; a missing option cancels its prompt.
    QQueue<QString> answers;
    for (const QString& n : names)
        answers.enqueue(Cli::option(args, n));

    CliDialogs dialogs;
    dialogs.answer = [random](const QString&, Dialogs::MessageKind, Dialogs::Buttons) {
        return random ? int(Dialogs::AnsweredYes) : int(Dialogs::AnsweredNo);
    };
    dialogs.input = [&answers](const QString&, const QString&, QString& value) {
        // Once the queue is used up, every further prompt gets a null string and is cancelled as
        // well, so surplus questions never receive a stale answer.
        const QString a = answers.isEmpty() ? QString() : answers.dequeue();
        if (a.isNull())
            return false;
        value = a;
        return true;
    };
    AppContext dm(dialogs);
    Cli::speak(dm);
    if (!dm.isOpen())
        return 1;
    Generators g(dm, dm.translator(), dialogs);
    const QString seed = Cli::option(args, QStringLiteral("--seed"));
    // Without --seed the generator keeps whatever seed it starts with.
    if (!seed.isEmpty())
        g.seed = seed.toUInt();
    // The first word was checked above, so anything but testdaten here is gaustest.
    const bool ok = which == QLatin1String("testdaten") ? g.createTestData() : g.createGaussTest();
    // A refused insert is shown as a plain message and the generator goes on: that is a
    // failure all the same.
    if (!ok || dialogs.errors > 0 || dialogs.messages > 0) {
        Cli::err() << "generate: "
                   << Cli::tr(QStringLiteral("fehlgeschlagen; nicht jede Messreihe wurde in %1 geschrieben"))
                          .arg(QDir::toNativeSeparators(dm.databasePath()))
                   << Qt::endl;
        return 1;
    }
    int weighings = 0;
    // Each written record contributes its weighings to the total; for example, series of 40 and 60
    // weighings give "2 Messreihen mit 100 Wägungen".
    for (const Generators::Written& w : g.written) {
        Cli::out() << Cli::tr(QStringLiteral("Messreihe %1: %2 Wägungen")).arg(w.id).arg(w.weighings) << '\n';
        weighings += w.weighings;
    }
    Cli::out() << Cli::tr(QStringLiteral("%1 Messreihen mit %2 Wägungen in %3 geschrieben"))
                      .arg(QString::number(g.written.size()), QString::number(weighings),
                           QDir::toNativeSeparators(dm.databasePath()))
               << Qt::endl;
    return 0;
}

CliRegistrar reg({QStringLiteral("generate"), QStringLiteral("write made-up test series (testdaten, gaustest)"),
                  QStringLiteral("testdaten --count N --series-id N --house NR --sn SN --start G --spread 1-10 --mt N [--seed N]\n"
                                 "       testdaten --random --count N --start G [--seed N]\n"
                                 "       gaustest --days N --per-day N --house NR --sn SN --mean G --kind M|L [--seed N]"),
                  runGenerate});

} // namespace
