/*
 * Implements the "flock" command-line subcommands. runFlock checks the subcommand name, opens an
 * AppContext, then hands the remaining arguments to one handler. Each handler reads its options
 * with Cli::option or a QCommandLineParser and fetches data through FlockBook, GrowthCompare,
 * HouseCompare, TargetBook or GrowthForecast. It writes CSV or JSON to Cli::out and messages to
 * Cli::err, and returns a process exit code. Lookups by --house resolve through the shared helper
 * flockOf. The static CliRegistrar at the end passes the command's name, usage text and runFlock
 * on for registration.
 */
#include "cli/cli.h"
#include "core/app/appsettings.h"
#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/flocks/flockbook.h"
#include "core/flocks/flockoverview.h"
#include "core/flocks/flockreport.h"
#include "core/flocks/growthcompare.h"
#include "core/flocks/growthforecast.h"
#include "core/flocks/housecompare.h"
#include "core/flocks/targetbook.h"
#include "core/i18n/translator.h"
#include "core/i18n/uilocale.h"
#include "core/report/pagestore.h"
#include "core/report/reportrenderer.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPdfWriter>

// "flock": the flock windows for scripts: list flocks, check a flock in or out, print a house's
// daily statistics and draw its growth chart. Dates are written yyyy-MM-dd.
namespace {

// Exit codes returned by every subcommand except alerts, which uses AlertExit so that a failed
// check (3) can be told apart from a found alert (1).
enum Exit { ExitDone = 0, ExitFailed = 1, ExitUsage = 2 };

// Column names a script reads: they stay as they are in every language.
const QString kAlertsHeader = QStringLiteral("house,flock,date,age,count,mean,target,deviation_pct,cv,alert,"
                                             "scale,other_scale,other_mean,difference_pct");
// Five columns, in the same order as the QStringList that forecast joins for its CSV line.
const QString kForecastHeader = QStringLiteral("date,age,low,high,method");
// Thirteen columns, written in this order by the CSV branch of compare; keep the two in step when
// adding a field.
const QString kCompareHeader = QStringLiteral(
    "house,flock,name,day,age,mean,deviation_pct,gain_per_day,cv,uniformity,count,peer_median,lagging");

// The update question answered from --update.
class CliFlockQuestions : public FlockQuestions
{
public:
    // Defaults to false, so confirmUpdate answers no unless checkin sets it from --update before
    // calling FlockBook::save.
    bool update = false;
    bool confirmUpdate() override { return update; }
    // Answers with no date for every flock; on this path the check-out date comes only from
    // --checkout, which checkin copies into FlockInput itself.
    std::optional<QString> checkOutDate(const QString&) override { return std::nullopt; }
};

QString jsonString(const QString& s)
{
    QString r = QStringLiteral("\"");
    for (const QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            r += QLatin1Char('\\') + QString(c);
        else if (c.unicode() < 0x20)
            r += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            r += c;
    }
    // The opening quote is put in before the loop and the closing one here, so an empty input
    // gives "" with the two quotes.
    return r + QLatin1Char('"');
}

// An invalid or null date gives an empty string, for example a flock that is not checked out. CSV
// callers write that as an empty field; JSON callers test validity first or wrap the result.
QString isoDate(const QDate& d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// Writes value even when parsing fails, because toInt gives 0 then. Returns true only for a parsed
// number above zero, so "0", "-3", "abc" and an empty string all fail. checkout relies on this
// when it reads --flock straight into id.
bool positiveInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value > 0;
}

// Reads the named option and parses it as an ISO date into d. When the option is missing and
// required, the empty text fails to parse, so the same message covers "missing" and "malformed".
// Returns false only after printing that message.
bool dateOption(const QStringList& args, const char* name, QDate& d, bool required = true)
{
    const QString text = Cli::option(args, QString::fromLatin1(name));
    // An optional date that is absent leaves d untouched, so the caller's default-constructed,
    // invalid QDate marks "not given".
    if (text.isEmpty() && !required) return true;
    d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid()) {
        Cli::err() << "flock: "
                   << Cli::tr(QStringLiteral("%1 nimmt ein Datum yyyy-MM-dd")).arg(QLatin1String(name))
                   << Qt::endl;
        return false;
    }
    return true;
}

// Defaults to "csv". list and stats test only for "json", so any other value there silently gives
// CSV; forecast and compare validate the value themselves.
QString formatOf(const QStringList& args)
{
    return Cli::option(args, QStringLiteral("--format"), QStringLiteral("csv"));
}

// Prints every row from FlockBook::flocks, either as one JSON array or as CSV with a header. Both
// forms have the same eight fields, in the same order as the CSV header.
int list(AppContext& dm, const QStringList& args)
{
    const QList<FlockRow> rows = FlockBook(dm).flocks();
    auto& o = Cli::out();
    if (formatOf(args) == QLatin1String("json")) {
        QStringList items;
        for (const FlockRow& f : rows)
            items << QStringLiteral(
                         "{\"id\":%1,\"house\":%2,\"name\":%3,\"hatch\":%4,\"origin\":%5,\"breed\":%6,"
                         "\"checkin\":%7,\"checkout\":%8}")
                         .arg(f.id)
                         .arg(f.house)
                         .arg(jsonString(f.name), jsonString(isoDate(f.hatch)), jsonString(f.origin),
                              jsonString(f.breed), jsonString(isoDate(f.checkIn)),
                              f.checkOut.isValid() ? jsonString(isoDate(f.checkOut))
                                                   : QStringLiteral("null"));
        // The whole array goes on one line; Qt::endl also flushes the stream.
        o << '[' << items.join(QLatin1Char(',')) << ']' << Qt::endl;
        return ExitDone;
    }
    // Free-text fields go through Cli::csvText, while numbers and ISO dates are written bare
    // because they hold no separators.
    o << "id,house,name,hatch,origin,breed,checkin,checkout\n";
    for (const FlockRow& f : rows)
        o << f.id << ',' << f.house << ',' << Cli::csvText(f.name) << ',' << isoDate(f.hatch) << ','
          << Cli::csvText(f.origin) << ',' << Cli::csvText(f.breed) << ',' << isoDate(f.checkIn) << ','
          << isoDate(f.checkOut) << '\n';
    // '\n' does not flush, so the flush here makes sure the CSV rows reach stdout before the
    // process exits.
    o.flush();
    return ExitDone;
}

