#include "core/printout/evaluationreport.h"

#include "core/analysis/evaluation.h"
#include "core/analysis/statblock.h"
#include "core/app/clock.h"
#include "core/app/eventlog.h"
#include "core/app/settings.h"
#include "core/db/database.h"
#include "core/db/queryrows.h"
#include "core/db/sqldate.h"
#include "core/i18n/translator.h"
#include "core/i18n/uilocale.h"
#include "core/printout/branding.h"
#include "core/printout/builtinpictures.h"
#include "core/report/pagestore.h"
#include "core/report/reportpictures.h"

#include <QColor>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QSqlQuery>
#include <cmath>

namespace {

const QString Arial = QStringLiteral("Arial");
const QString Left = QStringLiteral("L");
const QString Right = QStringLiteral("R");
const QString Centre = QStringLiteral("Z");

constexpr int FirstPageRows = 100;
constexpr int LaterPageRows = 160;
constexpr int ColumnStep = 155;
// Texts inside the header box end here, a few units inside its right frame at 652.
constexpr int HeaderTextRight = 647;

// Heading underline from/to x of the four list columns.
constexpr std::array<std::array<int, 2>, 4> UnderlineFirst{{{49, 189}, {204, 344}, {357, 497}, {512, 652}}};
constexpr std::array<std::array<int, 2>, 4> UnderlineLater{{{47, 187}, {202, 342}, {357, 497}, {512, 652}}};

} // namespace

EvaluationReport::EvaluationReport(Database& db, Translator& translator, EventLog& log,
                                   const Evaluation& eval, PageStore& store)
    : m_db(db), m_translator(translator), m_log(log), m_eval(eval), m_head(eval.identity), m_store(store)
{
}

int EvaluationReport::screenWidth(const QString& text, int size, bool bold) const
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    // One font and its metrics per size, and each text measured once: a long report asks for
    // three widths per row, and every page repeats its header's texts.
    Widths& w = m_widths[size * 2 + (bold ? 1 : 0)];
    if (!w.metrics) {
        QFont f(Arial);
        f.setBold(bold);
        f.setPixelSize(qRound(size * 96.0 / 72.0));
        w.metrics = std::make_shared<QFontMetricsF>(f);
    }
    const auto known = w.byText.constFind(text);
    if (known != w.byText.constEnd()) return known.value();
    const int width = int(std::ceil(w.metrics->horizontalAdvance(text)));
    if (w.byText.size() < 4096) w.byText.insert(text, width);
    return width;
}

QLocale EvaluationReport::locale() const
{
    QLocale l = UiLanguage::locale(language);
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l;
}

QString EvaluationReport::tr(const QString& german) const
{
    return m_translator.translate(german);
}

void EvaluationReport::text(int x, int y, int size, int style, const QString& s, const QString& align,
                             const QColor& colour)
{
    m_store.Printtext(m_store.seite, x, y, size, style, Arial, s, align, colour);
}

int EvaluationReport::expectedPages(int anzahl)
{
    return int(std::ceil(double(anzahl - FirstPageRows) / LaterPageRows)) + 1;
}

EvaluationReport::Columns EvaluationReport::columnsFor(UiLanguage::Position language)
{
    switch (language) {
    case UiLanguage::Chinese:
        return {{52, 159, 258, 352, 460, 562}, {92, 204, 298, 392, 525, 622}};
    case UiLanguage::English:
        return {{52, 152, 236, 322, 444, 527}, {89, 202, 279, 392, 487, 607}};
    case UiLanguage::Russian:
        return {{52, 152, 244, 331, 448, 552}, {92, 193, 286, 391, 515, 632}};
    case UiLanguage::Spanish:
        return {{52, 152, 242, 337, 432, 552}, {92, 197, 282, 377, 472, 637}};
    default:
        return {{52, 152, 232, 307, 432, 527}, {92, 197, 267, 387, 472, 612}};
    }
}

QString EvaluationReport::genderSign(Gender g)
{
    if (g == Gender::Female) return QStringLiteral("\u2640");
    if (g == Gender::Male) return QStringLiteral("\u2642");
    return QString();
}

