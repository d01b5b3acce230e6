#pragma once

// A preview with its scripted dialogs and a data folder of its own, and what the preview tests
// read back from it.
#include "core/app/settings.h"
#include "core/report/demoreport.h"
#include "core/report/designer.h"
#include "core/report/layoutfile.h"
#include "core/report/reportcodec.h"
#include "core/report/reportmail.h"
#include "core/report/reportrenderer.h"
#include "screensize.h"
#include "support/fakedialogs.h"
#include "support/testenv.h"
#include "support/windowfind.h"
#include "ui/report/pageview.h"
#include "ui/report/printpreview.h"
#include "ui/report/ruler.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>
#include <variant>

inline constexpr int Pages = 5;

inline int countPdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s])"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// One preview with its scripted dialogs and a data folder of its own.
struct World
{
    TempDataDir dir;
    FakeDialogs dialogs;
    PrintPreview preview{dialogs};

    // The print tests hand the report to a printer the dialog sets up; one counts as present.
    World()
    {
        preview.printerNames = [] { return QStringList{QStringLiteral("Stallbuero")}; };
    }

    // Every line the event log holds in the data folder.
    QString log() const
    {
        QString all;
        const QDir d(dir.file(QStringLiteral("Protokoll")));
        for (const QString& f : d.entryList(QDir::Files)) {
            QFile file(d.filePath(f));
            if (file.open(QIODevice::ReadOnly)) all += QString::fromLatin1(file.readAll());
        }
        return all;
    }

    // The client's calling order: page 1 emptied, setUpPage, pages written, page count box
    // kept in step; then page 1 on screen.
    void buildReport(int pages, const QString& orientation = QStringLiteral("Hoch"))
    {
        PageStore& s = preview.store();
        s.clearPage(1);
        preview.setUpPage(orientation, false);
        QVERIFY(DemoReport::compose(s, pages, orientation));
        preview.setPageCountBox(pages);
        preview.ersteSeiteZeigen();
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
    }

    QImage expected(int page) const
    {
        return ReportRenderer::screenPage(const_cast<PrintPreview&>(preview).store(), page,
                                          QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    }

    // The preview's widgets, found by object name as a user names the controls.
    template <typename T> T* child(const char* name) { return WindowFind::child<T>(&preview, name); }
    QToolButton* button(const char* name) { return child<QToolButton>(name); }
    QLabel* label(const char* name) { return child<QLabel>(name); }
    QLineEdit* field(const char* name) { return child<QLineEdit>(name); }
    Ruler* ruler(const char* name) { return child<Ruler>(name); }

    bool shows(int page) const
    {
        const QImage* img = preview.visibleImage();
        return img && preview.currentPageBox() == page &&
               img->convertToFormat(QImage::Format_RGB32) ==
                   expected(page).convertToFormat(QImage::Format_RGB32);
    }
};

// The size of the first page of a PDF file in points, from its MediaBox.
inline QSizeF pdfPageSize(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

inline void ctrlWheel(QWidget* target, bool down)
{
    const QPoint pos(10, 10);
    QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

inline void mouseMoveOnPage(PrintPreview& preview, QPoint pos)
{
    auto* page = WindowFind::child<PageView>(&preview, "PaintBox1");
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), page->mapToGlobal(QPointF(pos)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page, &e);
}

// A stand-in mail program: records its arguments and ends with the given code.
inline QString fakeMailProgram(const QTemporaryDir& dir, int exitCode)
{
    const QString path = dir.filePath(QStringLiteral("mailer.sh"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"%1\"\nexit %2\n")
                .arg(dir.filePath(QStringLiteral("args.txt")))
                .arg(exitCode)
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