// Builds a FlockInput from options and saves it through FlockBook::save. BadDates maps to exit 2.
// Declined prints which flock still occupies the house and exits 1, as does any result other than
// CheckedIn or Updated. On success it prints the flock id and its statistic row count, and still
// exits 1 if the dialogs counted an error.
int checkin(AppContext& dm, CliDialogs& dialogs, const QStringList& args)
{
    FlockInput in;
    // The house must be a number above zero; this is checked before any other option so that a bad
    // house gives exit 2 at once.
    if (!positiveInt(Cli::option(args, QStringLiteral("--house")), in.house)) {
        Cli::err() << "flock checkin: " << Cli::tr(QStringLiteral("--house nimmt die Stall-Nr")) << Qt::endl;
        return ExitUsage;
    }
    in.name = Cli::option(args, QStringLiteral("--name"));
    in.breed = Cli::option(args, QStringLiteral("--breed"));
    in.origin = Cli::option(args, QStringLiteral("--origin"));
    QDate out;
    // Hatch and check-in are required, check-out is optional. The || chain stops at the first bad
    // date, so only that one is reported.
    if (!dateOption(args, "--hatch", in.hatch) || !dateOption(args, "--checkin", in.checkIn) ||
        !dateOption(args, "--checkout", out, false))
        return ExitUsage;
    // in.checkOut is set only when a valid --checkout was given, so without it the flock is saved
    // with no check-out date.
    if (out.isValid()) in.checkOut = out;
    // --update only allows changing the flock still in the house; after its check-out the
    // house takes a new flock whatever the option says.
    CliFlockQuestions q;
    q.update = Cli::flag(args, QStringLiteral("--update"));
    FlockBook book(dm);
    const FlockBook::SaveResult r = book.save(in, q);
    // The dates were rejected by FlockBook, which is treated as bad usage rather than a failed
    // run.
    if (r == FlockBook::SaveResult::BadDates) return ExitUsage;
    if (r == FlockBook::SaveResult::Declined) {
        // Names the flock blocking the house by looking up the house's newest flock. If that
        // lookup finds nothing, the message falls back to id 0 and empty name and date rather than
        // dereferencing an empty optional.
        const auto stillIn = book.flock(book.newestFlock(in.house));
        Cli::err() << "flock checkin: "
                   << Cli::tr(
                          QStringLiteral("In Stall %1 ist noch die Herde %2 \"%3\" (Check-In %4): --update "
                                         "ändert ihre Daten, eine neue Herde braucht zuerst flock checkout"))
                          .arg(QString::number(in.house), QString::number(stillIn ? stillIn->id : 0),
                               stillIn ? stillIn->name : QString(),
                               stillIn ? isoDate(stillIn->checkIn) : QString())
                   << Qt::endl;
    }
    // Declined also ends here, so it exits 1 after its message, like every other result that is
    // neither a check-in nor an update.
    if (r != FlockBook::SaveResult::CheckedIn && r != FlockBook::SaveResult::Updated) return ExitFailed;
    const QString said =
        r == FlockBook::SaveResult::CheckedIn
            ? Cli::tr(QStringLiteral("Eingestallt: Herde %1 in Stall %2, %3 Zeilen Tagesstatistik"))
            : Cli::tr(QStringLiteral("Geändert: Herde %1 in Stall %2, %3 Zeilen Tagesstatistik"));
    // The saved flock's id is taken as the house's newest flock after the save. That id is what
    // the message reports and whose statistic rows are counted.
    const int saved = book.newestFlock(in.house);
    Cli::out() << said.arg(QString::number(saved), QString::number(in.house),
                           QString::number(book.statisticRows(saved).size()))
               << Qt::endl;
    // dialogs is the CliDialogs that AppContext was built with, so a nonzero errors count there
    // turns an otherwise successful save into exit 1.
    return dialogs.errors == 0 ? ExitDone : ExitFailed;
}

// Resolves the flock from --house (its newest flock) or from --flock, requires --date, and calls
// FlockBook::checkOut. Any result other than Done prints either "no such flock" or the refusal
// text from checkOutRefusal, and exits 1.
int checkout(AppContext& dm, const QStringList& args)
{
    FlockBook book(dm);
    int id = 0;
    int house = 0;
    // A positive --house wins and --flock is then ignored. A house without a flock leaves id at 0
    // here rather than failing at once.
    if (positiveInt(Cli::option(args, QStringLiteral("--house")), house))
        id = book.newestFlock(house);
    else if (!positiveInt(Cli::option(args, QStringLiteral("--flock")), id)) {
        Cli::err() << "flock checkout: " << Cli::tr(QStringLiteral("--flock ID oder --house N fehlt"))
                   << Qt::endl;
        return ExitUsage;
    }
    QDate d;
    if (!dateOption(args, "--date", d)) return ExitUsage;
    // id 0 (a house with no flock) is mapped to NoFlock without calling checkOut. --date is still
    // checked first, so a missing date gives exit 2 even in that case.
    const FlockBook::CheckOutResult r = id == 0 ? FlockBook::CheckOutResult::NoFlock : book.checkOut(id, d);
    if (r != FlockBook::CheckOutResult::Done) {
        Cli::err() << "flock checkout: "
                   << (r == FlockBook::CheckOutResult::NoFlock
                           ? Cli::tr(QStringLiteral("Diese Herde gibt es nicht"))
                           : book.checkOutRefusal(id, r))
                   << Qt::endl;
        return ExitFailed;
    }
    Cli::out() << Cli::tr(QStringLiteral("Herde %1 ausgestallt am %2")).arg(QString::number(id), isoDate(d))
               << Qt::endl;
    return ExitDone;
}

