/*
 * Keeps the brand data in one fixed table of four entries and turns the distributor value from
 * settings into a brand number that picks an entry. CheckDistributor maps the value to 0..4,
 * brand() reads the table with any out-of-range number falling back to entry 0, and the other
 * functions build captions, logo paths, header lines and About lines from the chosen entry,
 * several of them reading Settings directly. loadDistributorPrint and aboutLines compare the value
 * against their own fixed strings instead of calling CheckDistributor, so the values they
 * recognise differ from its list.
 */
#include "core/printout/branding.h"

#include "core/app/datadir.h"
#include "core/app/settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <array>

namespace Branding {

namespace {

// One table for every brand's data. Telephone numbers use the +49 30 23125 block that is
// reserved for drama and examples; web and mail addresses use example domains.
const std::array<BrandInfo, 4>& table()
{
    // Built once on first call; entry i must sit at the Brand enum's number i, and each entry
    // lists its strings in BrandInfo's member order: product, company, telephone, logo file, logo
    // folder, header name, street, town, country, email, web, closing line.
    static const std::array<BrandInfo, 4> t{{
        {QStringLiteral("FLOKA"), QStringLiteral("Tamsel Tech GmbH"), QStringLiteral("+49 30 23125 100"),
         QStringLiteral("Tamsel_Technology_Logo.png"), QStringLiteral("Tamsel"),
         QStringLiteral("TAMSEL Tech GmbH"), QStringLiteral("Beispielweg 1"),
         QStringLiteral("00001 Musterstadt"), QStringLiteral("Germany"),
         QStringLiteral("info@tamsel.example"), QStringLiteral("www.tamsel.example"),
         QStringLiteral("Tamsel Tech GmbH")},
        {QStringLiteral("Kelvardscale"), QStringLiteral("Kelvard Trading Company"),
         QStringLiteral("+49 30 23125 200"), QStringLiteral("Kelvard_Logo.bmp"), QStringLiteral("Kelvard"),
         QStringLiteral("Kelvard-Trading"), QStringLiteral("Example Road 2"),
         QStringLiteral("00002 Sampleton"), QStringLiteral("Netherlands"),
         QStringLiteral("sales@kelvard.example"), QStringLiteral("www.kelvard.example"),
         QStringLiteral("Kelvard Trading Company")},
        {QStringLiteral("Pivoscale 2"), QStringLiteral("Dorvan AG"), QStringLiteral("+49 30 23125 300"),
         QStringLiteral("Dorvan_Logo.png"), QStringLiteral("Dorvan"), QStringLiteral("Dorvan AG"),
         QStringLiteral("Musterallee 3"), QStringLiteral("00003 Beispieldorf"), QStringLiteral("Germany"),
         QStringLiteral("kontakt@dorvan.example"), QStringLiteral("www.dorvan.example"),
         QStringLiteral("Dorvan AG")},
        {QStringLiteral("FLOKA"), QStringLiteral("Quenlo Machinery"), QStringLiteral("+49 30 23125 400"),
         QStringLiteral("Quenlo_Machinery_Logo.png"), QStringLiteral("QuenloMachinery"),
         QStringLiteral("Quenlo Machinery"), QStringLiteral("4 Example Avenue"),
         QStringLiteral("00004 Demo City"), QStringLiteral("China"), QStringLiteral("office@quenlo.example"),
         QStringLiteral("www.quenlo.example"), QStringLiteral("Quenlo Machinery")},
    }};
    return t;
}

} // namespace

// A linear search for the first equal entry: "qa" gives 0, "zu" 1, "yo" 2, "wixo" 3 and the empty
// value 4. An unknown value falls through to 0, the same number as "qa".
int CheckDistributor(const QString& s)
{
    // Four codes, then empty entries: an empty value matches position 4.
    static const QStringList list = [] {
        QStringList l{QStringLiteral("qa"), QStringLiteral("zu"), QStringLiteral("yo"),
                      QStringLiteral("wixo")};
        // The search stops at the first equal entry, so of these 17 empty entries only the first,
        // position 4, can ever be returned.
        for (int i = 0; i < 17; ++i)
            l << QString();
        return l;
    }();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i) == s) return i;
    return 0;
}

const BrandInfo& brand(int number)
{
    // Out-of-range numbers are clamped to 0, so brand(4) and brand(-1) both return the maker's
    // entry.
    if (number < 0 || number > 3) number = 0;
    return table()[std::size_t(number)];
}

QString distributorValue()
{
    return Settings().value(Keys::Distributor);
}

