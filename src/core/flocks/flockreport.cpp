/*
 * Lays out the growth report on a PageStore. extrasFor() runs first and fills the forecast text
 * and the comparison data for the last day with weighings. compose() works out the page count and
 * stores it before drawing. It then prints the flock header and the chart image, splits the day
 * table across pages, and appends a comparison page when there are houses or scale pairs to
 * compare. Text is placed by its right edge per column, in page units.
 */
#include "core/flocks/flockreport.h"

#include "core/flocks/flockoverview.h"
#include "core/report/pagestore.h"
#include "core/report/reportrenderer.h"

#include <QImage>
#include <QPainter>

namespace {

const QString Font = QStringLiteral("DejaVu Sans");

// Right edges of the table's columns, in page units, for a portrait page 695 wide.
constexpr int kColumnRight[] = {110, 150, 200, 265, 320, 385, 450, 510, 570, 610, 655};

// Even columns print at y and odd columns 10 units lower. The rule at y+22 leaves y+28, where the
// caller starts the first row.
void tableHeader(PageStore& s, int page, int y, const TranslateFn& tr)
{
    const QStringList titles = {tr(QStringLiteral("Datum")),          tr(QStringLiteral("Alter")),
                                tr(QStringLiteral("Anzahl")),         tr(QStringLiteral("Durchschnitt")),
                                tr(QStringLiteral("95 % Konfidenz")), tr(QStringLiteral("Sollgewicht")),
                                tr(QStringLiteral("Abweichung")),     tr(QStringLiteral("Tage vor/zurück")),
                                tr(QStringLiteral("Zunahme/Tag")),    tr(QStringLiteral("VK")),
                                tr(QStringLiteral("Uniformität"))};
    // Titles stand in two staggered lines so that long words of any language fit.
    for (int c = 0; c < titles.size(); ++c)
        s.Printtext(page, kColumnRight[c], y + (c % 2) * 10, 6, 1, Font, titles.at(c), QStringLiteral("R"),
                    Qt::black);
    s.PrintLine(page, 40, y + 22, 655, y + 22, 1);
}

// Same layout as tableHeader with titles and right edges given by the caller; `right` needs at
// least as many entries as `titles`.
void headerRow(PageStore& s, int page, int y, const QStringList& titles, const QList<int>& right)
{
    for (int c = 0; c < titles.size(); ++c)
        s.Printtext(page, right.at(c), y + (c % 2) * 10, 6, 1, Font, titles.at(c), QStringLiteral("R"),
                    Qt::black);
    s.PrintLine(page, 40, y + 22, 655, y + 22, 1);
}

// The houses side by side and the scales of one house, on a page of their own.
void comparePage(PageStore& s, int page, const FlockReport::Extras& e, const TranslateFn& tr,
                 const QLocale& l)
{
    s.clearPage(page);
    s.Printtext(page, 40, 30, 14, 1, Font,
                tr(QStringLiteral("Ställe im Vergleich: %1")).arg(FlockOverview::shortDate(e.compareDate, l)),
                QStringLiteral("L"), Qt::black);
    s.Printtext(page, 655, 35, 8, 0, Font, QStringLiteral("%1 / <max>").arg(page), QStringLiteral("R"),
                Qt::black);
    const QList<int> houseRight = {70, 190, 230, 285, 340, 400, 450, 495, 545, 585, 640, 655};
    headerRow(s, page, 60,
              {tr(QStringLiteral("Stall-Nr")), tr(QStringLiteral("Herde")), tr(QStringLiteral("Alter")),
               tr(QStringLiteral("Durchschnitt")), tr(QStringLiteral("Abweichung")),
               tr(QStringLiteral("Median der anderen")), tr(QStringLiteral("Zunahme/Tag")),
               tr(QStringLiteral("VK")), tr(QStringLiteral("Uniformität")), tr(QStringLiteral("Anzahl")),
               tr(QStringLiteral("Wiegetag"))},
              houseRight);
    // A missing figure prints as NotComputed, not as a 0 that reads as measured. pct also writes
    // an explicit sign through signedNumber.
    const auto figure = [&l](const std::optional<double>& v, int decimals) {
        return v ? l.toString(*v, 'f', decimals) : NotComputed;
    };
    const auto pct = [&l](const std::optional<double>& v) {
        return v ? signedNumber(l, *v, 1) + QStringLiteral(" %") : NotComputed;
    };
    int y = 88;
    // Houses and scale pairs each take at most half of CompareRows, so both tables share the one
    // page.
    for (int i = 0; i < e.houses.size() && i < FlockReport::CompareRows / 2; ++i) {
        const HouseRow& h = e.houses.at(i);
        // Lagging houses: shaded, framed and in red, as the alert days are.
        if (h.lagging) s.PrintRectangle(page, 40, y - 1, 656, y + 14, QColor(240, 240, 240), Qt::red, 0);
        // Flock names are cut to 24 characters. Count and weighing day show only when the house
        // has a valid day.
        const QStringList c = {QString::number(h.house),
                               h.flockName.left(24),
                               h.age ? l.toString(*h.age) : NotComputed,
                               figure(h.mean, 1),
                               pct(h.deviationPct),
                               pct(h.peerMedian),
                               figure(h.gainPerDay, 1),
                               figure(h.cv, 1),
                               figure(h.uniformity, 1),
                               h.day.isValid() ? l.toString(h.count) : NotComputed,
                               h.day.isValid() ? FlockOverview::shortDate(h.day, l) : NotComputed};
        for (int col = 0; col < c.size(); ++col)
            s.Printtext(page, houseRight.at(col), y, 8, 0, Font, c.at(col), QStringLiteral("R"),
                        h.lagging ? Qt::red : Qt::black);
        y += 15;
    }
    y += 20;
    s.Printtext(page, 40, y, 10, 1, Font, tr(QStringLiteral("Waagen im selben Stall am selben Tag")),
                QStringLiteral("L"), Qt::black);
    y += 20;
    const QList<int> scaleRight = {70, 150, 230, 290, 370, 430, 490};
    headerRow(s, page, y,
              {tr(QStringLiteral("Stall-Nr")), tr(QStringLiteral("Datum")), tr(QStringLiteral("Waage")),
               tr(QStringLiteral("Durchschnitt")), tr(QStringLiteral("Andere Waage")),
               tr(QStringLiteral("Durchschnitt der anderen")), tr(QStringLiteral("Unterschied"))},
              scaleRight);
    // Starts the rows 28 below the header's y, the same gap the day table leaves after its header.
    y += 28;
    for (int i = 0; i < e.scales.size() && i < FlockReport::CompareRows / 2; ++i) {
        const ScalePair& p = e.scales.at(i);
        if (p.alert) s.PrintRectangle(page, 40, y - 1, 656, y + 14, QColor(240, 240, 240), Qt::red, 0);
        const QStringList c = {QString::number(p.house),
                               FlockOverview::shortDate(p.day, l),
                               p.scale,
                               l.toString(p.mean, 'f', 1),
                               p.otherScale,
                               l.toString(p.otherMean, 'f', 1),
                               l.toString(p.differencePct, 'f', 1) + QStringLiteral(" %")};
        for (int col = 0; col < c.size(); ++col)
            s.Printtext(page, scaleRight.at(col), y, 8, 0, Font, c.at(col), QStringLiteral("R"),
                        p.alert ? Qt::red : Qt::black);
        y += 15;
    }
}

} // namespace