// Declared ahead because stats and chart call it before its definition further down.
int flockOf(AppContext& dm, const QStringList& args, const char* command);

// Prints the per-day statistic rows of one flock as CSV or JSON, with fields in the same order in
// both forms.
int stats(AppContext& dm, const QStringList& args)
{
    // The days of one flock: a house's earlier flocks are named by their id.
    const int id = flockOf(dm, args, "stats");
    // flockOf has already printed the reason. Without any --house text this is exit 2, for example
    // a missing or bad --flock. With --house text it is exit 1, for example a house that has no
    // flock.
    if (id == 0) return Cli::option(args, QStringLiteral("--house")).isEmpty() ? ExitUsage : ExitFailed;
    const QList<StatisticRow> rows = FlockBook(dm).statisticRows(id);
    auto& o = Cli::out();
    // Fixed two decimals, for example 1234.5 gives "1234.50".
    const auto num = [](double v) { return QString::number(v, 'f', 2); };
    // A figure the day does not have: null in JSON, an empty field in CSV.
    const auto opt = [](const std::optional<double>& v, bool json) {
        // An absent figure is null in JSON and empty in CSV, so a script can tell it apart from
        // 0.00.
        return v ? QString::number(*v, 'f', 2) : json ? QStringLiteral("null") : QString();
    };
    // %1 is the date and %2 to %5 are integers, each filled into the lowest remaining placeholder.
    // The multi-argument call fills %6 to %9. Once those are gone, %10 is the lowest left and
    // receives sumUp; Qt reads two-digit placeholders, so %10 is not taken as %1 followed by 0.
    if (formatOf(args) == QLatin1String("json")) {
        QStringList items;
        for (const StatisticRow& r : rows)
            items << QStringLiteral(
                         "{\"date\":\"%1\",\"house\":%2,\"count\":%3,\"min\":%4,\"max\":%5,\"avg\":%6,"
                         "\"stda\":%7,\"cv\":%8,\"uniformity\":%9,\"sumUp\":%10}")
                         .arg(isoDate(r.date))
                         .arg(r.house)
                         .arg(r.scount)
                         .arg(r.smin)
                         .arg(r.smax)
                         .arg(r.empty() ? QStringLiteral("null") : num(r.savg), opt(r.sdeviation, true),
                              opt(r.scv, true), opt(r.suniformity, true))
                         .arg(r.sumUp);
        o << '[' << items.join(QLatin1Char(',')) << ']' << Qt::endl;
        return ExitDone;
    }
    // Header fields match the JSON keys, so both formats read the same way in a script.
    o << "date,house,count,min,max,avg,stda,cv,uniformity,sumUp\n";
    for (const StatisticRow& r : rows)
        o << isoDate(r.date) << ',' << r.house << ',' << r.scount << ',' << r.smin << ',' << r.smax << ','
          << (r.empty() ? QString() : num(r.savg)) << ',' << opt(r.sdeviation, false) << ','
          << opt(r.scv, false) << ',' << opt(r.suniformity, false) << ',' << r.sumUp << '\n';
    o.flush();
    return ExitDone;
}

// Draws the growth chart of one flock into a PNG, or into whatever image format the --out suffix
// names. --out and a size of at least 200x120 are checked before the flock is looked up. An empty
// chart is only warned about; the image is still written and the exit code is 0.
int chart(AppContext& dm, const QStringList& args)
{
    const QString out = Cli::option(args, QStringLiteral("--out"));
    // The message names --house too, but only --out is checked here; the flock options are checked
    // by flockOf further down.
    if (out.isEmpty()) {
        Cli::err() << "flock chart: " << Cli::tr(QStringLiteral("--house N und --out FILE.png fehlen"))
                   << Qt::endl;
        return ExitUsage;
    }
    const QStringList size =
        Cli::option(args, QStringLiteral("--size"), QStringLiteral("1000x500")).split(QLatin1Char('x'));
    // value() gives an empty string for a missing part, and toInt turns that into 0. So "800" or
    // "abc" fails the minimum below, while "640x480" gives w 640 and h 480.
    const int w = size.value(0).toInt();
    const int h = size.value(1).toInt();
    if (w < 200 || h < 120) {
        Cli::err() << "flock chart: "
                   << Cli::tr(QStringLiteral("--size ist WIDTHxHEIGHT, mindestens 200x120")) << Qt::endl;
        return ExitUsage;
    }
    // Same exit rule as stats: 2 without any --house text, 1 when a given house has no flock.
    const int flockId = flockOf(dm, args, "chart");
    if (flockId == 0) return Cli::option(args, QStringLiteral("--house")).isEmpty() ? ExitUsage : ExitFailed;
    // The value Cli::speak returns is passed to FlockOverview::texts to pick the chart's label
    // texts.
    const int pos = Cli::speak(dm);
    // The flock brings its target curve along.
    const GrowthSettings gs = GrowthSettings::load(Cli::settings());
    const GrowthCompare::FlockGrowth g = GrowthCompare::forFlock(dm, flockId, gs);
    // flockOf does not check that a --flock id exists, so an unknown id shows up here as a result
    // with flock id 0.
    if (g.flock.id == 0) {
        Cli::err() << "flock chart: " << Cli::tr(QStringLiteral("Diese Herde gibt es nicht")) << Qt::endl;
        return ExitFailed;
    }
    const GrowthChart c = GrowthCompare::chartForFlock(dm, g, gs);
    // A flock with no daily statistics still produces an image; only this warning tells the script
    // it is empty.
    if (c.rowCount == 0)
        Cli::err() << "flock chart: "
                   << Cli::tr(
                          QStringLiteral("Stall %1 hat keine Tagesstatistik; die Wachstumskurve ist leer"))
                          .arg(g.flock.house)
                   << Qt::endl;
    QImage img(w, h, QImage::Format_RGB32);
    drawGrowthChart(img, c, FlockOverview::texts(dm, pos));
    // QImage::save picks the format from the file suffix, so an unknown suffix fails here just as
    // an unwritable path does.
    if (!img.save(out)) {
        Cli::err() << "flock chart: " << Cli::tr(QStringLiteral("%1 kann nicht geschrieben werden")).arg(out)
                   << Qt::endl;
        return ExitFailed;
    }
    Cli::out() << out << Qt::endl;
    return ExitDone;
}

