#pragma once

#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>
#include <QVector>

class Dialogs;

// The pages of the report being built: one page stream per page number 1..MaxPages. Clients
// append drawing records to a page; the renderer draws a page on any paint device.
class PageStore
{
public:
    static constexpr int MaxPages = 5000;

    PageStore();

    // The page's stream; empty for pages never written and for numbers outside 1..MaxPages.
    QString page(int n) const;
    // Empties page n. Emptying page 1 starts a new report (the refusal below may speak again).
    bool clearPage(int n);
    // Replaces page n. False (and a single warning per report) for numbers beyond MaxPages.
    bool setPage(int n, const QString& stream);
    bool appendRecord(int n, const QString& record);

    // Appending writers, in page units. Farbe/HFarbe/VFarbe are stored as colour codes.
    bool Printtext(int seite, int x, int y, int groesse, int FontStyle, const QString& FontName,
                   const QString& Text, const QString& Richtung, const QColor& Farbe);
    bool PrintLine(int seite, int x1, int y1, int x2, int y2, int pen);
    bool PrintRectangle(int seite, int x1, int y1, int x2, int y2, const QColor& HFarbe, const QColor& VFarbe,
                        int Style);
    bool Logo(int seite, int bild, int x1, int y1, int x2, int y2);

    // True once a page beyond MaxPages was refused since page 1 was last emptied.
    bool refused() const { return m_refused; }
    // Where the refusal is told (once per report); without dialogs it is only remembered.
    void setDialogs(Dialogs* d) { m_dialogs = d; }

    // The pictures this report carries, by picture number (14 is kept as 7): each picture
    // record takes the built-in picture as it is when the record is written, so the report
    // keeps its own histogram when the main window draws another. Layout files keep them.
    QMap<int, QImage> pictures;
    // The pages came from a layout file: the evaluation's own pictures (histogram and arrow
    // strip) are drawn only from the file, and an empty frame stands where it has none.
    bool fromFile = false;

    // What a picture record of this report draws: its own picture, else the built-in one. For
    // a report from a file without the picture, a null image and *frame = true where the
    // picture belonged to the evaluation.
    QImage picture(int number, bool* frame = nullptr) const;

    QString ausrichtung = QStringLiteral("Hoch"); // "Hoch" or "Quer"
    int seite = 1;   // the page a client is writing
    int max = 0;     // what "<max>" shows
    int seite2 = 0;  // kept in step by clients; never read here
    int pageCount = 0; // pages that can be viewed and printed (what "<anzahl>" shows)

private:
    bool refuse();

    QVector<QString> m_pages; // index 0 unused
    Dialogs* m_dialogs = nullptr;
    bool m_refused = false;
};
