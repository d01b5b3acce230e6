#include "ui/common/windowsize.h"

#include "core/app/errors.h"
#include "core/app/settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Room for the title bar and the frame the window manager adds around the window.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

QSize availableFor(const QWidget* w)
{
    const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().size() : QSize(1024, 700);
}

} // namespace

QSize WindowSize::fitted(QSize wanted, QSize available, QSize minimum)
{
    const QSize room(qMax(1, available.width() - kFrameWidth), qMax(1, available.height() - kFrameHeight));
    QSize s = wanted.boundedTo(room);
    if (minimum.isValid()) s = s.expandedTo(minimum.boundedTo(room));
    return s;
}

void WindowSize::restore(QWidget* w, const SettingKey& key, QSize preferred, bool maximised)
{
    QString kept;
    try {
        kept = Settings().value(key).trimmed();
    } catch (const FlokaError&) {
        // Without settings the window takes its own size.
    }
    QSize wanted = preferred;
    if (kept == QLatin1String("max")) {
        maximised = true;
    } else if (!kept.isEmpty()) {
        const QStringList wh = kept.split(QLatin1Char('x'));
        bool okW = false, okH = false;
        const QSize s(wh.value(0).toInt(&okW), wh.value(1).toInt(&okH));
        if (wh.size() == 2 && okW && okH && s.width() > 0 && s.height() > 0) {
            wanted = s;
            maximised = false;
        }
    }
    w->resize(fitted(wanted, availableFor(w), w->minimumSizeHint()));
    if (maximised) w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

void WindowSize::remember(const QWidget* w, const SettingKey& key)
{
    const QString value =
        w->isMaximized() ? QStringLiteral("max") : QStringLiteral("%1x%2").arg(w->width()).arg(w->height());
    try {
        Settings().setValue(key, value);
    } catch (const FlokaError&) {
        // A folder that cannot be written keeps the sizes of this session only.
    }
}