// The flock named by --flock ID or, with --house N, the house's newest flock; 0 when neither.
int flockOf(AppContext& dm, const QStringList& args, const char* command)
{
    // A positive --flock is returned as is, without checking that the flock exists; chart, target
    // and forecast check that themselves. With --house the newest flock of that house is used.
    // Both failure paths print the reason with the command name and return 0.
    int id = 0, house = 0;
    if (positiveInt(Cli::option(args, QStringLiteral("--flock")), id)) return id;
    if (positiveInt(Cli::option(args, QStringLiteral("--house")), house)) {
        id = FlockBook(dm).newestFlock(house);
        // A house that has no flock yet gives 0, and the caller only has to test for 0.
        if (id == 0)
            Cli::err() << "flock " << command << ": "
                       << Cli::tr(QStringLiteral("Stall %1 hat keine Herde")).arg(house) << Qt::endl;
        return id;
    }
    Cli::err() << "flock " << command << ": " << Cli::tr(QStringLiteral("--flock ID oder --house N fehlt"))
               << Qt::endl;
    return 0;
}

// Writes the per-weighing-day CSV built by GrowthCompare::csv, either to stdout or, with --out, to
// a file it truncates first. Any failed flockOf gives exit 2 here, unlike stats and chart, which
// give 1 when --house was set.
int days(AppContext& dm, const QStringList& args)
{
    const int id = flockOf(dm, args, "days");
    if (id == 0) return ExitUsage;
    const GrowthSettings gs = GrowthSettings::load(Cli::settings());
    // The CSV comes back as bytes. For stdout it is decoded as UTF-8 so it can go through the text
    // stream; the file gets the bytes unchanged.
    const QByteArray text = GrowthCompare::csv(GrowthCompare::forFlock(dm, id, gs).days);
    const QString out = Cli::option(args, QStringLiteral("--out"));
    if (out.isEmpty()) {
        Cli::out() << QString::fromUtf8(text);
        Cli::out().flush();
        return ExitDone;
    }
    QFile f(out);
    // Fails if the file cannot be opened, if write stores fewer bytes than the text has, or if
    // flush fails. errorString then gives the reason.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size() || !f.flush()) {
        Cli::err()
            << "flock days: "
            << Cli::tr(QStringLiteral("%1 kann nicht geschrieben werden: %2")).arg(out, f.errorString())
            << Qt::endl;
        return ExitFailed;
    }
    Cli::out() << out << Qt::endl;
    return ExitDone;
}

// Sets which target curve a flock is compared with, then recomputes the flock's growth to print
// the curve now in effect. The choice is read before the flock is checked, so an unknown curve
// name is reported even for a missing flock.
int target(AppContext& dm, const QStringList& args)
{
    const int id = flockOf(dm, args, "target");
    if (id == 0) return ExitUsage;
    TargetBook book(dm);
    const QString name = Cli::option(args, QStringLiteral("--curve"));
    TargetBook::Choice c;
    if (!name.isEmpty()) {
        const auto curve = book.curveNamed(name);
        if (!curve) {
            Cli::err()
                << "flock target: "
                << Cli::tr(QStringLiteral("Keine Sollkurve \"%1\"; siehe floka-cli target list")).arg(name)
                << Qt::endl;
            return ExitFailed;
        }
        // --curve takes precedence over --none and --breed; the choice records the curve's id
        // found by curveNamed.
        c = {TargetBook::ChoiceKind::Curve, curve->id};
    } else if (Cli::flag(args, QStringLiteral("--none")))
        c.kind = TargetBook::ChoiceKind::None;
    else if (!Cli::flag(args, QStringLiteral("--breed"))) {
        Cli::err() << "flock target: " << Cli::tr(QStringLiteral("--curve NAME, --none oder --breed angeben"))
                   << Qt::endl;
        return ExitUsage;
    }
    // flockOf accepts any positive --flock, so existence is checked here, before setChoice stores
    // anything.
    if (!FlockBook(dm).flock(id)) {
        Cli::err() << "flock target: " << Cli::tr(QStringLiteral("Diese Herde gibt es nicht")) << Qt::endl;
        return ExitFailed;
    }
    book.setChoice(id, c);
    const GrowthSettings gs = GrowthSettings::load(Cli::settings());
    // forFlock runs after setChoice, so g.curve reflects the stored choice; an empty curve prints
    // the "no target curve" line.
    const auto g = GrowthCompare::forFlock(dm, id, gs);
    Cli::out() << (g.curve ? Cli::tr(QStringLiteral("Herde %1 verglichen mit \"%2\""))
                                 .arg(QString::number(id), g.curve->name)
                           : Cli::tr(QStringLiteral("Herde %1 mit keiner Sollkurve verglichen")).arg(id))
               << Qt::endl;
    return ExitDone;
}