QString EvaluationReport::weightText(double valu, int mt, int gn) const
{
    const WeightUnit& unit = m_eval.sel.unit;
    const QLocale loc = locale();
    if (mt > 1) return formatWeight(valu, 0, unit, loc) + QStringLiteral(" x") + QString::number(mt);
    QString s = formatWeight(valu, 0, unit, loc);
    // Only a list of all genders tells each bird's gender.
    if (m_eval.sel.gender == GenderFilter::All) s += genderSign(genderOfCode(gn));
    return s;
}

bool EvaluationReport::writeReport()
{
    if (!m_eval.hasData()) return false;
    m_distributor = Settings().value(Keys::Distributor);
    if (productName.isEmpty()) productName = Branding::configuredProductName();
    BuiltinPictures::install();

    m_store.clearPage(1);
    if (setUpPage)
        setUpPage(QStringLiteral("Hoch"));
    else
        m_store.ausrichtung = QStringLiteral("Hoch");
    m_store.seite = 1;
    m_store.seite2 = 1;
    m_store.pageCount = 1;
    m_store.max = expectedPages(m_eval.identity.birds);
    if (!printDate.isValid()) printDate = Clock::instance().now();

    // One log line per row: written together when the pages are built.
    EventLog::Operation logging(m_log);
    writeHeader();
    writeStatistics(m_eval.sel.currentId);
    writeHistogram();
    writeWeighings(m_eval.sel.currentId);
    m_log.flush();
    return true;
}

void EvaluationReport::writeHeader()
{
    const int s = m_store.seite;
    m_store.PrintRectangle(s, 47, 15, 653, 150, Qt::white, Qt::black, 0);
    text(350, 100, 16, 4, tr(QStringLiteral("%1 - Auswertung")).arg(productName), Centre, Qt::black);

    const Settings settings;
    const QString png = settings.value(Keys::Png);
    const QStringList lines = Branding::headerLines(m_distributor, false);
    QString t[4] = {lines.at(0), lines.at(1), lines.at(2), lines.at(3)};
    const QString& d = m_distributor;
    const bool makerOrKelvard = d == QLatin1String("qa") || d == QLatin1String("zu");
    const bool dorvanOrQuenlo = d == QLatin1String("yo") || d == QLatin1String("wixo");

    int lineX = 140;
    QColor lineColour = Qt::black;
    if (png.isEmpty()) {
        Branding::loadDistributorPrint(d, t[0], t[1], t[2], t[3]);
        if (dorvanOrQuenlo)
            m_store.Logo(s, 14, 57, 30, 132, 105);
        else if (makerOrKelvard)
            m_store.Logo(s, 4, 57, 30, 132, 105);
        if (makerOrKelvard) lineColour = Qt::blue;
    } else {
        const bool exists = QFileInfo(png).isFile();
        // A file that is gone leaves picture 7 as it was; its shape still decides the layout.
        if (exists) {
            QImage img(png);
            if (!img.isNull()) ReportPictures::set(7, img);
        }
        const QImage seven = ReportPictures::get(7);
        auto loadInto = [&](int slot) {
            if (exists) {
                QImage img(png);
                if (!img.isNull()) ReportPictures::set(slot, img);
            }
        };
        if (seven.width() > seven.height()) {
            loadInto(5);
            m_store.Logo(s, 5, 57, 30, 207, 105);
            lineX = 215;
        } else if (seven.width() < seven.height()) {
            loadInto(6);
            m_store.Logo(s, 6, 57, 30, 132, 120);
        } else {
            loadInto(6);
            m_store.Logo(s, 7, 57, 30, 132, 105);
        }
    }
    const int lineY[4] = {36, 51, 68, 83};
    for (int i = 0; i < 4; ++i)
        text(lineX, lineY[i], 11, 0, t[i], Left, lineColour);

    text(350, 130, 10, 0,
         tr(QStringLiteral("Druckdatum:  %1")).arg(UiLanguage::shortDateTime(printDate, locale())), Centre,
         Qt::black);
    text(640, 130, 10, 0,
         tr(QStringLiteral("Seite %1 / %2")).arg(QString::number(s), QStringLiteral("<max>")), Right,
         Qt::black);

    // The brand's web address starts at its place under the mark, or further left when it
    // would otherwise run into the header box's right edge.
    auto web = [&](int x, int y, const QString& address, const QColor& colour) {
        text(std::min(x, HeaderTextRight - screenWidth(address, 7)), y, 7, 0, address, Left, colour);
    };
    if (d == QLatin1String("zu")) {
        m_store.Logo(s, 11, 550, 20, 640, 132);
        web(540, 110, Branding::brand(Branding::Kelvard).web, Qt::blue);
    } else if (d == QLatin1String("yo")) {
        m_store.Logo(s, 12, 550, 20, 640, 112);
        web(560, 110, Branding::brand(Branding::Dorvan).web, Qt::black);
    } else if (d == QLatin1String("wixo")) {
        m_store.Logo(s, 13, 550, 20, 640, 112);
        web(565, 110, Branding::brand(Branding::Quenlo).web, Qt::blue);
    } else {
        m_store.Logo(s, 2, 573, 30, 627, 84);
        web(560, 84, Branding::brand(Branding::Maker).web, Qt::blue);
    }
}

