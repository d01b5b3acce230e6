#include "core/app/datadir.h"
#include "core/app/errors.h"
#include "core/app/shell.h"
#include "core/db/datamodule.h"
#include "core/i18n/translator.h"
#include "ui/common/widgetdialogs.h"
#include "ui/main/mainwindow.h"
#include "ui/printout/printout.h"
#include "ui/report/druckvorschau.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>
#include <QMessageBox>
#include <QUrl>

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

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    const QString dataDir = DataDir::resolve(args.mid(1), executableDir());
    QString startError;
    try {
        DataDir::ensureExists(dataDir);
    } catch (const FlokaError& e) {
        startError = e.text();
    }

    // One instance per data folder: a second start ends at once, silently.
    QLockFile lock(dataDir + QStringLiteral("/floka.lock"));
    if (startError.isEmpty() && !lock.tryLock(0))
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("floka"));
    QApplication::setApplicationDisplayName(QStringLiteral("Floka"));
    QApplication::setApplicationVersion(QStringLiteral(FLOKA_VERSION_TEXT));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/floka.svg")));

    if (!startError.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Floka"), startError);
        return 1;
    }
    DataDir::setPath(dataDir);
    // A new data folder gets the shipped translations; the user's own file is left alone.
    TranslatorFile::installShipped(dataDir, DataDir::shippedDir(executableDir()));

    Printout::startUp();

    DesktopShell shell;
    Shell::setInstance(&shell);
    WidgetDialogs dialogs;
    Tdm dm(dialogs);

    TfrmMain main(dm);
    dialogs.setReference(Dialogs::Reference::Main, &main);
    main.show();
    // A report file named on the command line (a double-click on a .qdx) opens in the preview.
    const QString reportFile = TDruckVorschau::startFileFromArguments(args.mid(1));
    if (!reportFile.isEmpty())
        QTimer::singleShot(0, &main, [&main, reportFile] { main.openReportFile(reportFile); });
    return app.exec();
}