// Composes a PDF report of one flock into a PageStore and writes it with Cli::writePdf. --out must
// end in .pdf in any case, so a missing --out also fails. The report includes a forecast to a
// weight taken from --weight or from the saved setting.
int report(AppContext& dm, const QStringList& args)
{
    const QString out = Cli::option(args, QStringLiteral("--out"));
    if (!out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        Cli::err() << "flock report: " << Cli::tr(QStringLiteral("--out FILE.pdf fehlt")) << Qt::endl;
        return ExitUsage;
    }
    const int id = flockOf(dm, args, "report");
    if (id == 0) return ExitUsage;
    const int pos = Cli::speak(dm);
    const GrowthSettings gs = GrowthSettings::load(Cli::settings());
    const auto g = GrowthCompare::forFlock(dm, id, gs);
    // The forecast of --weight, else of the weight last asked for in the window.
    bool ok = true;
    // The saved Keys::GrowthForecastWeight setting is used as the option's default, so --weight
    // overrides it for this run only.
    const QString weightText =
        Cli::option(args, QStringLiteral("--weight"), Cli::settings().value(Keys::GrowthForecastWeight));
    const double weight = weightText.toDouble(&ok);
    // Text that is not a number, zero and negative weights are exit 2; unlike forecast, no upper
    // bound is checked here.
    if (!ok || weight <= 0) {
        Cli::err() << "flock report: " << Cli::tr(QStringLiteral("--weight nimmt ein Gewicht in Gramm"))
                   << Qt::endl;
        return ExitUsage;
    }
    // Report texts are translated through dm.tr, while the CLI's own messages use Cli::tr.
    const auto tr = [&dm](const QString& t) { return dm.tr(t); };
    const QLocale locale = UiLanguage::locale(pos);
    const GrowthForecast::Forecast f = GrowthForecast::forFlock(g, weight);
    GrowthChart chart = GrowthCompare::chartForFlock(dm, g, gs);
    // The forecast is attached to the chart, using the hatch date, before compose, so the chart
    // the report draws already contains it.
    GrowthForecast::attach(chart, f, g.flock.hatch);
    PageStore store;
    // compose fills the store and returns the page count that writePdf and the closing message
    // use.
    const int pages = FlockReport::compose(store, g, chart, FlockOverview::texts(dm, pos), tr, locale,
                                           FlockReport::extrasFor(dm, g, gs, f, tr, locale));
    if (!Cli::writePdf(out, store, pages, 300)) {
        Cli::err() << "flock report: " << Cli::tr(QStringLiteral("%1 kann nicht geschrieben werden")).arg(out)
                   << Qt::endl;
        return ExitFailed;
    }
    Cli::out() << Cli::tr(QStringLiteral("Seiten geschrieben: %1 in %2")).arg(QString::number(pages), out)
               << Qt::endl;
    return ExitDone;
}

// Exit codes of "alerts", for a schedule: 0 nothing to report, 1 alerts listed, 2 usage, 3 the
// check could not be made.
enum AlertExit { AlertsNone = 0, AlertsFound = 1, AlertsUsage = 2, AlertsFailed = 3 };

// An absent option leaves value as loaded from the settings. Text that is not a number, or a
// negative number, prints an error and returns false; 0 is accepted.
bool percentOption(const QStringList& args, const char* name, double& value)
{
    const QString text = Cli::option(args, QString::fromLatin1(name));
    if (text.isEmpty()) return true;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || v < 0) {
        Cli::err() << "flock alerts: "
                   << Cli::tr(QStringLiteral("%1 nimmt einen Prozentwert")).arg(QLatin1String(name))
                   << Qt::endl;
        return false;
    }
    value = v;
    return true;
}