void EvaluationReport::writeStatistics(int /*t*/)
{
    // The box always describes the main list's current series, whatever the caller passes.
    m_head = m_eval.seriesData(m_eval.sel.currentId);
    const QString dateText = UiLanguage::shortDate(m_head.date.date(), locale());
    m_store.PrintRectangle(m_store.seite, 47, 160, 652, 212, Qt::white, Qt::black, 0);
    writeStatisticsRows(dateText, 47, 165, 5, 20, 9);
    m_log.write(QStringLiteral("Drucken:") + QString::number(m_store.seite) +
                QStringLiteral(" Statistikdaten"));
}

void EvaluationReport::writeStatisticsRows(const QString& p, int /*xkor*/, int ykor, int yfak, int /*xminus*/,
                                           int schriftgr)
{
    const WeightUnit& unit = m_eval.sel.unit;
    const SummaryStatistics& a = m_eval.stats;
    const SelectionIdentity& db = m_head;
    const QLocale loc = locale();
    const QString u = QStringLiteral("[") + tr(unit.name) + QStringLiteral("]");
    const QString percent = QStringLiteral("[%]");

    QString gender;
    if (const auto g = selectedGender(m_eval.sel.gender))
        gender = genderSign(*g);
    else
        gender = tr(QStringLiteral("Alle"));

    const QString labels[12] = {
        tr(QStringLiteral("Waage")),
        tr(QStringLiteral("Farm-Nr")),
        tr(QStringLiteral("Min")) + u,
        tr(QStringLiteral("Anzahl")),
        tr(QStringLiteral("Standardabweichung")) + u,
        tr(QStringLiteral("Uniformität")) + percent,
        tr(QStringLiteral("Datum")),
        tr(QStringLiteral("Stall-Nr")),
        tr(QStringLiteral("Max")) + u,
        tr(QStringLiteral("Durchschnitt")) + u,
        tr(QStringLiteral("Variationskoeffizient")) + percent,
        tr(QStringLiteral("Geschlecht")),
    };
    const QString values[12] = {
        db.sn,
        QString::number(db.farm),
        formatWeight(a.min, 0, unit, loc),
        QString::number(m_eval.identity.birds),
        // What was not computed is not printed as a measured 0.
        a.stdaComputed ? formatWeight(a.stda, 0, unit, loc) : NotComputed,
        a.unifComputed ? formatWeight(a.unif, 0, unit, loc) : NotComputed,
        p,
        QString::number(uint(db.house)),
        formatWeight(a.max, 0, unit, loc),
        formatWeight(a.avg, 2, unit, loc),
        a.stdaComputed ? formatWeight(a.varianz * 100.0, 2, unit, loc) : NotComputed,
        gender,
    };

    const Columns cols = columnsFor(language);
    if (language == UiLanguage::Russian) schriftgr = 8;
    // Each text starts at its language's column, or right after the text before it when that
    // one is longer than the column allows (long serial numbers, fonts wider than the one the
    // columns were made for). A row that then runs out of the box is spread evenly instead,
    // and when that does not fit either, both rows are written a point smaller.
    constexpr int Right = 648;
    auto tableLayout = [&](int row, int size, QList<int>& xs) {
        xs.clear();
        int end = 0;
        for (int col = 0; col < 6; ++col) {
            const int i = row * 6 + col;
            const int labelX = std::max(cols.label[std::size_t(col)], end + (col > 0 ? 6 : 0));
            end = labelX + screenWidth(labels[i], size);
            const int valueX = std::max(cols.value[std::size_t(col)], end + 4);
            end = valueX + screenWidth(values[i], size);
            xs << labelX << valueX;
        }
        return end <= Right;
    };
    auto spreadLayout = [&](int row, int size, QList<int>& xs) {
        int widths = 0;
        for (int col = 0; col < 6; ++col)
            widths += screenWidth(labels[row * 6 + col], size) + 4 + screenWidth(values[row * 6 + col], size);
        const int gap = (Right - cols.label[0] - widths) / 5;
        xs.clear();
        int x = cols.label[0];
        for (int col = 0; col < 6; ++col) {
            const int i = row * 6 + col;
            xs << x;
            x += screenWidth(labels[i], size) + 4;
            xs << x;
            x += screenWidth(values[i], size) + gap;
        }
        return gap >= 6;
    };
    int size = schriftgr;
    QList<int> xs[2];
    for (; size > 5; --size) {
        bool fits = true;
        for (int row = 0; row < 2 && fits; ++row)
            fits = tableLayout(row, size, xs[row]) || spreadLayout(row, size, xs[row]);
        if (fits) break;
    }
    for (int row = 0; row < 2; ++row) {
        if (!tableLayout(row, size, xs[row])) spreadLayout(row, size, xs[row]);
        // Rows at ykor + yfak: yfak is 5 for the first row and 25 for the second.
        const int y = ykor + (row == 0 ? yfak : 25);
        for (int col = 0; col < 6; ++col) {
            const int i = row * 6 + col;
            text(xs[row].at(2 * col), y, size, 0, labels[i], Left, Qt::black);
            text(xs[row].at(2 * col + 1), y, size, 0, values[i], Left, Qt::black);
        }
    }
}

