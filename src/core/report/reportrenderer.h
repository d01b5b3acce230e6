#pragma once

#include "core/report/reportcodec.h"

#include <QSize>
#include <QString>

class QPainter;
class QPagedPaintDevice;
class PageStore;

// How page units become device pixels: every coordinate is multiplied by its factor and
// truncated; font heights follow the device's vertical resolution, so a 10-point text is
// 10 points high on any device.
struct RenderContext
{
    double FaktorX = 1.0;
    double FaktorY = 1.0;
    double PixelsPerInch = 96.0;
    QString anzahl; // the page count as the page count box shows it (for "<anzahl>")
    int max = 0;    // for "<max>"
    // The report whose pictures picture records draw; without one, the built-in pictures.
    const PageStore* store = nullptr;
};

namespace ReportRenderer {

// 695 x 983 page units for "Hoch" (and anything not "Quer"), 983 x 695 for "Quer".
QSize pageSize(const QString& ausrichtung);

// Factors that map a page of the orientation onto a device page of the given pixel size.
// Orientations other than "Hoch" and "Quer" keep 1.0.
void factorsFor(const QString& ausrichtung, QSize devicePage, double& FaktorX, double& FaktorY);

// The drawing primitives, in device pixels, with any colour (the designer draws its objects
// in selection and dragging colours with these).
// Text: (x, y) is the left edge, centre ("Z") or right edge ("R") and the top of the text.
void drawText(QPainter& p, int x, int y, const QFont& font, const QString& text, const QString& align,
              const QColor& colour);
// The font of a text record: name, style bits and a pixel height from the point size.
QFont recordFont(const QString& name, int size, int style, double pixelsPerInch);
void drawLine(QPainter& p, int x1, int y1, int x2, int y2, int pen, const QColor& colour);
// Fills from the first corner up to (not including) the second and frames that box; style 2
// gives a dotted frame.
void drawRectangle(QPainter& p, int x1, int y1, int x2, int y2, const QColor& fill, const QColor& frame, int style);

// Draws one record in device pixels; texts get their placeholders replaced first.
void drawRecord(QPainter& p, const ReportCodec::Record& r, const RenderContext& ctx);

// Draws a whole page stream in record order (later records paint over earlier ones) without
// clearing first. Returns the records drawn.
QList<ReportCodec::Record> render(QPainter& p, const QString& stream, const RenderContext& ctx);

// The screen page: a white image of the page size with the page drawn at factor 1.
QImage screenPage(const PageStore& store, int page, double pixelsPerInch);

struct PrintOutcome
{
    int pages = 0; // sheets drawn
    double FaktorX = 1.0;
    double FaktorY = 1.0;
    int PixelsPerInch = 0;
    QSize devicePage;
};

// Prints pages from..to (to capped at the store's page count) onto a paged device such as a
// printer or a PDF writer, one sheet per page, in the store's orientation. Sets the device's
// orientation before drawing starts.
PrintOutcome print(QPagedPaintDevice& device, const PageStore& store, int from, int to);

} // namespace ReportRenderer