// Lists the alerts of one house's newest flock, or of every flock without a check-out date. It
// always prints the header first. For each flock it writes one row per alert day (below_target,
// cv) and one row per scale pair that disagrees. The exit code tells whether any row was written.
int alerts(AppContext& dm, const QStringList& args)
{
    // The percentage options are written into this local copy only, so they apply to this run and
    // feed both forFlock and HouseCompare::scales below.
    GrowthSettings gs = GrowthSettings::load(Cli::settings());
    if (!percentOption(args, "--below", gs.alertBelowPct) || !percentOption(args, "--cv", gs.alertCvPct) ||
        !percentOption(args, "--scale", gs.scaleDiffPct))
        return AlertsUsage;
    FlockBook book(dm);
    QList<int> ids;
    const QString houseText = Cli::option(args, QStringLiteral("--house"));
    if (!houseText.isEmpty()) {
        int house = 0;
        if (!positiveInt(houseText, house)) {
            Cli::err() << "flock alerts: " << Cli::tr(QStringLiteral("--house nimmt die Stall-Nr"))
                       << Qt::endl;
            return AlertsUsage;
        }
        // A scheduled check of a house without a flock must not report all clear.
        const int id = book.newestFlock(house);
        if (id == 0) {
            Cli::err() << "flock alerts: " << Cli::tr(QStringLiteral("Stall %1 hat keine Herde")).arg(house)
                       << Qt::endl;
            return AlertsFailed;
        }
        ids << id;
    } else {
        // Flocks still in their house.
        for (const FlockRow& f : book.flocks())
            if (!f.checkOut.isValid()) ids << f.id;
    }
    const bool latest = Cli::flag(args, QStringLiteral("--latest"));
    auto& o = Cli::out();
    // Scale alerts fill the last four columns, the day alerts leave them empty.
    o << kAlertsHeader << '\n';
    int found = 0;
    for (const int id : ids) {
        const auto g = GrowthCompare::forFlock(dm, id, gs);
        QList<GrowthDay> days = g.days;
        // --latest keeps only the last weighing day, for example the fifth of five. An empty list
        // stays empty and a single day stays as it is.
        while (latest && days.size() > 1)
            days.removeFirst();
        for (const GrowthDay& d : days) {
            // Days with no alert are skipped; found counts every row written, day rows and scale
            // rows alike.
            if (!d.alert()) continue;
            ++found;
            QStringList why;
            // Both reasons can apply on one day and are then joined as "below_target+cv".
            if (d.belowTarget) why << QStringLiteral("below_target");
            if (d.cvHigh) why << QStringLiteral("cv");
            // Ten filled fields, then ",,,," adds the four empty scale columns, making the 14
            // columns of kAlertsHeader. Absent figures are empty fields.
            o << g.flock.house << ',' << id << ',' << isoDate(d.date) << ','
              << (d.age ? QString::number(*d.age) : QString()) << ',' << d.count << ','
              << QString::number(d.mean, 'f', 2) << ','
              << (d.target ? QString::number(*d.target, 'f', 1) : QString()) << ','
              << (d.deviationPct ? QString::number(*d.deviationPct, 'f', 2) : QString()) << ','
              << (d.cv ? QString::number(*d.cv, 'f', 2) : QString()) << ',' << why.join(QLatin1Char('+'))
              << ",,,,\n";
        }
        // Two scales of the house that disagree on a day of the flock.
        if (g.days.isEmpty()) continue;
        // The scale check spans check-in (or the first weighing day) to check-out (or the last
        // weighing day), so a flock still in the house ends at its newest day.
        QDate from = g.flock.checkIn.isValid() ? g.flock.checkIn : g.days.first().date;
        const QDate to = g.flock.checkOut.isValid() ? g.flock.checkOut : g.days.last().date;
        // With --latest the range starts at the last weighing day, matching the single day kept
        // above.
        if (latest) from = g.days.last().date;
        for (const ScalePair& p : HouseCompare::scales(dm, g.flock.house, from, to, gs)) {
            if (!p.alert) continue;
            ++found;
            // Age in days from hatch to the scale day; for example, a day ten days after hatch
            // gives 10. It is empty without a hatch date.
            const QString age =
                g.flock.hatch.isValid() ? QString::number(g.flock.hatch.daysTo(p.day)) : QString();
            // Fourteen fields in header order. Target, deviation and cv stay empty, alert is
            // "scale", and the last four name both scales, the other scale's mean and the
            // difference.
            const QStringList row = {QString::number(p.house),
                                     QString::number(id),
                                     isoDate(p.day),
                                     age,
                                     QString::number(p.count),
                                     QString::number(p.mean, 'f', 2),
                                     QString(),
                                     QString(),
                                     QString(),
                                     QStringLiteral("scale"),
                                     Cli::csvText(p.scale),
                                     Cli::csvText(p.otherScale),
                                     QString::number(p.otherMean, 'f', 2),
                                     QString::number(p.differencePct, 'f', 2)};
            o << row.join(QLatin1Char(',')) << '\n';
        }
    }
    o.flush();
    // Exit 0 also when there were no flocks to check, for example when every flock is checked out
    // and no --house was given.
    return found > 0 ? AlertsFound : AlertsNone;
}

// A figure that cannot be computed: an empty CSV field, null in JSON.
QString optNumber(const std::optional<double>& v, int decimals, bool json)
{
    // For example 3.14159 with 2 decimals gives "3.14"; an absent value gives null in JSON and an
    // empty field in CSV.
    return v ? QString::number(*v, 'f', decimals) : json ? QStringLiteral("null") : QString();
}

// An absent or invalid date is null in JSON or empty in CSV; a present one is quoted only in JSON.
QString optDate(const std::optional<QDate>& d, bool json)
{
    if (d && d->isValid()) return json ? jsonString(isoDate(*d)) : isoDate(*d);
    return json ? QStringLiteral("null") : QString();
}

