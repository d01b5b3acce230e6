/*
 * Turns each command of the main window's menus and tool bar into a call of the routine or window
 * that does it, and every one of them runs inside runGuarded with the dialogs. Commands that can
 * change stored data emit dataChanging before they start and dataChanged afterwards. The readout
 * and the test data emit dataChanged only when their call returns true, and the chick weighing
 * emits it through its callback. The evaluation, language and chartWidth function members must be
 * set by the owner before any command that calls them runs. The phone view service is started once
 * in the constructor and is later shown by showPhoneView.
 */
#include "ui/main/maincommands.h"

#include "core/analysis/evaluation.h"
#include "core/app/dialogs.h"
#include "core/db/appcontext.h"
#include "core/exchange/cloudupload.h"
#include "core/exchange/csvexport.h"
#include "core/web/webservice.h"
#include "ui/chick/chickwindow.h"
#include "ui/exchange/centralwindow.h"
#include "ui/exchange/clouddevicewindow.h"
#include "ui/exchange/resetscale.h"
#include "ui/exchange/uploadprogresspanel.h"
#include "ui/exchange/uploadsettingswindow.h"
#include "ui/flocks/flocks.h"
#include "ui/i18n/translatoreditor.h"
#include "ui/main/guarded.h"
#include "ui/printout/printout.h"
#include "ui/scale/portchooser.h"
#include "ui/scale/scalewindow.h"
#include "ui/web/phoneviewwindow.h"

#include <QDir>
#include <QWidget>

// The commands object is a child of the window, so Qt deletes it with the window; m_gen is built
// from the same context, translator and dialogs.
MainCommands::MainCommands(AppContext& dm, QWidget* window, UploadProgressPanel* uploadPanel)
    : QObject(window), m_dm(dm), m_dialogs(dm.dialogs()), m_window(window), m_uploadPanel(uploadPanel),
      m_gen(dm, dm.translator(), dm.dialogs())
{
    // The view for the phone runs beside the window from the start when it is switched on.
    m_phoneView = new WebService(this);
    // A failed start of the web service is only logged, with the service's own error text, and the
    // window opens anyway.
    if (!m_phoneView->apply())
        m_dm.logIfPossible(QStringLiteral("Web: nicht gestartet: %1").arg(m_phoneView->error()));
}

QString MainCommands::tr(const QString& german)
{
    // Every German source text goes through the context's translator.
    return m_dm.tr(german);
}

bool MainCommands::explainNothingToDo(const QString& action)
{
    // With no database open this returns false and the command goes ahead; it speaks up only for
    // an open database whose evaluation has no data.
    if (!m_dm.isOpen() || evaluation().hasData()) return false;
    // The reason shown depends on whether the database has no series at all, or has series without
    // weighings of the chosen gender.
    const QString why = m_dm.hasSeries() == false
                            ? tr(QStringLiteral("Die Datenbank enthält noch keine Messreihen. Lesen Sie "
                                                "zuerst die Waage ein."))
                            : tr(QStringLiteral("Die gewählten Messreihen enthalten keine Wägungen des "
                                                "gewählten Geschlechts."));
    m_dialogs.inform(action + QLatin1Char('\n') + why, Dialogs::InformationMessage);
    return true;
}

void MainCommands::readScale()
{
    runGuarded(m_dialogs, [this] {
        // dataChanging comes before the readout whether or not it brings new data; dataChanged
        // follows only when runScaleReadout returns true.
        Q_EMIT dataChanging();
        if (runScaleReadout(m_dm, m_window)) Q_EMIT dataChanged();
    });
}

void MainCommands::print()
{
    runGuarded(m_dialogs, [this] {
        // When explainNothingToDo returns true it has already shown its message, so the command
        // just ends.
        if (explainNothingToDo(tr(QStringLiteral("Nichts zu drucken.")))) return;
        Printout::printEvaluation(m_dm, evaluation(), language(), m_window, chartWidth());
    });
}

void MainCommands::exportSelection()
{
    runGuarded(m_dialogs, [this] {
        if (explainNothingToDo(tr(QStringLiteral("Nichts zu exportieren.")))) return;
        // The scope operator calls the free exportSelection function, not this member of the same
        // name.
        const QStringList files = ::exportSelection(m_dm, evaluation(), m_dialogs);
        // Says where the files went; the save dialog is gone by now.
        if (!files.isEmpty())
            Q_EMIT statusMessage(tr(QStringLiteral("Exportiert: %1"))
                                     .arg(QDir::toNativeSeparators(files.join(QStringLiteral(", ")))),
                                 20000);
    });
}

