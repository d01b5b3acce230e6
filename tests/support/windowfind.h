#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <QtTest>

// Finding what a window shows, by object name, as a user would see it.
namespace WindowFind {

// The visible top-level window with this object name, or nullptr.
inline QWidget* shown(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

// A child of a window by object name; warns when it is missing so a failing test says why.
template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!c) qWarning("no %s", name);
    return c;
}

// Replaces a field's text by typing, as the user does.
inline void retype(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

} // namespace WindowFind