void EvaluationReport::writeHistogram()
{
    // Drawn as wide as the window shows it, and never narrower than it is drawn for paper.
    const HistogramPictures pic =
        HistogramChart::draw(m_eval.histo, std::max(chartWidth, int(Histogram::MinChartWidth)),
                             m_eval.chartStyle(m_distributor == QLatin1String("yo")));
    ReportPictures::set(3, pic.chart);
    ReportPictures::set(8, pic.arrows);
    ReportPictures::set(9, pic.smallLeft);
    ReportPictures::set(10, pic.smallRight);
    const int s = m_store.seite;
    if (m_eval.histo.leftOverflow()) m_store.Logo(s, 9, 48, 215, 88, 237);
    if (m_eval.histo.rightOverflow()) m_store.Logo(s, 10, 611, 215, 651, 237);
    m_store.Logo(s, 3, 48, 230, 651, 460);
}

void EvaluationReport::newPage()
{
    if (setUpPage) setUpPage(QStringLiteral("Hoch"));
    ++m_store.seite;
    ++m_store.seite2;
    // The store keeps 5000 pages and says once that it drops the rest; the count stays there.
    m_store.pageCount = std::min(m_store.seite, PageStore::MaxPages);
    m_store.clearPage(m_store.seite);
    writeHeader();
    writeStatistics(m_eval.sel.currentId);
    m_log.write(QStringLiteral("Drucken") + QString::number(m_store.seite) +
                QStringLiteral(": Nächste Seite ") + QStringLiteral("0"));
}