// Exit codes of "forecast": 0 a date, 1 no forecast (the reason on stderr) or the check failed,
// 2 usage.
int forecast(AppContext& dm, const QStringList& args)
{
    // Options are declared here so that Cli::parse can reject unknown ones. --format defaults to
    // csv.
    QCommandLineParser p;
    p.addOptions({{QStringLiteral("house"), QString(), QStringLiteral("N")},
                  {QStringLiteral("flock"), QString(), QStringLiteral("ID")},
                  {QStringLiteral("weight"), QString(), QStringLiteral("G")},
                  {QStringLiteral("format"), QString(), QStringLiteral("csv|json"), QStringLiteral("csv")}});
    const QString cmd = QStringLiteral("flock forecast");
    if (!Cli::parse(p, cmd, args)) return ExitUsage;
    bool ok = false;
    const double weight = p.value(QStringLiteral("weight")).toDouble(&ok);
    const QString format = p.value(QStringLiteral("format"));
    // The weight must be above 0 and no more than TargetCsv::kMaxGrams grams.
    if (!ok || weight <= 0 || weight > TargetCsv::kMaxGrams) {
        Cli::err() << cmd << ": " << Cli::tr(QStringLiteral("--weight nimmt ein Gewicht in Gramm"))
                   << Qt::endl;
        return ExitUsage;
    }
    if (format != QLatin1String("csv") && format != QLatin1String("json")) {
        Cli::err() << cmd << ": " << Cli::tr(QStringLiteral("--format nimmt csv oder json")) << Qt::endl;
        return ExitUsage;
    }
    // flockOf reads the same raw args through Cli::option, not through the parser. A house given
    // without a flock is exit 1; a missing flock option is exit 2.
    const int id = flockOf(dm, args, "forecast");
    if (id == 0) return p.isSet(QStringLiteral("house")) ? ExitFailed : ExitUsage;
    const GrowthSettings gs = GrowthSettings::load(Cli::settings());
    const auto g = GrowthCompare::forFlock(dm, id, gs);
    // A --flock id that does not exist yields a growth result with flock id 0.
    if (g.flock.id == 0) {
        Cli::err() << cmd << ": " << Cli::tr(QStringLiteral("Diese Herde gibt es nicht")) << Qt::endl;
        return ExitFailed;
    }
    const GrowthForecast::Forecast f = GrowthForecast::forFlock(g, weight);
    const QLocale locale = UiLanguage::locale(Cli::speak(dm));
    const auto tr = [&dm](const QString& t) { return dm.tr(t); };
    // No forecast is exit 1, with the reason from GrowthForecast::text on stderr and nothing on
    // stdout.
    if (!f.ok()) {
        Cli::err() << cmd << ": " << GrowthForecast::text(f, tr, locale) << Qt::endl;
        return ExitFailed;
    }
    const bool json = format == QLatin1String("json");
    const QString method =
        f.method == GrowthForecast::Method::Curve ? QStringLiteral("curve") : QStringLiteral("linear");
    // An unknown age is null in JSON and an empty field in CSV, like the other optional fields.
    const QString age = f.age ? QString::number(*f.age) : json ? QStringLiteral("null") : QString();
    // JSON gives one object per run, with the weight in up to ten significant digits, so 2500
    // prints as 2500. CSV gives a single row of the kForecastHeader columns.
    const QString line =
        json ? QStringLiteral("{\"flock\":%1,\"house\":%2,\"weight\":%3,\"date\":%4,\"age\":%5,\"low\":%6,"
                              "\"high\":%7,\"method\":\"%8\"}")
                   .arg(QString::number(id), QString::number(g.flock.house), QString::number(weight, 'g', 10),
                        jsonString(isoDate(f.date)), age, optDate(f.low, true), optDate(f.high, true), method)
             : QStringList{isoDate(f.date), age, optDate(f.low, false), optDate(f.high, false), method}.join(
                   QLatin1Char(','));
    auto& o = Cli::out();
    // The header is printed only for CSV, so a JSON run prints exactly one line.
    if (!json) o << kForecastHeader << '\n';
    o << line << Qt::endl;
    return ExitDone;
}

// Compares every house returned by HouseCompare::compare on one day: the --date given, or else
// HouseCompare::newestDay. A --date that is set but not an ISO date is exit 2.
int compare(AppContext& dm, const QStringList& args)
{
    QCommandLineParser p;
    p.addOptions({{QStringLiteral("date"), QString(), QStringLiteral("DATE")},
                  {QStringLiteral("format"), QString(), QStringLiteral("csv|json"), QStringLiteral("csv")}});
    const QString cmd = QStringLiteral("flock compare");
    if (!Cli::parse(p, cmd, args)) return ExitUsage;
    const QString format = p.value(QStringLiteral("format"));
    if (format != QLatin1String("csv") && format != QLatin1String("json")) {
        Cli::err() << cmd << ": " << Cli::tr(QStringLiteral("--format nimmt csv oder json")) << Qt::endl;
        return ExitUsage;
    }
    QDate date;
    if (p.isSet(QStringLiteral("date"))) {
        date = QDate::fromString(p.value(QStringLiteral("date")), Qt::ISODate);
        if (!date.isValid()) {
            Cli::err()
                << cmd << ": "
                << Cli::tr(QStringLiteral("%1 nimmt ein Datum yyyy-MM-dd")).arg(QStringLiteral("--date"))
                << Qt::endl;
            return ExitUsage;
        }
    } else
        date = HouseCompare::newestDay(dm);
    const QList<HouseRow> rows = HouseCompare::compare(dm, date, GrowthSettings::load(Cli::settings()));
    const bool json = format == QLatin1String("json");
    auto& o = Cli::out();
    if (!json) o << kCompareHeader << '\n';
    QStringList items;
    for (const HouseRow& r : rows) {
        const QString age = r.age ? QString::number(*r.age) : json ? QStringLiteral("null") : QString();
        // count is meaningful only when the house has a weighing day, so otherwise it is null or
        // empty rather than a misleading 0.
        const QString count = r.day.isValid() ? QString::number(r.count)
                              : json          ? QStringLiteral("null")
                                              : QString();
        // The %1 to %9 group is filled first and %10 to %13 in a second call; lagging is a JSON
        // boolean, and in CSV it is 1 or 0.
        if (json)
            items << QStringLiteral(
                         "{\"house\":%1,\"flock\":%2,\"name\":%3,\"day\":%4,\"age\":%5,\"mean\":%6,"
                         "\"deviation_pct\":%7,\"gain_per_day\":%8,\"cv\":%9,\"uniformity\":%10,"
                         "\"count\":%11,\"peer_median\":%12,\"lagging\":%13}")
                         .arg(QString::number(r.house), QString::number(r.flockId), jsonString(r.flockName),
                              optDate(r.day, true), age, optNumber(r.mean, 2, true),
                              optNumber(r.deviationPct, 2, true), optNumber(r.gainPerDay, 2, true),
                              optNumber(r.cv, 2, true))
                         .arg(optNumber(r.uniformity, 2, true), count, optNumber(r.peerMedian, 2, true),
                              r.lagging ? QStringLiteral("true") : QStringLiteral("false"));
        else
            o << r.house << ',' << r.flockId << ',' << Cli::csvText(r.flockName) << ','
              << optDate(r.day, false) << ',' << age << ',' << optNumber(r.mean, 2, false) << ','
              << optNumber(r.deviationPct, 2, false) << ',' << optNumber(r.gainPerDay, 2, false) << ','
              << optNumber(r.cv, 2, false) << ',' << optNumber(r.uniformity, 2, false) << ',' << count << ','
              << optNumber(r.peerMedian, 2, false) << ',' << (r.lagging ? 1 : 0) << '\n';
    }
    // JSON rows are collected and printed as one array after the loop, while CSV rows are streamed
    // as they are built.
    if (json) o << '[' << items.join(QLatin1Char(',')) << ']' << Qt::endl;
    o.flush();
    return ExitDone;
}

