#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

// Runs the offscreen platform with one screen of the given size, so that window tests see the
// small screens farmers' PCs have. Call before the application object exists; the returned
// file may go once it does.
inline QString useOffscreenScreen(int width, int height)
{
    const QString path = QDir::temp().filePath(QStringLiteral("floka-screen-%1x%2-%3.json")
                                                   .arg(width)
                                                   .arg(height)
                                                   .arg(QCoreApplication::applicationPid()));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QStringLiteral("{\"screens\": [{\"name\": \"small\", \"x\": 0, \"y\": 0, \"width\": %1, "
                               "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                    .arg(width)
                    .arg(height)
                    .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(path));
    return path;
}

// QTEST_MAIN for widget tests on a screen of width x height.
#define FLOKA_TEST_MAIN_ON_SCREEN(TestObject, width, height)                                                 \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        const QString screenFile = useOffscreenScreen(width, height);                                        \
        QApplication app(argc, argv);                                                                        \
        QFile::remove(screenFile);                                                                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
