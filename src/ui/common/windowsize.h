#pragma once

#include <QSize>

class QWidget;
struct SettingKey;

// Window sizes that fit the screen the window opens on and follow the user's last choice.
namespace WindowSize {

// `wanted` shrunk to what `available` leaves after the window's frame; never below `minimum`
// where the screen allows it.
QSize fitted(QSize wanted, QSize available, QSize minimum = QSize());

// Sizes `w` to the size kept under `key`, else to `preferred` (maximised when `maximised` and
// nothing is kept), in both cases no larger than the available screen.
void restore(QWidget* w, const SettingKey& key, QSize preferred, bool maximised = false);
// Keeps the window's size (or that it is maximised) under `key`.
void remember(const QWidget* w, const SettingKey& key);

} // namespace WindowSize
