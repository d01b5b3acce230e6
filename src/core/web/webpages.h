#pragma once

#include "core/flocks/growthcompare.h"

#include <QByteArray>
#include <QDate>
#include <QString>

class AppContext;

// The read-only pages for a phone or tablet in the barn: plain HTML with its style and its
// charts (SVG) inside, nothing loaded from elsewhere, readable without scripts, made for a
// screen 360 to 430 pixels wide. Every figure comes from the code the windows and floka-cli use
// and follows their rules: a figure a day does not have reads "–".
class WebPages
{
public:
    struct Page
    {
        int status = 200;
        QByteArray html;
    };

    // `dm` reads the database (the server gives it a read-only connection of its own) and
    // translates: its translator is set to `language` (a UiLanguage position) here, and the
    // pages speak that language only. A translator keeps texts of a language it leaves where the
    // next one has none of its own, so each language has its own pages.
    WebPages(AppContext& dm, int language);
    int language() const { return m_language; }

    // The houses with their newest flock and its newest weighing day, and links to their earlier
    // flocks.
    Page houses();
    // One flock, in its house or checked out: growth chart and the table of its weighing days.
    Page flock(int flockId);
    // The newest weighing series of a house: its figures and histogram.
    Page series(int house);
    // Without a valid access code: where the link is found.
    Page forbidden();
    Page notFound();
    Page tooManyRequests();

    // The growth chart of a flock as SVG (the window's drawing, scalable to any width).
    static QByteArray chartSvg(const GrowthChart& chart, const GrowthChartTexts& texts, const QString& title);

private:
    QString tr(const QString& german);
    QByteArray frame(const QString& title, const QString& body, const QString& back = QString());
    QString houseCard(const FlockRow& f, const GrowthCompare::FlockGrowth& g, const QList<FlockRow>& earlier);
    // The flock's name with its check-in and check-out.
    QString stay(const FlockRow& f);
    QString dayTable(const QList<GrowthDay>& days);
    // Where a flock's forecast is shown once the flocks compute one; empty until then.
    QString forecastSection(const GrowthCompare::FlockGrowth& g);
    QString histogramSvg(int house);

    AppContext& m_dm;
    int m_language = -1;
    QLocale m_locale;
};
