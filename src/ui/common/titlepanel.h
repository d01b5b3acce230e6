#pragma once

#include <QFrame>
#include <QString>

// The framed panel with a bold, centred title that heads the small administrator windows.
QFrame* titlePanel(const QString& text, QWidget* parent);