// compareDate ends as the date of the last entry in g.days that has weighings. Without one, both
// comparison lists stay empty and compose adds no comparison page.
FlockReport::Extras FlockReport::extrasFor(AppContext& dm, const GrowthCompare::FlockGrowth& g,
                                           const GrowthSettings& s, const GrowthForecast::Forecast& f,
                                           const TranslateFn& tr, const QLocale& locale)
{
    Extras e;
    e.forecast = GrowthForecast::text(f, tr, locale);
    for (const GrowthDay& d : g.days)
        if (d.hasWeighings()) e.compareDate = d.date;
    if (!e.compareDate.isValid()) return e;
    e.houses = HouseCompare::compare(dm, e.compareDate, s);
    e.scales = HouseCompare::scalesOn(dm, e.compareDate, s);
    return e;
}

int FlockReport::compose(PageStore& s, const GrowthCompare::FlockGrowth& g, const GrowthChart& chart,
                         const GrowthChartTexts& texts, const TranslateFn& tr, const QLocale& uiLocale,
                         const Extras& extras)
{
    QLocale l = uiLocale;
    // Numbers print without group separators.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto& days = g.days;
    // Page 1 holds FirstPageRows days and each further page RowsPerPage, rounded up. Example: 30
    // days with FirstPageRows 10 and RowsPerPage 40 leave 20 extra rows, (20+39)/40 = 1, so 2 day
    // pages.
    const int extra = int(std::max<qsizetype>(0, days.size() - FirstPageRows));
    const int dayPages = 1 + (extra + RowsPerPage - 1) / RowsPerPage;
    const bool comparison = !extras.houses.isEmpty() || !extras.scales.isEmpty();
    // The comparison page, when there is one, is the last page.
    const int pages = dayPages + (comparison ? 1 : 0);
    s.clearPage(1);
    s.ausrichtung = QStringLiteral("Hoch");
    s.max = pages;
    s.pageCount = pages;

    // The chart at twice the page's resolution, so that it prints sharp.
    QImage img(1230, 620, QImage::Format_RGB32);
    drawGrowthChart(img, chart, texts);

    int row = 0;
    for (int page = 1; page <= dayPages; ++page) {
        s.seite = page;
        s.seite2 = page;
        // Page 1 was already cleared before the loop.
        if (page > 1) s.clearPage(page);
        s.Printtext(page, 40, 30, 14, 1, Font,
                    tr(QStringLiteral("Wachstumskurve: %1")).arg(g.flock.name),
                    QStringLiteral("L"), Qt::black);
        s.Printtext(page, 655, 35, 8, 0, Font, QStringLiteral("%1 / <max>").arg(page), QStringLiteral("R"),
                    Qt::black);
        int y = 60;
        if (page == 1) {
            const QString line = tr(QStringLiteral("Stall-Nr: %1   Tierart: %2   Schlupfdatum: %3"))
                                     .arg(QString::number(g.flock.house), g.flock.breed,
                                          FlockOverview::shortDate(g.flock.hatch, l));
            s.Printtext(page, 40, y, 9, 0, Font, line, QStringLiteral("L"), Qt::black);
            s.Printtext(page, 40, y + 15, 9, 0, Font,
                        tr(QStringLiteral("Sollgewicht nach: %1"))
                            .arg(g.curve ? g.curve->name : tr(QStringLiteral("Keine Sollkurve"))),
                        QStringLiteral("L"), Qt::black);
            if (!extras.forecast.isEmpty())
                s.Printtext(page, 40, y + 30, 9, 1, Font, extras.forecast, QStringLiteral("L"), Qt::black);
            s.Logo(page, ChartPicture, 40, 110, 655, 420);
            // The record took the shared picture of that number; this report carries its own.
            s.pictures.insert(ChartPicture, img);
            // On page 1 the day table starts below the chart; on later pages it starts at 60.
            y = 435;
        }
        tableHeader(s, page, y, tr);
        y += 28;
        const int rows = page == 1 ? FirstPageRows : RowsPerPage;
        // `row` carries across pages, so each page continues where the previous one stopped. The
        // loop also ends once the days run out.
        for (int r = 0; r < rows && row < days.size(); ++r, ++row) {
            const GrowthDay& d = days.at(row);
            // Alert days: shaded, framed and written in red (the report's palette has 16 colours).
            if (d.alert()) s.PrintRectangle(page, 40, y - 1, 656, y + 14, QColor(240, 240, 240), Qt::red, 0);
            // The printed table has no column for the uniformity within ±15 %.
            const QStringList c = dayCells(d, l, DayCellStyle::Print).mid(0, int(DayColumn::Uniformity15));
            for (int col = 0; col < c.size(); ++col)
                s.Printtext(page, kColumnRight[col], y, 8, 0, Font, c.at(col), QStringLiteral("R"),
                            d.alert() ? Qt::red : Qt::black);
            y += 15;
        }
    }
    if (comparison) {
        s.seite = pages;
        s.seite2 = pages;
        comparePage(s, pages, extras, tr, l);
    }
    return pages;
}
