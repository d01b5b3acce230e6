/*
 * Collects the printing and branding entry points the main window calls. printEvaluation first
 * offers the print header dialog, then builds the evaluation report into a PrintPreview under a
 * busy cursor and shows it; buildEvaluationReport does the building on its own. InfoDistributor
 * captions a window and hands its logo label to loadpictures, which sizes the label from the
 * logoSize table keyed by window kind and brand number. manualPath locates the manual and
 * openManual shows it, reusing a ManualWindow already under the parent.
 */
#include "ui/printout/printout.h"
#include "core/app/settings.h"

#include "core/analysis/evaluation.h"
#include "core/app/appinfo.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/waitcursor.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "core/printout/branding.h"
#include "core/printout/builtinpictures.h"
#include "core/printout/datamatrix.h"
#include "core/printout/evaluationreport.h"
#include "ui/printout/aboutbox.h"
#include "ui/printout/logowindow.h"
#include "ui/printout/manualwindow.h"
#include "ui/report/printpreview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QToolButton>

namespace Printout {

namespace {

// Label box for a brand logo. size is the label's fixed size; fit scales the image into it keeping
// the aspect ratio instead of stretching; centre centres it instead of aligning it left.
struct LogoSize
{
    QSize size;
    bool fit = false;
    bool centre = false;
};

// Looks up by window kind, then by brand number. Example: PrintHeader with index 2 gives 224x62,
// fitted and centred; index 0 gives 261x70, stretched; FlockCheckIn index 0 gives 261x62. Indexes
// above 2 fall to the default branches.
LogoSize logoSize(LogoWindow kind, int index)
{
    switch (kind) {
    case LogoWindow::Main:
        switch (index) {
        case 0:
            return {{261, 70}};
        case 1:
            return {{70, 70}, true};
        case 2:
            return {{257, 70}, true, true};
        default:
            return {{257, 70}, true};
        }
    case LogoWindow::About:
        // About uses one box for every index, fitted except for index 0 and centred only for index
        // 2.
        return {{435, 108}, index != 0, index == 2};
    case LogoWindow::PrintHeader:
    case LogoWindow::FlockCheckIn:
    case LogoWindow::Parameter:
        switch (index) {
        case 0:
            return {{261, kind == LogoWindow::FlockCheckIn ? 62 : 70}};
        case 1:
            return {{62, 62}, true};
        case 2:
            return {{224, 62}, true, true};
        default:
            return {{224, 62}, true};
        }
    }
    // Reached only for a kind outside the enum; an empty size would then be fixed on the label.
    return {};
}

} // namespace

bool buildEvaluationReport(AppContext& dm, const Evaluation& eval, UiLanguage::Position language,
                           PrintPreview& preview, int chartWidth)
{
    // With no data the preview is left untouched.
    if (!eval.hasData()) return false;
    preview.disablePageNavigation();
    preview.setLayoutMailShown(false);
    EvaluationReport report(dm, dm.translator(), dm.eventLog(), eval, preview.store());
    report.language = language;
    report.chartWidth = chartWidth;
    report.productName = productName();
    // The lambda holds the preview by reference, which holds only while report, living inside this
    // function, calls it.
    report.setUpPage = [&preview](const QString& s) { preview.setUpPage(s, false); };
    if (!report.writeReport()) return false;
    // The page count is read after writeReport, when all pages exist.
    preview.setPageCountBox(preview.store().pageCount);
    return true;
}

bool printEvaluation(AppContext& dm, const Evaluation& eval, UiLanguage::Position language, QWidget* parent,
                     int chartWidth)
{
    if (!eval.hasData()) return false;
    // Runs before the report is built, so header lines entered in that dialog already appear on
    // this printout.
    offerPrintHeader(dm, parent);
    PrintPreview preview(dm.dialogs(), parent);
    preview.setObjectName(QStringLiteral("DruckVorschau"));
    {
        // The busy cursor's scope closes before zeigen, so the normal cursor is back while the
        // preview is shown.
        WaitCursor busy;
        try {
            if (!buildEvaluationReport(dm, eval, language, preview, chartWidth)) return false;
        } catch (const FlokaError& e) {
            dm.dialogs().showError(e.text());
            return false;
        }
    }
    preview.zeigen();
    return true;
}

void showLogoWindow(AppContext& dm, QWidget* parent)
{
    LogoSettingsWindow w(dm, parent);
    w.exec();
}

bool offerPrintHeader(AppContext& dm, QWidget* parent)
{
    // Offered only while the header still holds the default lines.
    if (!Branding::headerIsDefault()) return false;
    try {
        const Settings s;
        if (s.value(Keys::HeaderOffered) == QLatin1String("1")) return false;
        // The flag is written before the question is asked, so answering No also ends the offers.
        s.setValue(Keys::HeaderOffered, QStringLiteral("1"));
    } catch (const FlokaError&) {
        // A folder that cannot be written would ask on every print: better not at all.
        return false;
    }
    if (dm.dialogs().askYesNo(
            dm.tr(QStringLiteral("Die Kopfzeile Ihrer Ausdrucke zeigt noch die Angaben des Herstellers. "
                                 "Wollen Sie jetzt Ihre eigenen "
                                 "Angaben eingeben?"))) != Dialogs::AnsweredYes)
        return false;
    showLogoWindow(dm, parent);
    return true;
}

void showAbout(AppContext& dm, QWidget* parent)
{
    AboutBox w(dm.translator(), parent);
    w.exec();
}

QString manualPath(UiLanguage::Position language)
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QStringList folders{dir, dir + QStringLiteral("/docs"), dir + QStringLiteral("/../share/doc/floka")};
    const QString code = UiLanguage::codeOfPosition(language);
    // The language file is tried in all three folders before the generic name. Example: for code
    // de it tries manual.de.md beside the program, in docs and in share/doc/floka, then manual.md
    // in the same three places.
    for (const QString& name : {QStringLiteral("manual.%1.md").arg(code), QStringLiteral("manual.md")})
        for (const QString& f : folders) {
            const QFileInfo fi(f + QLatin1Char('/') + name);
            // The canonical path has .. segments and links resolved, so the folder load derives
            // for the pictures is the real one.
            if (fi.isFile()) return fi.canonicalFilePath();
        }
    return QString();
}

