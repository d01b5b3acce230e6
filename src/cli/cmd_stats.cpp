/*
 * Reads and checks every option first, returning 2 on the first bad one, and only then opens the
 * database and confirms that each series exists. The checked values fill a Selection that one
 * Evaluation works on. The output has three parts: the statistics block as tab-separated lines, a
 * date line if any birds were counted, and then one line per histogram class with its bar count,
 * followed by the two overflow answers.
 */
#include "cli/cli.h"
#include "core/analysis/evaluation.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/db/gender.h"

#include <QDir>
#include <QStringList>

// "stats": the statistics block and histogram of one or more test series, as the main window
// shows them.
namespace {

// Class bounds are whole numbers. In pounds the number is divided by ten and shown with one
// decimal, so 123 becomes "12.3"; otherwise it is printed unchanged.
QString classText(int v, bool pounds)
{
    return pounds ? QString::number(v / 10.0, 'f', 1) : QString::number(v);
}

int runStats(const QStringList& args)
{
    QList<int> ids;
    // Empty parts are dropped, so "5,,7" gives 5 and 7 and a missing option gives no ids, which
    // the check below catches; duplicate ids are kept.
    for (const QString& part : Cli::option(args, QStringLiteral("--series")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        // Text that is not a number, zero and negative ids are all refused.
        if (!ok || id <= 0) {
            Cli::err() << "stats: "
                       << Cli::tr(QStringLiteral(
                              "--series nimmt die IDs von Messreihen (die Spalte _id), z. B. --series 5,7"))
                       << Qt::endl;
            return 2;
        }
        ids << id;
    }
    if (ids.isEmpty()) {
        Cli::err() << "stats: " << Cli::tr(QStringLiteral("--series ID[,ID...] fehlt")) << Qt::endl;
        return 2;
    }
    bool ok = false;
    // Without --gender the code is "3". A non-numeric value clears ok, and a code that
    // genderFilterOfCode does not know gives an empty optional.
    const std::optional<GenderFilter> gender =
        genderFilterOfCode(Cli::option(args, QStringLiteral("--gender"), QStringLiteral("3")).toInt(&ok));
    if (!ok || !gender) {
        Cli::err() << "stats: "
                   << Cli::tr(QStringLiteral("--gender ist 1 (weiblich), 2 (männlich) oder 3 (alle)"))
                   << Qt::endl;
        return 2;
    }
    const int item = Cli::option(args, QStringLiteral("--interval"), QString::number(Histogram::InitialItem)).toInt(&ok);
    // The allowed range ends at Histogram::AutoItem, which also indexes the captions printed
    // below.
    if (!ok || item < 0 || item > Histogram::AutoItem) {
        Cli::err() << "stats: "
                   << Cli::tr(QStringLiteral("--interval ist 0 bis 9 (9: den Gewichten angepasst)"))
                   << Qt::endl;
        return 2;
    }

    // The database is opened only after all options are valid, so a bad option never touches the
    // file.
    CliDialogs dialogs;
    AppContext dm(dialogs);
    Cli::speak(dm);
    if (!dm.isOpen()) return 1;
    for (int id : ids) {
        if (!dm.seriesExists(id)) {
            Cli::err() << "stats: "
                       << Cli::tr(QStringLiteral("Es gibt keine Messreihe %1 in %2"))
                              .arg(QString::number(id), QDir::toNativeSeparators(dm.databasePath()))
                       << Qt::endl;
            return 2;
        }
    }
    Selection sel;
    sel.selectedIds = ids;
    // The first id given becomes the current series.
    sel.currentId = ids.first();
    sel.gender = *gender;
    const QString unit = Cli::option(args, QStringLiteral("--unit"));
    // An explicit --unit overrides the unit stored in the settings.
    sel.unit = unit.isEmpty() ? WeightUnit::load() : WeightUnit::fromName(unit);
    Evaluation ev(dm, dm.translator());
    ev.histo.setItem(item);
    ev.evaluate(sel, false);

    auto& o = Cli::out();
    const StatBlock block = ev.statBlock(UiLanguage::English);
    // Empty cells are skipped, so a row holds only its filled cells and the columns need not line
    // up from one row to the next.
    for (int r = 0; r < block.rows; ++r) {
        QStringList cells;
        for (int c = 0; c < block.cols; ++c)
            if (!block.cell(r, c).isEmpty())
                cells << block.cell(r, c);
        o << cells.join(QLatin1Char('\t')) << '\n';
    }
    if (ev.identity.birds > 0) o << ev.dateText() << '\t' << ev.earliestText() << ev.latestText() << '\n';

    const Histogram& h = ev.histo;
    const bool pounds = ev.sel.unit.isPounds();
    o << '\n' << ev.intervalCaptions().at(item) << '\n';
    for (int i = 1; i <= h.n; ++i) {
        // The histogram's lower bound is rounded down to a multiple of the class width. With lower
        // 1234 and classWidth 50, 1234/50 is 24, so class 1 runs from 1200 to 1249 and class 2
        // from 1250 to 1299.
        const int from = (h.lower / h.classWidth + i - 1) * h.classWidth;
        o << classText(from, pounds) << '-' << classText(from + h.classWidth - 1, pounds) << '\t'
          << h.barCount(i) << '\n';
    }
    const QString yes = Cli::tr(QStringLiteral("Ja"));
    const QString no = Cli::tr(QStringLiteral("Nein"));
    o << Cli::tr(QStringLiteral("Am unteren Ende oder darunter: %1")).arg(h.leftOverflow() ? yes : no) << '\n'
      << Cli::tr(QStringLiteral("Am oberen Ende oder darüber: %1")).arg(h.rightOverflow() ? yes : no)
      << Qt::endl;
    return 0;
}

CliRegistrar
    reg({QStringLiteral("stats"), QStringLiteral("statistics and histogram of test series"),
         QStringLiteral("--series ID[,ID...] [--gender 1|2|3] [--unit g|lbs] [--interval 0-9]\n"
                        "Exit code: 0 printed, 1 the database failed, 2 bad options or an unknown series"),
         runStats});

} // namespace
