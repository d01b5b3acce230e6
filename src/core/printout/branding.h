#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The brands the program is sold under: the maker's own edition and three distributors. One
// value of settings.ini ([General] distributor) picks the brand; the brand number decides the
// product name, the window captions and logos, the About box and the report header defaults.
//
// All company data below are this program's own placeholders: fictitious names, example
// streets and towns, reserved telephone numbers and example.* web addresses.
struct BrandInfo
{
    QString product; // product name in captions and the report title
    QString company; // company in window captions
    QString telephone;
    QString logoFile;   // window logo file
    QString logoFolder; // its folder inside Logos/
    // Contact lines of the About box and the report header defaults.
    QString headerName; // report header line 1
    QString street;
    QString town; // postcode and town
    QString country;
    QString email;
    QString web;
    QString closingLine; // last program line of the About box
};

namespace Branding {

// Brand numbers: 0 maker, 1 Kelvard, 2 Dorvan, 3 Quenlo; 4 means "no brand" (empty value).
enum Brand { Maker = 0, Kelvard = 1, Dorvan = 2, Quenlo = 3, None = 4 };

// The brand number of a distributor value: the position of the first equal entry in the list
// "qa", "zu", "yo", "wixo" followed by empty entries (so the empty value gives 4); 0 when no
// entry is equal.
int CheckDistributor(const QString& s);

// The brand table, numbers 0..3; any other number gives the maker's entry.
const BrandInfo& brand(int number);

// The distributor value of settings.ini and its brand number.
QString distributorValue();

// The product name for a brand number: the table's for 0..3, else the scalename setting.
QString productName(int number, const QString& scalename);
// The product name of the configured distributor.
QString configuredProductName();

// The window caption of a brand number 0..3: "<product> - <date> <company>  Tel. <telephone>".
// Empty for other numbers (the window keeps its caption).
QString windowCaption(int number, const QDate& fileDate);

// The window logo of a brand: the first existing file among Logos/<folder>/<file> in the data
// folder and beside the executable; empty when there is none.
QString windowLogoPath(int number);

// Fills each empty header line with the distributor's default; lines that hold text stay.
// "qa": the maker's, "zu": Kelvard's, "yo": Dorvan's; "wi" and every other value change nothing.
void loadDistributorPrint(const QString& distributor, QString& t1, QString& t2, QString& t3, QString& t4);

// The four printout header lines of settings.ini (txt1..txt4); a missing key gives the line of
// the distributor's brand (the maker's when the value names none): the company name in the
// print header window (`window`), the shorter header name on the report.
QStringList headerLines(const QString& distributor, bool window);
// True while the user has never saved a header of his own: settings.ini holds none of txt1..txt4
// and no logo.
bool headerIsDefault();

// The About box lines a distributor value sets. `applies` is false for values that keep the
// window's built-in (maker's) lines.
struct AboutLines
{
    bool applies = false;
    QString company, street, town, country, telephone, email, web;
    // The closing program line names this company; empty keeps the built-in one.
    QString closingCompany;
};
AboutLines aboutLines(const QString& distributor);

} // namespace Branding