ManualWindow* openManual(AppContext* dm, UiLanguage::Position language, QWidget* parent)
{
    const QString path = manualPath(language);
    // Only a direct child is reused, so each parent has at most one manual window found this way.
    auto* window = parent ? parent->findChild<ManualWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window) window = new ManualWindow(dm ? &dm->translator() : nullptr, parent);
    if (path.isEmpty() || !window->load(path)) {
        // An unparented window is deleted on failure. A parented one stays with its parent and is
        // found again next time.
        if (!parent) delete window;
        if (dm)
            dm->dialogs().inform(dm->tr(QStringLiteral("Das Handbuch konnte nicht geöffnet werden.")),
                                         Dialogs::InformationMessage);
        return nullptr;
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void loadpictures(QLabel* logo, LogoWindow kind, int index, const QString& pfad, const QString& dateiname)
{
    if (!logo) return;
    // Size and alignment are applied before any early return, so the label is sized even when no
    // picture loads.
    const LogoSize ls = logoSize(kind, index);
    logo->setFixedSize(ls.size);
    logo->setAlignment(ls.centre ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    // The About box keeps its built-in picture for the maker.
    if (kind == LogoWindow::About && index == 0) return;
    // Plain concatenation: pfad must end with a slash, as InfoDistributor supplies it.
    const QString file = pfad + dateiname;
    if (!QFileInfo(file).isFile()) return; // a missing logo file keeps whatever the label shows
    QImageReader reader(file);
    const QImage img = reader.read();
    if (img.isNull()) return;
    // Example: a 448x100 image in the 224x62 fitted box becomes 224x50; in a stretched box it is
    // drawn at the box's full size.
    if (ls.fit) {
        logo->setScaledContents(false);
        logo->setPixmap(
            QPixmap::fromImage(img.scaled(ls.size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else {
        logo->setScaledContents(true);
        logo->setPixmap(QPixmap::fromImage(img));
    }
}

QString InfoDistributor(QWidget* form, int number, LogoWindow kind, QLabel* logo)
{
    // Numbers outside 0..3 leave the window, its caption and the logo label untouched.
    if (number < 0 || number > 3) return QString();
    if (form) form->setWindowTitle(Branding::windowCaption(number, AppInfo::fileDate()));
    const QString path = Branding::windowLogoPath(number);
    if (!path.isEmpty()) {
        const QFileInfo fi(path);
        loadpictures(logo, kind, number, fi.absolutePath() + QLatin1Char('/'), fi.fileName());
    } else {
        // Without a logo path the label is still sized and aligned for the brand.
        loadpictures(logo, kind, number, QString(), QString());
    }
    return Branding::brand(number).product;
}

QString productName()
{
    return Branding::configuredProductName();
}

bool loadDataMatrix()
{
    return DataMatrix::load().present;
}

void startUp()
{
    BuiltinPictures::install();
    // The presence flag is not used here.
    loadDataMatrix();
}

} // namespace Printout