// Checks the subcommand against the known names before opening the database, so an unknown name
// gives exit 2 without touching it. Each branch then builds its own CliDialogs and AppContext and
// returns the handler's exit code.
int runFlock(const QStringList& args)
{
    const QString sub = args.value(0);
    const QStringList rest = args.mid(1);
    static const QStringList subs = {
        QStringLiteral("list"),     QStringLiteral("checkin"), QStringLiteral("checkout"),
        QStringLiteral("stats"),    QStringLiteral("chart"),   QStringLiteral("days"),
        QStringLiteral("target"),   QStringLiteral("alerts"),  QStringLiteral("report"),
        QStringLiteral("forecast"), QStringLiteral("compare")};
    if (!subs.contains(sub)) {
        Cli::err()
            << "flock: "
            << Cli::tr(QStringLiteral(
                   "list, checkin, checkout, stats, chart, days, target, alerts, report, forecast oder "
                   "compare; siehe floka-cli help flock"))
            << Qt::endl;
        return ExitUsage;
    }
    // alerts has its own branch so that a closed database and a FlokaError both give 3, which a
    // schedule can tell apart from 1, meaning alerts listed.
    if (sub == QLatin1String("alerts")) {
        CliDialogs dialogs;
        AppContext dm(dialogs);
        Cli::speak(dm);
        // For every other subcommand a database that did not open gives exit 1.
        if (!dm.isOpen()) return AlertsFailed;
        try {
            return alerts(dm, rest);
        } catch (const FlokaError& e) {
            Cli::err() << "flock alerts: " << e.text() << Qt::endl;
            return AlertsFailed;
        }
    }
    CliDialogs dialogs;
    AppContext dm(dialogs);
    Cli::speak(dm);
    if (!dm.isOpen()) return ExitFailed;
    if (sub == QLatin1String("list")) return list(dm, rest);
    if (sub == QLatin1String("checkin")) return checkin(dm, dialogs, rest);
    if (sub == QLatin1String("checkout")) return checkout(dm, rest);
    if (sub == QLatin1String("stats")) return stats(dm, rest);
    if (sub == QLatin1String("days")) return days(dm, rest);
    if (sub == QLatin1String("report")) return report(dm, rest);
    if (sub == QLatin1String("target")) return target(dm, rest);
    // Only forecast and compare catch FlokaError here, reporting it with the subcommand name and
    // exit 1.
    if (sub == QLatin1String("forecast") || sub == QLatin1String("compare")) {
        try {
            return sub == QLatin1String("forecast") ? forecast(dm, rest) : compare(dm, rest);
        } catch (const FlokaError& e) {
            Cli::err() << "flock " << sub << ": " << e.text() << Qt::endl;
            return ExitFailed;
        }
    }
    // chart is the one name left after the checks above, so it is the fall-through.
    return chart(dm, rest);
}

// Passes the command name, its one-line summary, the usage text and runFlock as the handler to
// CliRegistrar's constructor. Keep the usage text in step with the options the handlers read.
CliRegistrar
    reg({QStringLiteral("flock"),
         QStringLiteral("flocks: list, check in or out, daily statistics, growth chart, target, alerts, "
                        "forecast and houses side by side"),
         QStringLiteral(
             "list [--format csv|json]\n"
             "       checkin --house N --name TEXT --breed TEXT --origin TEXT --hatch DATE --checkin DATE\n"
             "               [--checkout DATE] [--update]\n"
             "               (a house whose flock is checked out takes a new one; --update changes\n"
             "                the flock still in the house)\n"
             "       checkout (--flock ID | --house N) --date DATE\n"
             "       stats (--flock ID | --house N) [--format csv|json]\n"
             "       chart (--flock ID | --house N) --out FILE.png [--size WIDTHxHEIGHT]\n"
             "               [--lang de|en|cn|ru|es]\n"
             "       days (--flock ID | --house N) [--out FILE.csv]\n"
             "               (each weighing day with age, target, deviation, days ahead, gain, CV)\n"
             "       target (--flock ID | --house N) (--curve NAME | --none | --breed)\n"
             "       report (--flock ID | --house N) --out FILE.pdf [--weight G] [--lang de|en|cn|ru|es]\n"
             "               (with the forecast of G grams, default the weight last asked for in the\n"
             "                window, and the houses side by side on the flock's newest day)\n"
             "       alerts [--house N] [--below PCT] [--cv PCT] [--scale PCT] [--latest]\n"
             "               (alert below_target, cv, or scale: two scales of the house more than\n"
             "                PCT apart on a day, named in the last four columns;\n"
             "                exit 0: no alert, 1: alerts listed, 2: usage, 3: check failed or\n"
             "                the house has no flock)\n"
             "       forecast (--house N | --flock ID) --weight G [--format csv|json]\n"
             "               (the day the flock's mean reaches G grams with its range: along the\n"
             "                target curve, or on a straight line through the last 7 weighing days;\n"
             "                exit 0: a date, 1: no forecast, the reason on stderr (too few\n"
             "                weighing days, no growth, already reached, beyond the curve), 2: usage)\n"
             "       compare [--date DATE] [--format csv|json]\n"
             "               (every house with a flock in on DATE, default the newest weighing day,\n"
             "                sorted by deviation from target; lagging 1: more than the set points\n"
             "                below the median of the houses of similar age)\n"
             "       (--house N: the house's newest flock; earlier ones by --flock ID, see list;\n"
             "        dates are yyyy-MM-dd)"),
         runFlock});

} // namespace
