/*
 * Renders the phone pages as complete HTML documents. frame() wraps each body with the shared
 * style sheet, and houses(), flock(), series() and the three error pages each return a status code
 * with such a page. Texts are written in German and passed through tr(), which the constructor
 * sets to the chosen language; esc() escapes texts where they go into markup. The house cards,
 * growth chart, day table and histogram read their data through FlockBook, GrowthCompare,
 * Evaluation and a direct query for the newest series. Pages share only the locale and language
 * fixed at construction.
 */
#include "core/web/webpages.h"

#include "core/analysis/evaluation.h"
#include "core/analysis/statblock.h"
#include "core/app/clock.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/db/queryrows.h"
#include "core/db/sqldate.h"
#include "core/flocks/flockbook.h"
#include "core/flocks/flockoverview.h"
#include "core/i18n/translator.h"
#include "core/i18n/uilocale.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSvgGenerator>

namespace {

// The style of every page: one column, large type, nothing wider than the screen.
const char* const Style = R"(
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%}
body{margin:0;padding:12px;font:16px/1.4 system-ui,"DejaVu Sans","Noto Sans CJK SC",sans-serif;color:#1b1b1b;background:#f4f5f2;overflow-wrap:anywhere}
main{max-width:960px;margin:0 auto}
h1{font-size:1.35em;margin:.2em 0 .6em}
h2{font-size:1.1em;margin:0 0 .4em}
a{color:#0b57a4}
nav{margin-bottom:.6em}
.card{background:#fff;border-radius:10px;padding:12px;margin:0 0 12px;box-shadow:0 1px 2px rgba(0,0,0,.15)}
.alert{border-left:6px solid #c62828}
.alerttext{color:#b71c1c;font-weight:600;margin:.3em 0}
.sub{color:#555;font-size:.9em;margin:0 0 .5em}
dl.figures{display:grid;grid-template-columns:repeat(auto-fill,minmax(140px,1fr));gap:6px 12px;margin:.4em 0}
dl.figures div{min-width:0}
dt{font-size:.8em;color:#555}
dd{margin:0;font-size:1.15em;font-weight:600}
.links a{display:inline-block;margin:.3em 1em .1em 0;padding:.35em 0}
svg{display:block;width:100%;height:auto;background:#fff}
.days{overflow-x:auto;margin:0 0 12px}
table{width:100%;border-collapse:collapse;font-size:.82em;background:#fff}
th,td{padding:4px 2px;text-align:right;border-bottom:1px solid #e2e2e2;vertical-align:top;overflow-wrap:normal}
td{white-space:nowrap}
td small{font-size:.8em}
th{font-weight:600;font-size:.75em;color:#333;background:#eef0ea}
th:first-child,td:first-child{text-align:left}
tr.alert td{background:#fde4e4}
.wide{display:none}
@media (min-width:700px){.wide{display:table-cell}table{font-size:.95em}}
small{color:#555}
)";

// toHtmlEscaped also escapes double quotes, so this serves element text and the double-quoted
// attribute values used here.
QString esc(const QString& s)
{
    return s.toHtmlEscaped();
}

// Both parts are escaped here, so callers pass plain text. An empty value still gives its cell,
// keeping its place in the grid.
QString figureItem(const QString& title, const QString& value)
{
    return QStringLiteral("<div><dt>%1</dt><dd>%2</dd></div>").arg(esc(title), esc(value));
}

struct NewestSeries
{
    int id = 0;
    QDateTime date;
    QString serial;
};

// Picks the newest by date, and on equal dates the higher _id. With no series for the house the id
// stays 0, which series() takes as none. A failing query throws from execOrThrow.
NewestSeries newestSeries(AppContext& dm, int house)
{
    QSqlQuery q(dm.connection());
    q.prepare(QStringLiteral("SELECT _id, date, dev_sn FROM testseries WHERE houses_id = :house "
                             "ORDER BY date DESC, _id DESC LIMIT 1"));
    q.bindValue(QStringLiteral(":house"), house);
    execOrThrow(q);
    NewestSeries s;
    if (QueryRows::next(q)) {
        s.id = q.value(0).toInt();
        s.date = SqlDate::fromVariant(q.value(1));
        s.serial = q.value(2).toString();
    }
    return s;
}

} // namespace

WebPages::WebPages(AppContext& dm, int language) : m_dm(dm), m_language(language)
{
    m_locale = UiLanguage::locale(language);
    // Without group separators a German locale shows 1234.5 as 1234,5, not 1.234,5.
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
    try {
        m_dm.translator().startLanguage(UiLanguage::codeOfPosition(language));
    } catch (const FlokaError&) {
        // Without a readable translation file the pages stay German, all of them.
    }
}

QString WebPages::tr(const QString& german)
{
    return m_dm.tr(german);
}

QByteArray WebPages::frame(const QString& title, const QString& body, const QString& back)
{
    // Only the language part of the locale name is used, so de_DE gives de.
    const QString lang = m_locale.name().section(QLatin1Char('_'), 0, 0);
    QString nav;
    // Without a back text no navigation is drawn, as on the overview and the access pages.
    if (!back.isEmpty())
        nav = QStringLiteral("<nav><a href=\"/\">%1</a></nav>").arg(esc(back));
    // The title appears twice, in <title> and in <h1>. body is inserted as given, so callers must
    // have escaped their texts.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                          "<meta name=\"robots\" content=\"noindex\">"
                          "<title>%2</title><style>%3</style></head>\n<body><main>%4<h1>%2</h1>\n%5</main></body></html>\n")
        .arg(lang, esc(title), QString::fromLatin1(Style), nav, body)
        .toUtf8();
}

WebPages::Page WebPages::houses()
{
    FlockBook book(m_dm);
    QList<int> houseNumbers;
    // Each house number is taken once, however many flocks it had, then sorted ascending.
    for (const FlockRow& f : book.flocks())
        if (!houseNumbers.contains(f.house)) houseNumbers << f.house;
    std::sort(houseNumbers.begin(), houseNumbers.end());
    const GrowthSettings gs = GrowthSettings::load();
    QString body;
    for (const int house : houseNumbers) {
        // The newest flock on its card, the house's earlier flocks linked below it.
        const QList<FlockRow> ofHouse = book.flocksOfHouse(house);
        if (ofHouse.isEmpty()) continue;
        body +=
            houseCard(ofHouse.first(), GrowthCompare::forFlock(m_dm, ofHouse.first().id, gs), ofHouse.mid(1));
    }
    // With no flocks at all the body is only this message.
    if (houseNumbers.isEmpty())
        body = QStringLiteral("<p>%1</p>").arg(esc(tr(QStringLiteral("Es ist keine Herde eingestallt."))));
    return {200, frame(tr(QStringLiteral("Herden")), body)};
}

QString WebPages::houseCard(const FlockRow& f, const GrowthCompare::FlockGrowth& g,
                            const QList<FlockRow>& earlier)
{
    const QLocale& l = m_locale;
    // Keeps the last day in g.days that has weighings; without one the card says there is no
    // weighing yet.
    const GrowthDay* newest = nullptr;
    for (const GrowthDay& d : g.days)
        if (d.hasWeighings()) newest = &d;
    QString sub;
    // A checked-out flock shows its checkout date, otherwise its age in days from hatch to the
    // clock's today. With neither, the breed alone makes the subtitle.
    if (f.checkOut.isValid())
        sub = tr(QStringLiteral("Ausgestallt am %1")).arg(FlockOverview::shortDate(f.checkOut, l));
    else if (f.hatch.isValid())
        sub = tr(QStringLiteral("Alter: %1 Tage")).arg(l.toString(f.hatch.daysTo(Clock::instance().now().date())));
    if (!f.breed.isEmpty()) sub += (sub.isEmpty() ? QString() : QStringLiteral(" · ")) + f.breed;

    QString figures;
    QString alert;
    if (newest) {
        const GrowthDay& d = *newest;
        figures += figureItem(tr(QStringLiteral("Neueste Wägung")), FlockOverview::shortDate(d.date, l));
        if (d.age) figures += figureItem(tr(QStringLiteral("Alter")), l.toString(*d.age));
        figures += figureItem(tr(QStringLiteral("Durchschnitt")), l.toString(d.mean, 'f', 1) + QStringLiteral(" g"));
        // A comparison without a target stays empty, as in the window's table.
        figures += figureItem(tr(QStringLiteral("Abweichung")),
                              d.deviationPct ? signedNumber(l, *d.deviationPct, 1) + QStringLiteral(" %")
                                             : QString());
        figures += figureItem(tr(QStringLiteral("Zunahme/Tag")),
                              d.gainPerDay ? l.toString(*d.gainPerDay, 'f', 1) + QStringLiteral(" g") : QString());
        // CV and uniformity show NotComputed when missing, while deviation and gain show nothing.
        figures += figureItem(tr(QStringLiteral("VK")),
                              d.cv ? l.toString(*d.cv, 'f', 1) + QStringLiteral(" %") : NotComputed);
        figures += figureItem(tr(QStringLiteral("Uniformität")),
                              d.uniformity ? l.toString(*d.uniformity, 'f', 1) + QStringLiteral(" %") : NotComputed);
        if (d.alert())
            alert = QStringLiteral("<p class=\"alerttext\">%1</p>")
                        .arg(esc(tr(QStringLiteral("Alarm: unter Sollgewicht oder VK zu hoch"))));
    }
    // The first arg fills %1, the class suffix " alert" only when there is an alert text; the
    // second fills %2 with the house number.
    QString out = QStringLiteral("<section class=\"card%1\" id=\"house-%2\">").arg(alert.isEmpty() ? QString() : QStringLiteral(" alert")).arg(f.house);
    out += QStringLiteral("<h2>%1</h2>").arg(esc(tr(QStringLiteral("Stall %1 · %2")).arg(QString::number(f.house), f.name)));
    if (!sub.isEmpty()) out += QStringLiteral("<p class=\"sub\">%1</p>").arg(esc(sub));
    out += alert;
    if (newest)
        out += QStringLiteral("<dl class=\"figures\">%1</dl>").arg(figures);
    else
        out += QStringLiteral("<p>%1</p>").arg(esc(tr(QStringLiteral("Noch keine Wägung."))));
    out += QStringLiteral("<p class=\"links\"><a href=\"/flock/%1\">%2</a><a href=\"/house/%3/series\">%4</a></p></section>\n")
               .arg(f.id)
               .arg(esc(tr(QStringLiteral("Wachstumskurve"))))
               .arg(f.house)
               .arg(esc(tr(QStringLiteral("Neueste Messreihe"))));
    if (!earlier.isEmpty()) {
        QString links;
        for (const FlockRow& e : earlier)
            links += QStringLiteral("<a href=\"/flock/%1\">%2</a>").arg(e.id).arg(esc(stay(e)));
        // Inserts the earlier flocks' links just before the closing "</section>\n" the line above
        // ended with, so they stay inside the card.
        out.insert(out.size() - QStringLiteral("</section>\n").size(),
                   QStringLiteral("<p class=\"sub\">%1</p><p class=\"links earlier\">%2</p>")
                       .arg(esc(tr(QStringLiteral("Frühere Herden"))), links));
    }
    return out;
}

QByteArray WebPages::chartSvg(const GrowthChart& chart, const GrowthChartTexts& texts, const QString& title)
{
    // Drawn at about a phone's width, so that its lines and words keep their size when the
    // browser scales it to the screen.
    constexpr int W = 640;
    constexpr int H = 420;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator gen;
    gen.setOutputDevice(&buffer);
    gen.setSize(QSize(W, H));
    gen.setViewBox(QRect(0, 0, W, H));
    gen.setTitle(title);
    {
        // The painter must end before the buffer is read, since QSvgGenerator finishes its output
        // when painting ends.
        QPainter p(&gen);
        drawGrowthChart(p, W, H, chart, texts);
    }
    QByteArray svg = buffer.data();
    // Inline in the page: no XML prolog, and the width comes from the page's style.
    const qsizetype start = svg.indexOf("<svg");
    // Drops anything before the root element; when "<svg" is at 0 or missing nothing is removed.
    if (start > 0) svg.remove(0, start);
    // Removes the first two width or height attributes of the root element, in either order,
    // keeping its other attributes, so the page style sets the size. It matches only at the start,
    // which the removal above ensures.
    static const QRegularExpression size(QStringLiteral("^<svg([^>]*?)\\s(?:width|height)=\"[^\"]*\"([^>]*?)\\s(?:width|height)=\"[^\"]*\""));
    QString text = QString::fromUtf8(svg);
    text.replace(size, QStringLiteral("<svg\\1\\2 role=\"img\" id=\"growth-chart\""));
    return text.toUtf8();
}

WebPages::Page WebPages::flock(int flockId)
{
    const GrowthSettings gs = GrowthSettings::load();
    const GrowthCompare::FlockGrowth g = GrowthCompare::forFlock(m_dm, flockId, gs);
    // An unknown flock id comes back with id 0 and gets the 404 page.
    if (g.flock.id == 0) return notFound();
    const FlockRow& f = g.flock;
    const QLocale& l = m_locale;
    QString body;
    QStringList facts;
    facts << stay(f);
    if (f.hatch.isValid())
        facts << tr(QStringLiteral("Schlupfdatum: %1")).arg(FlockOverview::shortDate(f.hatch, l));
    if (!f.breed.isEmpty()) facts << f.breed;
    if (g.curve) facts << tr(QStringLiteral("Sollkurve: %1")).arg(g.curve->name);
    body += QStringLiteral("<p class=\"sub\">%1</p>").arg(esc(facts.join(QStringLiteral(" · "))));
    const GrowthChart chart = GrowthCompare::chartForFlock(m_dm, g, gs);
    const GrowthChartTexts texts = FlockOverview::texts(m_dm, m_language, UiLanguage::locale(m_language));
    body += QStringLiteral("<section class=\"card\">%1</section>\n")
                .arg(QString::fromUtf8(chartSvg(chart, texts, tr(QStringLiteral("Wachstumskurve")))));
    body += forecastSection(g);
    body += dayTable(g.days);
    const QString title = tr(QStringLiteral("Stall %1 · %2")).arg(QString::number(f.house), f.name);
    return {200, frame(title, body, tr(QStringLiteral("Alle Herden")))};
}

QString WebPages::stay(const FlockRow& f)
{
    // An earlier flock of the house is told apart by its name and its stay.
    const QString in = FlockOverview::shortDate(f.checkIn, m_locale);
    // A flock still in the house shows "name: since date"; a finished stay shows "name: in – out",
    // which has no words to translate.
    if (!f.checkOut.isValid()) return tr(QStringLiteral("%1: seit %2")).arg(f.name, in);
    return QStringLiteral("%1: %2 – %3").arg(f.name, in, FlockOverview::shortDate(f.checkOut, m_locale));
}

QString WebPages::forecastSection(const GrowthCompare::FlockGrowth&)
{
    // The flocks compute no forecast yet; when they do, its figures are shown here, between
    // the chart and the table of days.
    return {};
}

QString WebPages::dayTable(const QList<GrowthDay>& days)
{
    const QLocale& l = m_locale;
    // Words are never broken inside; should a language's titles still not fit a narrow screen, the
    // table scrolls within its own box and the page stays put.
    QString out = QStringLiteral("<div class=\"days\"><table id=\"days\"><thead><tr>");
    // The flag marks columns given class "wide": hidden on narrow screens, shown from 700 px wide
    // by the style.
    const QList<QPair<QString, bool>> heads = {
        {tr(QStringLiteral("Alter")), false},          {tr(QStringLiteral("Anzahl")), false},
        {tr(QStringLiteral("Durchschnitt")), false},   {tr(QStringLiteral("95 % Konfidenz")), true},
        {tr(QStringLiteral("Sollgewicht")), true},     {tr(QStringLiteral("Abweichung")), false},
        {tr(QStringLiteral("Tage vor/zurück")), true}, {tr(QStringLiteral("Zunahme/Tag")), false},
        {tr(QStringLiteral("VK")), false},             {tr(QStringLiteral("Uniformität")), false}};
    // A title may break after a slash ("Gain/<wbr>day"), never inside a word.
    for (const auto& [h, wide] : heads) {
        const QString title = esc(h).replace(QLatin1Char('/'), QStringLiteral("/<wbr>"));
        out += wide ? QStringLiteral("<th class=\"wide\">%1</th>").arg(title) : QStringLiteral("<th>%1</th>").arg(title);
    }
    out += QStringLiteral("</tr></thead><tbody>\n");
    // Newest first: the day the farmer asks about is at the top.
    for (auto it = days.crbegin(); it != days.crend(); ++it) {
        const GrowthDay& d = *it;
        // The date and the count share the first cell; the uniformity within ±15 % has no column.
        const QStringList all = dayCells(d, l, DayCellStyle::Screen);
        // The slice runs from Mean up to, but not including, Uniformity15.
        const QStringList cells = all.mid(int(DayColumn::Mean), int(DayColumn::Uniformity15) - int(DayColumn::Mean));
        // data-date carries each row's ISO date, e.g. 2024-03-05, whatever the page language.
        out += QStringLiteral("<tr%1 data-date=\"%2\"><td>%3<br><small>%4</small></td><td>%5</td>")
                   .arg(d.alert() ? QStringLiteral(" class=\"alert\"") : QString(), d.date.toString(Qt::ISODate),
                        esc(all.at(int(DayColumn::Age))), esc(all.at(int(DayColumn::Date))),
                        esc(all.at(int(DayColumn::Count))));
        for (int c = 0; c < cells.size(); ++c) {
            // Slice cell c sits under heads entry c + 2, since age with date and the count come
            // first. So c 1, 2 and 4 are the confidence, target and days columns, and they must
            // match the true flags in heads.
            const bool wide = c == 1 || c == 2 || c == 4;
            out += (wide ? QStringLiteral("<td class=\"wide\">%1</td>") : QStringLiteral("<td>%1</td>")).arg(esc(cells.at(c)));
        }
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</tbody></table></div>\n");
    return out;
}

WebPages::Page WebPages::series(int house)
{
    const NewestSeries s = newestSeries(m_dm, house);
    const QString title = tr(QStringLiteral("Stall %1 · Neueste Messreihe")).arg(house);
    // A house without a series gets a normal 200 page with a message, not a 404.
    if (s.id == 0)
        return {200, frame(title, QStringLiteral("<p>%1</p>").arg(esc(tr(QStringLiteral("Noch keine Wägung.")))),
                           tr(QStringLiteral("Alle Herden")))};
    // The evaluation covers only the newest series, as the current one, in the saved weight unit.
    Selection sel;
    sel.selectedIds = {s.id};
    sel.currentId = s.id;
    sel.unit = WeightUnit::load();
    Evaluation ev(m_dm, m_dm.translator());
    ev.histo.setItem(Histogram::AutoItem);
    ev.evaluate(sel, false);
    QString body = QStringLiteral("<p class=\"sub\">%1 · %2</p>")
                       .arg(esc(UiLanguage::shortDateTime(s.date, m_locale)), esc(s.serial));
    // The statistics block of the main window, cell for cell: title and value in turn.
    const StatBlock block = ev.statBlock(UiLanguage::Position(m_language));
    QString figures;
    for (int r = 0; r < block.rows; ++r) {
        QStringList cells;
        // Empty cells are skipped, and the rest pair up as title and value; an odd cell left over
        // is dropped.
        for (int c = 0; c < block.cols; ++c)
            if (!block.cell(r, c).isEmpty()) cells << block.cell(r, c);
        for (int c = 0; c + 1 < cells.size(); c += 2)
            figures += figureItem(cells.at(c), cells.at(c + 1));
    }
    body += QStringLiteral("<section class=\"card\"><dl class=\"figures\" id=\"figures\">%1</dl></section>\n").arg(figures);
    const Histogram& h = ev.histo;
    const bool pounds = ev.sel.unit.isPounds();
    const auto classText = [&](int v) {
        // In pounds the class bounds are held in tenths, so 123 shows as 12.3 in the locale's
        // form.
        return pounds ? m_locale.toString(v / 10.0, 'f', 1) : m_locale.toString(v);
    };
    // The histogram as bars over the classes, each with its count as a title.
    constexpr int W = 640, H = 300, Left = 8, Right = 8, Top = 12, Bottom = 40;
    QString svg = QStringLiteral("<svg viewBox=\"0 0 %1 %2\" role=\"img\" id=\"histogram\" xmlns=\"http://www.w3.org/2000/svg\">"
                                 "<title>%3</title>")
                      .arg(W).arg(H).arg(esc(tr(QStringLiteral("Histogramm"))));
    // Starting at 1 keeps the bar height's division from being by zero when every class is empty.
    int largest = 1;
    for (int i = 1; i <= h.n; ++i)
        largest = std::max(largest, h.barCount(i));
    // With no classes bw is 0 and no bars are drawn.
    const double bw = h.n > 0 ? double(W - Left - Right) / h.n : 0;
    const int plotH = H - Top - Bottom;
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#333\"/>").arg(Left).arg(H - Bottom).arg(W - Right);
    for (int i = 1; i <= h.n; ++i) {
        const int count = h.barCount(i);
        // Rounds lower down to a multiple of classWidth, then steps i - 1 classes. Example: lower
        // 1234, width 50 gives bar 1 from 1200 and bar 2 from 1250, titled 1250–1299.
        const int from = (h.lower / h.classWidth + i - 1) * h.classWidth;
        // The tallest bar fills plotH, which is 248 here; a count of 5 beside a largest of 10 is
        // 124 high.
        const double bh = double(count) * plotH / largest;
        svg += QStringLiteral("<rect class=\"bar\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#2e7d32\">"
                              "<title>%5–%6: %7</title></rect>")
                   .arg(Left + (i - 1) * bw + 1, 0, 'f', 1)
                   .arg(H - Bottom - bh, 0, 'f', 1)
                   .arg(std::max(bw - 2, 1.0), 0, 'f', 1)
                   .arg(bh, 0, 'f', 1)
                   .arg(classText(from), classText(from + h.classWidth - 1))
                   .arg(count);
    }
    const QStringList labels = Histogram::axisLabels(h.lower, h.upper, pounds, tr(ev.sel.unit.name), m_locale);
    for (int k = 0; k < labels.size(); ++k) {
        // Labels are spread evenly, and a single label sits at Left. Five labels land at 8, 164,
        // 320, 476 and 632.
        const double x = Left + double(W - Left - Right) * k / std::max<qsizetype>(labels.size() - 1, 1);
        // The first label is anchored at its start and the last at its end, so neither runs past
        // the picture's edge.
        const char* anchor = k == 0 ? "start" : k + 1 == labels.size() ? "end" : "middle";
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"20\" text-anchor=\"%3\" fill=\"#333\">%4</text>")
                   .arg(x, 0, 'f', 1)
                   .arg(H - 12)
                   .arg(QLatin1String(anchor), esc(labels.at(k)));
    }
    svg += QStringLiteral("</svg>");
    body += QStringLiteral("<section class=\"card\"><h2>%1</h2>%2</section>\n").arg(esc(tr(QStringLiteral("Histogramm"))), svg);
    return {200, frame(title, body, tr(QStringLiteral("Alle Herden")))};
}

WebPages::Page WebPages::forbidden()
{
    const QString body = QStringLiteral("<p>%1</p>").arg(esc(tr(QStringLiteral(
        "Diese Seite braucht den Link mit dem Zugangscode. Sie finden ihn am Farm-PC in Floka unter "
        "Einstellungen > Ansicht für das Telefon: öffnen Sie ihn oder scannen Sie den QR-Code dort."))));
    // No back link: this page is shown without a valid access code.
    return {403, frame(tr(QStringLiteral("Kein Zugang")), body)};
}

WebPages::Page WebPages::notFound()
{
    // The page has no body, only its title and the link back to all flocks.
    return {404, frame(tr(QStringLiteral("Seite nicht gefunden")), QString(), tr(QStringLiteral("Alle Herden")))};
}

WebPages::Page WebPages::tooManyRequests()
{
    const QString body = QStringLiteral("<p>%1</p>").arg(esc(tr(QStringLiteral("Bitte warten Sie einen Moment und laden Sie die Seite dann neu."))));
    return {429, frame(tr(QStringLiteral("Zu viele Anfragen")), body)};
}