QString productName(int number, const QString& scalename)
{
    // Brand 4 (empty distributor) and any other number outside 0..3 use the caller's scale name
    // instead of a table product.
    if (number >= 0 && number <= 3) return brand(number).product;
    return scalename;
}

QString configuredProductName()
{
    const Settings s;
    // Example: an empty distributor gives 4, so the ScaleName setting is returned; "yo" gives 2
    // and that table entry's product.
    return productName(CheckDistributor(s.value(Keys::Distributor)), s.value(Keys::ScaleName));
}

QString windowCaption(int number, const QDate& fileDate)
{
    // Brand 4 gets an empty caption rather than the maker's, because brand() would otherwise clamp
    // it to entry 0.
    if (number < 0 || number > 3) return QString();
    const BrandInfo& b = brand(number);
    // The date follows the default QLocale's short format, not the UI language's locale.
    return QStringLiteral("%1 - %2 ").arg(b.product, QLocale().toString(fileDate, QLocale::ShortFormat)) +
           b.company + QStringLiteral("  Tel. ") + b.telephone;
}

QString windowLogoPath(int number)
{
    if (number < 0 || number > 3) return QString();
    const BrandInfo& b = brand(number);
    const QString rel = QStringLiteral("Logos/") + b.logoFolder + QLatin1Char('/') + b.logoFile;
    QStringList candidates{DataDir::file(rel)};
    // applicationDirPath needs a live application object, so without one only the data folder is
    // searched.
    if (QCoreApplication::instance())
        candidates << DataDir::shippedDir(QCoreApplication::applicationDirPath()) + QLatin1Char('/') + rel;
    // The data folder is tried first, so a logo placed there wins over the one shipped beside the
    // executable.
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile()) return c;
    return QString();
}

void loadDistributorPrint(const QString& distributor, QString& t1, QString& t2, QString& t3, QString& t4)
{
    int number;
    if (distributor == QLatin1String("qa"))
        number = Maker;
    else if (distributor == QLatin1String("zu"))
        number = Kelvard;
    else if (distributor == QLatin1String("yo"))
        number = Dorvan;
    else
        return; // "wi" and everything else: the lines stay as they are
    const BrandInfo& b = brand(number);
    // Only empty lines take the default; a line that already holds text is kept as it is.
    if (t1.isEmpty()) t1 = b.headerName;
    if (t2.isEmpty()) t2 = b.street;
    if (t3.isEmpty()) t3 = b.town;
    if (t4.isEmpty()) t4 = b.web;
}

QStringList headerLines(const QString& distributor, bool window)
{
    const int number = CheckDistributor(distributor);
    // Brand 4 (empty value) is above Quenlo and falls back to the maker; unknown values already
    // arrive as 0.
    const BrandInfo& b = brand(number <= Quenlo ? number : Maker);
    const QString defaults[4] = {window ? b.company : b.headerName, b.street, b.town, b.web};
    const SettingKey keys[4] = {Keys::HeaderLine1, Keys::HeaderLine2, Keys::HeaderLine3, Keys::HeaderLine4};
    const Settings s;
    QStringList lines;
    for (int i = 0; i < 4; ++i)
        lines << (s.contains(keys[i]) ? s.value(keys[i]) : defaults[i]);
    return lines;
}

bool headerIsDefault()
{
    const Settings s;
    // The logo key counts as well: a saved logo alone makes the header non-default.
    for (const SettingKey& k :
         {Keys::HeaderLine1, Keys::HeaderLine2, Keys::HeaderLine3, Keys::HeaderLine4, Keys::Png})
        if (s.contains(k)) return false;
    return true;
}

AboutLines aboutLines(const QString& distributor)
{
    AboutLines a;
    // -1 marks a value none of the three codes matched; it then stays non-applying unless it is
    // "wy".
    int number = -1;
    if (distributor == QLatin1String("qa"))
        number = Maker;
    else if (distributor == QLatin1String("zu"))
        number = Kelvard;
    else if (distributor == QLatin1String("yo"))
        number = Dorvan;
    if (number >= 0) {
        const BrandInfo& b = brand(number);
        a.applies = true;
        a.company = b.company;
        a.street = b.street;
        a.town = b.town;
        a.country = b.country;
        a.telephone = QStringLiteral("Tel. ") + b.telephone;
        a.email = b.email;
        a.web = b.web;
        a.closingCompany = b.closingLine;
    } else if (distributor == QLatin1String("wy")) {
        // Only the telephone label and the program lines remain; the closing line names Dorvan.
        a.applies = true;
        a.telephone = QStringLiteral("Tel.");
        a.closingCompany = brand(Dorvan).closingLine;
    }
    return a;
}

} // namespace Branding
