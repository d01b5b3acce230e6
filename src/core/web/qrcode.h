#pragma once

#include <QImage>
#include <QString>

// A QR code of a text (the link with the access code), for a phone's camera: black modules on
// white with the quiet zone, `scale` pixels per module. A null image when the text does not fit.
QImage qrCodeImage(const QString& text, int scale = 6);
