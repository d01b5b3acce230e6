/*
 * Encodes the text's UTF-8 bytes with libqrencode in 8-bit mode at error-correction level M,
 * letting the library pick the size. Each dark module is painted as a scale × scale block of black
 * pixels inside a white border.
 */
#include "core/web/qrcode.h"

#include <qrencode.h>

QImage qrCodeImage(const QString& text, int scale)
{
    const QByteArray data = text.toUtf8();
    QRcode* code = QRcode_encodeString(data.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    // The library returns no code when the text cannot be encoded, and a null QImage goes back.
    if (!code) return {};
    constexpr int Quiet = 4; // modules of white around the code, as readers expect
    const int n = code->width;
    const int side = (n + 2 * Quiet) * scale;
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (code->data[y * n + x] & 1)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        img.setPixel((x + Quiet) * scale + dx, (y + Quiet) * scale + dy, qRgb(0, 0, 0));
    QRcode_free(code);
    return img;
}
