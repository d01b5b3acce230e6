#include "core/app/appsettings.h"
#include "core/app/busyscope.h"
#include "core/app/datadir.h"
#include "core/app/errors.h"
#include "core/app/instanceguard.h"
#include "core/app/settings.h"
#include "core/app/shell.h"
#include "core/db/appcontext.h"
#include "core/i18n/qttranslations.h"
#include "core/i18n/systemlanguage.h"
#include "core/i18n/translator.h"
#include "ui/common/widgetdialogs.h"
#include "ui/main/mainwindow.h"
#include "ui/printout/printout.h"
#include "ui/report/printpreview.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

class DesktopShell : public Shell
{
public:
    bool openUrl(const QString& url) override
    {
        const QUrl u = QUrl::fromUserInput(url);
        return QDesktopServices::openUrl(u);
    }
};

QString executableDir()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// A start that cannot go on says why on standard error (seen when started from a terminal and
// in the desktop's session log) and in a box, unless there is no screen to show one on.
void reportStartError(const QString& text)
{
    std::fprintf(stderr, "floka: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, QStringLiteral("Floka"), text);
}

// A later start asked for the window: bring it (or the dialog it is waiting on) to the front.
void bringToFront(QWidget& main)
{
    if (main.isMinimized()) main.showNormal();
    main.show();
    main.raise();
    main.activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // Asked from a terminal, these answer there and start nothing: no data folder, no window.
    if (args.contains(QStringLiteral("--version")) || args.contains(QStringLiteral("-v"))) {
        std::printf("floka %s\n", FLOKA_VERSION_TEXT);
        return 0;
    }
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::printf("Usage: floka [--data-dir DIR] [REPORT.qdx]\n"
                    "Evaluates the weighings of battery platform scales for poultry.\n\n"
                    "  --data-dir DIR  use DIR as the data folder (else $FLOKA_HOME, else\n"
                    "                  ~/.local/share/floka)\n"
                    "  --version       print the version and end\n"
                    "  --help          print this help and end\n\n"
                    "floka-cli reads, evaluates and exports from a terminal; see floka(1).\n");
        return 0;
    }

    const QString dataDir = DataDir::resolve(args.mid(1), executableDir());
    QString startError;
    try {
        DataDir::ensureExists(dataDir);
    } catch (const FlokaError& e) {
        startError = e.text();
    }

    // One instance per data folder: a second start shows the running window and ends silently.
    // Any other failure of the lock (a folder the user cannot write) is said, not swallowed.
    InstanceGuard guard(dataDir);
    if (startError.isEmpty()) {
        switch (guard.acquire()) {
        case InstanceGuard::Outcome::First:
            break;
        case InstanceGuard::Outcome::Second: {
            QCoreApplication core(argc, argv);
            guard.notifyFirst();
            return 0;
        }
        case InstanceGuard::Outcome::Failed:
            startError = guard.errorText();
            break;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("floka"));
    // No display name: the desktop would append it to every caption, which already starts with
    // the product name ("FLOKA - ... — Floka").
    QGuiApplication::setDesktopFileName(QStringLiteral("org.floka.Floka"));
    QApplication::setApplicationVersion(QStringLiteral(FLOKA_VERSION_TEXT));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/floka.svg")));

    if (!startError.isEmpty()) {
        reportStartError(startError);
        return 1;
    }
    // Later starts can find this one from now on; their requests wait for the event loop.
    guard.listen();
    DataDir::setPath(dataDir);
    // The program's settings, read once here.
    AppSettings settings;
    try {
        UiLanguage::adoptSystemLanguage(settings);
    } catch (const FlokaError&) {
        // A folder that cannot be written starts in English; the main window says what is wrong.
    }
    // A new data folder gets the shipped translations; the user's own file is left alone.
    TranslatorFile::installShipped(dataDir, DataDir::shippedDir(executableDir()));

    Printout::startUp();
    // The core's longer stretches of work show the hourglass here.
    BusyScope::setHook([](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });

    DesktopShell shell;
    Shell::setInstance(&shell);
    WidgetDialogs dialogs;
    AppContext dm(dialogs);
    // Qt's own dialogs and buttons speak the language each table load selects.
    QObject::connect(&dm.translator(), &Translator::loaded, &app, [&dm] {
        const LanguageList* list = dm.translator().languageList();
        UiLanguage::installQtTranslations(list ? list->currentIndex() : -1);
    });

    MainWindow main(dm);
    dialogs.setReference(Dialogs::Reference::Main, &main);
    main.show();
    QObject::connect(&guard, &InstanceGuard::raiseRequested, &main, [&main, &dm] {
        bringToFront(main);
        // The log is a record only; a full disk must not stop the window from coming up.
        dm.logIfPossible(QStringLiteral("Erneuter Programmstart: Fenster nach vorn geholt"));
    });
    // A report file named on the command line (a double-click on a .qdx) opens in the preview.
    const QString reportFile = PrintPreview::startFileFromArguments(args.mid(1));
    if (!reportFile.isEmpty())
        QTimer::singleShot(0, &main, [&main, reportFile] { main.openReportFile(reportFile); });
    return app.exec();
}
