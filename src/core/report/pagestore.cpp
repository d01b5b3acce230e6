/*
 * Keeps one page stream per page number in a vector indexed 1..MaxPages, and its writers build
 * records through ReportCodec and append them to a page. setPage and appendRecord share the bounds
 * check: numbers below 1 fail silently, and numbers past MaxPages go to refuse, which warns once
 * until clearPage(1) starts a new report. Picture records also put a copy of the built-in picture
 * into pictures, which picture() consults first.
 */
#include "core/report/pagestore.h"

#include "core/app/dialogs.h"
#include "core/report/reportcodec.h"
#include "core/report/reportpictures.h"

// One slot more than MaxPages, so page n sits at index n.
PageStore::PageStore() : m_pages(MaxPages + 1) {}

QString PageStore::page(int n) const
{
    if (n < 1 || n > MaxPages)
        return QString();
    return m_pages.at(n);
}

// Always false, so a refused page reads as a failed write; only the first refusal per report
// reaches the dialogs.
bool PageStore::refuse()
{
    if (!m_refused) {
        m_refused = true;
        if (m_dialogs)
            m_dialogs->inform(
                m_dialogs->tr(QStringLiteral("Der Bericht hat mehr als 5000 Seiten. Die weiteren Seiten werden weggelassen.")),
                Dialogs::WarningMessage);
    }
    return false;
}

bool PageStore::clearPage(int n)
{
    if (n == 1) {
        m_refused = false;
        fromFile = false;
    }
    return setPage(n, QString());
}

bool PageStore::setPage(int n, const QString& stream)
{
    if (n < 1)
        return false;
    if (n > MaxPages)
        return refuse();
    m_pages[n] = stream;
    return true;
}

bool PageStore::appendRecord(int n, const QString& record)
{
    if (n < 1)
        return false;
    if (n > MaxPages)
        return refuse();
    m_pages[n] += record;
    return true;
}

bool PageStore::Printtext(int seite, int x, int y, int groesse, int FontStyle, const QString& FontName,
                           const QString& Text, const QString& Richtung, const QColor& Farbe)
{
    return appendRecord(seite, ReportCodec::textRecord(x, y, groesse, FontStyle, FontName, Text, Richtung, Farbe));
}

bool PageStore::PrintLine(int seite, int x1, int y1, int x2, int y2, int pen)
{
    return appendRecord(seite, ReportCodec::lineRecord(x1, y1, x2, y2, pen));
}

bool PageStore::PrintRectangle(int seite, int x1, int y1, int x2, int y2, const QColor& HFarbe,
                                const QColor& VFarbe, int Style)
{
    return appendRecord(seite, ReportCodec::rectangleRecord(x1, y1, x2, y2, HFarbe, VFarbe, Style));
}

bool PageStore::Logo(int seite, int bild, int x1, int y1, int x2, int y2)
{
    // The record is appended first; a refused page stores no picture either.
    if (!appendRecord(seite, ReportCodec::pictureRecord(bild, x1, y1, x2, y2))) return false;
    const int key = bild == 14 ? 7 : bild;
    const QImage now = ReportPictures::get(key);
    // A null built-in picture removes any earlier copy under the same key, so no stale image from
    // an earlier record stays with the report.
    if (now.isNull())
        pictures.remove(key);
    else
        pictures.insert(key, now);
    return true;
}

QImage PageStore::picture(int number, bool* frame) const
{
    if (frame) *frame = false;
    const int key = number == 14 ? 7 : number;
    const auto it = pictures.constFind(key);
    if (it != pictures.constEnd()) return *it;
    if (fromFile && ReportPictures::belongsToEvaluation(key)) {
        if (frame) *frame = true;
        return QImage();
    }
    return ReportPictures::get(key);
}
