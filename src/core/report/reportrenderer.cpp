/*
 * Turns a page stream into drawing. render parses the stream into records and hands each one to
 * drawRecord, which scales its page-unit coordinates by the context's factors and calls the line,
 * rectangle, picture or text primitive. screenPage draws one stored page at factor 1 onto a white
 * image. print sets the device orientation, derives factors from the device page size and draws
 * each requested page on its own sheet. The painter state is saved and restored around each page,
 * so a caller's pen, brush and font survive.
 */
#include "core/report/reportrenderer.h"

#include "core/report/pagestore.h"
#include "core/report/reportpictures.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

namespace ReportRenderer {

using ReportCodec::Record;

namespace {

int tx(int v, const RenderContext& c)
{
    // Example: v = 100 with FaktorX 4.73 gives 473; v = -3 with factor 1.5 gives -4.5, which
    // becomes -4 rather than -5.
    return int(v * c.FaktorX); // truncation toward zero
}

int ty(int v, const RenderContext& c)
{
    return int(v * c.FaktorY);
}

// The box a rectangle or picture covers: from the first corner up to, not including, the
// second, whichever way round the corners are given.
QRect cornerBox(int x1, int y1, int x2, int y2)
{
    // Example: corners (10,20) and (4,5) give left 4, top 5, right 9, bottom 19, so a 6 x 15 box.
    // Equal corners give a zero-width box that callers treat as empty.
    return QRect(QPoint(qMin(x1, x2), qMin(y1, y2)), QPoint(qMax(x1, x2) - 1, qMax(y1, y2) - 1));
}

} // namespace

QFont recordFont(const QString& name, int size, int style, double pixelsPerInch)
{
    QFont f(name);
    ReportCodec::applyFontStyle(f, ReportCodec::IntToFontStyle(style));
    // fontHeight's result is negated here. qMax keeps the pixel size at 1 or more, because QFont
    // ignores pixel sizes below 1.
    f.setPixelSize(qMax(1, -ReportCodec::fontHeight(pixelsPerInch, size)));
    return f;
}

void drawText(QPainter& p, int x, int y, const QFont& font, const QString& text, const QString& align,
              const QColor& colour)
{
    p.setFont(font);
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    const QFontMetrics fm = p.fontMetrics();
    // Any align text other than "R" or "Z" leaves x as the left edge.
    if (align == QLatin1String("R"))
        x -= fm.horizontalAdvance(text);
    else if (align == QLatin1String("Z"))
        x -= fm.horizontalAdvance(text) / 2;
    // y is the top of the text; adding the ascent moves it down to the baseline that
    // QPainter::drawText expects.
    p.drawText(QPoint(x, y + fm.ascent()), text);
}

void drawLine(QPainter& p, int x1, int y1, int x2, int y2, int pen, const QColor& colour)
{
    // FlatCap ends the stroke exactly at the endpoints instead of extending it by half the pen
    // width.
    p.setPen(QPen(colour, pen, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(x1, y1, x2, y2);
}

void drawRectangle(QPainter& p, int x1, int y1, int x2, int y2, const QColor& fill, const QColor& frame, int style)
{
    const QRect box = cornerBox(x1, y1, x2, y2);
    if (box.isEmpty())
        return;
    p.fillRect(box, fill);
    p.setPen(QPen(frame, 1, style == 2 ? Qt::DotLine : Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    // A 1-pixel stroked QRect reaches one pixel past its right and bottom edges, so shrinking it
    // keeps the frame inside the filled box.
    p.drawRect(box.adjusted(0, 0, -1, -1));
}

QSize pageSize(const QString& ausrichtung)
{
    return ausrichtung == QLatin1String("Quer") ? QSize(983, 695) : QSize(695, 983);
}

void factorsFor(const QString& ausrichtung, QSize devicePage, double& FaktorX, double& FaktorY)
{
    // Presetting 1.0 means an unknown orientation draws unscaled instead of leaving the outputs
    // unset.
    FaktorX = FaktorY = 1.0;
    if (ausrichtung == QLatin1String("Hoch")) {
        FaktorX = devicePage.width() / 695.0;
        FaktorY = devicePage.height() / 983.0;
    } else if (ausrichtung == QLatin1String("Quer")) {
        FaktorX = devicePage.width() / 983.0;
        FaktorY = devicePage.height() / 695.0;
    }
}

void drawRecord(QPainter& p, const Record& r, const RenderContext& ctx)
{
    switch (r.kind.unicode()) {
    case 'L':
        drawLine(p, tx(r.v[0], ctx), ty(r.v[1], ctx), tx(r.v[2], ctx), ty(r.v[3], ctx), r.v[4], Qt::black);
        break;
    case 'R':
        drawRectangle(p, tx(r.v[0], ctx), ty(r.v[1], ctx), tx(r.v[2], ctx), ty(r.v[3], ctx),
                      ReportCodec::FarbenCol(r.v[4]), ReportCodec::FarbenCol(r.v[5]), r.v[6]);
        break;
    case 'B': {
        bool frame = false;
        // With a store, the store supplies the picture and says whether to frame a missing one.
        // Without a store, frame stays false, so an empty built-in slot draws nothing.
        const QImage img = ctx.store ? ctx.store->picture(r.v[0], &frame) : ReportPictures::get(r.v[0]);
        const QRect box = cornerBox(tx(r.v[1], ctx), ty(r.v[2], ctx), tx(r.v[3], ctx), ty(r.v[4], ctx));
        if (box.isEmpty()) break;
        if (!img.isNull()) {
            p.drawImage(box, img);
        } else if (frame) {
            // A report file without its picture: the place stays visible and empty rather
            // than showing a picture of another evaluation.
            p.setPen(QPen(Qt::gray, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box.adjusted(0, 0, -1, -1));
        }
        break;
    }
    case 'T':
        drawText(p, tx(r.v[0], ctx), ty(r.v[1], ctx), recordFont(r.fontName, r.v[2], r.v[3], ctx.PixelsPerInch),
                 ReportCodec::substitutePlaceholders(r.text, ctx.anzahl, ctx.max), r.align,
                 ReportCodec::FarbenCol(r.v[4]));
        break;
    default:
        break;
    }
}

QList<Record> render(QPainter& p, const QString& stream, const RenderContext& ctx)
{
    const QList<Record> records = ReportCodec::parse(stream);
    // save/restore undoes the render hint and every pen, brush and font the records set, so the
    // caller's painter state is unchanged afterwards.
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Record& r : records)
        drawRecord(p, r, ctx);
    p.restore();
    return records;
}

QImage screenPage(const PageStore& store, int page, double pixelsPerInch)
{
    // The context keeps its default factors of 1.0, so one page unit is one image pixel.
    QImage img(pageSize(store.ausrichtung), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    RenderContext ctx;
    ctx.PixelsPerInch = pixelsPerInch;
    ctx.anzahl = QString::number(store.pageCount);
    ctx.max = store.max;
    ctx.store = &store;
    render(p, store.page(page), ctx);
    return img;
}

PrintOutcome print(QPagedPaintDevice& device, const PageStore& store, int from, int to)
{
    PrintOutcome out;
    const bool quer = store.ausrichtung == QLatin1String("Quer");
    device.setPageOrientation(quer ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Example: to = 50 with pageCount 3 gives last = 3. A from of 0 is raised to 1. If the range
    // is empty, no painter is opened and pages stays 0.
    const int last = qMin(to, qMin(store.pageCount, PageStore::MaxPages));
    from = qMax(from, 1);
    if (last < from)
        return out;
    QPainter p;
    // If the device cannot be opened, the outcome reports no pages and default factors.
    if (!p.begin(&device))
        return out;
    RenderContext ctx;
    out.devicePage = QSize(device.width(), device.height());
    factorsFor(store.ausrichtung, out.devicePage, ctx.FaktorX, ctx.FaktorY);
    // Font heights use the device's vertical resolution, independent of the coordinate factors.
    ctx.PixelsPerInch = device.logicalDpiY();
    ctx.anzahl = QString::number(store.pageCount);
    ctx.max = store.max;
    ctx.store = &store;
    out.FaktorX = ctx.FaktorX;
    out.FaktorY = ctx.FaktorY;
    out.PixelsPerInch = device.logicalDpiY();
    for (int n = from; n <= last; ++n) {
        // A new sheet is started only between pages, so no blank sheet follows the last page.
        if (out.pages > 0)
            device.newPage();
        render(p, store.page(n), ctx);
        ++out.pages;
    }
    p.end();
    return out;
}

} // namespace ReportRenderer