void EvaluationReport::writeWeighings(int /*t*/)
{
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral(
                  "Select m.value*1.0/m.mt* :f  as valu ,m.timestamp as date, m.mt as mt, m.gender1 as gn "
                  "from measurements m\n"
                  "left join testseries t on t._id = m.testseries_id\n") +
              m_eval.sel.whereClause());
    q.bindValue(QStringLiteral(":f"), m_eval.sel.unit.factor);
    execOrThrow(q);

    const WeightUnit& unit = m_eval.sel.unit;
    const int headingStyle = language == UiLanguage::Chinese ? 0 : 1;
    const int weightEdge = language == UiLanguage::Russian ? 30 : 37;

    std::array<int, 4> rowY{500, 500, 500, 500};
    std::array<bool, 4> headed{};
    int n = 1;
    int record = 0;
    SqlDate::StampReader stamps;
    while (QueryRows::next(q)) {
        ++record;
        const double valu = q.value(0).toDouble();
        // Read once per row; an unreadable time is shown empty.
        const QVariant stored = q.value(1);
        QDate whenDate;
        QTime whenTime;
        if (stored.typeId() == QMetaType::QString)
            stamps.read(QStringView(*static_cast<const QString*>(stored.constData())), whenDate, whenTime);
        else
            whenTime = SqlDate::fromVariant(stored).time();
        const int mt = q.value(2).toInt();
        const int gn = q.value(3).toInt();

        const bool first = m_store.seite == 1;
        const int perColumn = first ? 25 : 40;
        int c = (n - 1) / perColumn;
        if (c > 3) {
            // The page is full and another row follows: only now is the next page opened, so
            // a report never ends on a page with nothing but its header (group weighings count
            // more birds than rows, which the bird count alone cannot tell).
            newPage();
            rowY.fill(245);
            headed.fill(false);
            n = 1;
            c = 0;
        }
        const std::size_t ci = std::size_t(c);
        const int x0 = ColumnStep * c;
        if (!headed[ci]) {
            const int h = m_store.seite == 1 ? 475 : 220;
            const bool untranslatedUnit = m_store.seite != 1 && c >= 2;
            text(57 + x0, h, 9, headingStyle, tr(QStringLiteral("Nr")), Left, Qt::black);
            text(87 + x0, h, 9, headingStyle, tr(QStringLiteral("Zeit")), Left, Qt::black);
            const auto& ul = (m_store.seite == 1 ? UnderlineFirst : UnderlineLater)[ci];
            const QString weightHeading =
                tr(QStringLiteral("Gw.[%1]")).arg(untranslatedUnit ? unit.name : tr(unit.name));
            // A long heading ("Gw.[lbs]" in bold) ends with its underline rather than past the
            // page's right edge.
            text(std::min(142 + x0, ul[1] - screenWidth(weightHeading, 9, headingStyle == 1)), h, 9,
                 headingStyle, weightHeading, Left, Qt::black);
            m_store.PrintLine(m_store.seite, ul[0], h + 20, ul[1], h + 20, 1);
            headed[ci] = true;
        }
        const int y = rowY[ci];
        const QString time = whenTime.toString(QStringLiteral("hh:mm:ss"));
        const QString weight = weightText(valu, mt, gn);
        text(57 + x0, y, 8, 0, QString::number(record), Left, Qt::black);
        text(87 + x0, y, 8, 0, time, Left, Qt::black);
        // The Russian column ends further left; a long weight (gender sign, "x2") then moves
        // right rather than into the time.
        const int timeEnd = 87 + x0 + screenWidth(time, 8);
        const int weightRight = std::max(142 + weightEdge + x0, timeEnd + 4 + screenWidth(weight, 8));
        text(weightRight, y, 8, 0, weight, Right, Qt::black);
        rowY[ci] = y + 17;
        m_log.write(QStringLiteral("Drucken") + QString::number(m_store.seite) + QStringLiteral(": Daten ") +
                    QString::number(n) + QStringLiteral(" xKor") + QString::number(142) +
                    QStringLiteral(" yKor") + QString::number(rowY[ci]));

        ++n;
    }
    // "<max>" shows the pages the report really has: with group weighings the bird count
    // promises more than the rows fill.
    m_store.max = m_store.pageCount;
    m_log.write(QStringLiteral("Drucken") + QString::number(m_store.seite) + QStringLiteral(": Done "));
}