void MainCommands::checkInFlock()
{
    runGuarded(m_dialogs, [this] {
        if (explainNothingToDo(tr(QStringLiteral("Die Herde kann nicht eingestallt werden.")))) return;
        const Evaluation& eval = evaluation();
        Q_EMIT dataChanging();
        // The check-in gets the series data of the selection's current id; dataChanged follows
        // whatever the check-in did.
        Flocks::runCheckIn(m_dm, eval.seriesData(eval.sel.currentId), m_window);
        Q_EMIT dataChanged();
    });
}

void MainCommands::weighChicks()
{
    runGuarded(m_dialogs, [this] {
        Q_EMIT dataChanging();
        // dataChanged is not emitted here but left to the callback that openChickWeighing is
        // given.
        openChickWeighing(m_dm, m_window, [this] { Q_EMIT dataChanged(); });
    });
}

void MainCommands::changeScaleParameters()
{
    runGuarded(m_dialogs, [this] {
        const int r =
            m_dialogs.messageBox(tr(QStringLiteral("Wollen Sie die Parameter der Waage ändern?")),
                                 Dialogs::ConfirmationMessage, Dialogs::YesButton | Dialogs::CancelButton,
                                 {tr(QStringLiteral("Ja")), tr(QStringLiteral("Abbrechen"))});
        // Any answer other than Yes ends the command without touching the scale.
        if (r != Dialogs::AnsweredYes) return;
        // The scale is connected as for a readout; its series stay on the scale.
        runParameterMode(m_dm, m_window);
    });
}

void MainCommands::showPrintHeader()
{
    runGuarded(m_dialogs, [this] { Printout::showLogoWindow(m_dm, m_window); });
}

void MainCommands::choosePort()
{
    runGuarded(m_dialogs, [this] {
        PortChooser chooser(m_dm, m_window);
        chooser.exec();
    });
}

void MainCommands::uploadToCloud()
{
    runGuarded(m_dialogs, [this] {
        // One upload at a time; it runs on while the window is used and ends by itself.
        if (findChild<CloudUpload*>()) return;
        // The upload is made a child of this object, which is what lets findChild above see a
        // running one.
        auto* upload = new CloudUpload(m_dm, m_dm.translator(), m_dm.eventLog(), m_dialogs, m_uploadPanel, this);
        connect(upload, &CloudUpload::finished, this, [this, upload](CloudUpload::Outcome outcome) {
            // deleteLater rather than delete, because the upload is the sender of the signal being
            // handled.
            upload->deleteLater();
            // Only the OwnDatabase outcome opens the central window; every other outcome just ends
            // the upload.
            if (outcome != CloudUpload::Outcome::OwnDatabase) return;
            // Opened non-modal with open(); WA_DeleteOnClose frees it on close, since no pointer
            // to it is kept.
            auto* w = new CentralWindow(m_dm, m_dialogs, m_window);
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->open();
        });
        upload->start();
    });
}

void MainCommands::showUploadSettings()
{
    runGuarded(m_dialogs, [this] {
        UploadSettingsWindow w(m_dm, m_dialogs, m_window);
        w.exec();
    });
}

void MainCommands::showPhoneView()
{
    runGuarded(m_dialogs, [this] {
        // The phone view window works on the service started in the constructor, not on a new one.
        PhoneViewWindow w(m_dm, *m_phoneView, m_window);
        w.exec();
    });
}

void MainCommands::showAbout()
{
    runGuarded(m_dialogs, [this] { Printout::showAbout(m_dm, m_window); });
}

void MainCommands::showManual()
{
    runGuarded(m_dialogs, [this] { Printout::openManual(&m_dm, language(), m_window); });
}

void MainCommands::createTestData()
{
    runGuarded(m_dialogs, [this] {
        Q_EMIT dataChanging();
        // Same order as the readout: dataChanged only when the generator reports that it created
        // data.
        if (m_gen.createTestData()) Q_EMIT dataChanged();
    });
}

void MainCommands::createGaussTest()
{
    runGuarded(m_dialogs, [this] {
        Q_EMIT dataChanging();
        if (m_gen.createGaussTest()) Q_EMIT dataChanged();
    });
}

void MainCommands::editTranslations()
{
    runGuarded(m_dialogs, [this] {
        TranslationEditor editor(m_dm.translator(), m_dialogs, m_window);
        editor.exec();
    });
}

void MainCommands::showUploadDevice()
{
    runGuarded(m_dialogs, [this] {
        // Non-modal like the central window, and freed by WA_DeleteOnClose when closed.
        auto* w = new CloudDeviceWindow(m_dm, m_dialogs, m_window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->open();
    });
}

void MainCommands::resetScale()
{
    runGuarded(m_dialogs, [this] {
        auto* w = new ResetScaleWindow(m_dm, m_dialogs, m_window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->open();
    });
}
