/*
 * Dialog that edits the central-server settings, checks the connection and pushes series to the
 * server with visible progress. Its buttons call saveSettings(), testConnection(), startPush() and
 * cancelPush(). The push runs as a CentralPush that reports back through the private
 * CentralProgress methods, which fill m_connection, the status line and the bar. showOutcome()
 * ends a push: it schedules the push object for deletion, re-enables the form and shows a summary
 * or a dialog. While a push runs, m_running blocks a second start, and closing the window only
 * asks for cancellation.
 */
#include "ui/exchange/centralwindow.h"

#include "core/app/dialogs.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "ui/exchange/centralsettingspanel.h"
#include "ui/exchange/centralstatuspanel.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CentralWindow::CentralWindow(AppContext& dm, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmCentral"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    QFont f = m_title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    m_title->setFont(f);
    m_settings = new CentralSettingsPanel(dm, dialogs, this);
    m_settings->setObjectName(QStringLiteral("pnlCentralSettings"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressCentral"));
    // A range of 0..1 at value 0 shows an empty bar until the push says how much it will send.
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    m_status = new CentralStatusPanel(dm, this);

    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_save = button("btnSave");
    m_test = button("btnTest");
    m_upload = button("btnUpload");
    m_cancelButton = button("btnCancel");
    m_close = button("btnClose");
    // Pressing Enter starts the upload.
    m_upload->setDefault(true);
    m_cancelButton->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_test);
    buttons->addStretch(1);
    buttons->addWidget(m_upload);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_close);
    auto* box = new QVBoxLayout(this);
    box->addWidget(m_title);
    box->addWidget(m_settings);
    box->addWidget(m_bar);
    box->addWidget(m_status);
    box->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, &CentralWindow::saveSettings);
    connect(m_test, &QPushButton::clicked, this, &CentralWindow::testConnection);
    connect(m_upload, &QPushButton::clicked, this, &CentralWindow::startPush);
    connect(m_cancelButton, &QPushButton::clicked, this, &CentralWindow::cancelPush);
    connect(m_close, &QPushButton::clicked, this, &CentralWindow::reject);
    // A failed check is also shown as an error dialog with the status text; checkFinished()
    // follows either way.
    connect(m_status, &CentralStatusPanel::checked, this, [this](bool ok) {
        if (!ok) m_dialogs.showError(m_status->text());
        Q_EMIT checkFinished();
    });

    // The form starts from the stored settings; the panel already translated its own labels in its
    // constructor.
    m_settings->load(CentralConfig::load(Settings()));
    translate();
}

void CentralWindow::translate()
{
    setWindowTitle(m_dm.tr(QStringLiteral("Eigene Datenbank")));
    m_title->setText(m_dm.tr(QStringLiteral("Zentrale PostgreSQL-Datenbank")));
    m_save->setText(m_dm.tr(QStringLiteral("Speichern")));
    m_test->setText(m_dm.tr(QStringLiteral("Verbindung prüfen")));
    m_upload->setText(m_dm.tr(QStringLiteral("Hochladen")));
    m_cancelButton->setText(m_dm.tr(QStringLiteral("Abbrechen")));
    m_close->setText(m_dm.tr(QStringLiteral("Schließen")));
    m_settings->translate();
}

void CentralWindow::setStatus(const QString& text)
{
    m_status->setStatus(text);
}

void CentralWindow::setRunning(bool running)
{
    m_running = running;
    // The cancel request is cleared at both start and end, so a click during one push never stops
    // the next.
    m_cancel = false;
    for (QWidget* w :
         {static_cast<QWidget*>(m_settings), static_cast<QWidget*>(m_save), static_cast<QWidget*>(m_test),
          static_cast<QWidget*>(m_upload), static_cast<QWidget*>(m_close)})
        w->setEnabled(!running);
    // Only the cancel button works while a push runs, and it is disabled otherwise.
    m_cancelButton->setEnabled(running);
}

void CentralWindow::reject()
{
    // Closed only between pushes: a push under way is cancelled first.
    if (m_running) {
        // The flag is read only by the push through cancelRequested(), so the window stays open
        // until the push ends and showOutcome() re-enables Close.
        cancelPush();
        return;
    }
    QDialog::reject();
}

void CentralWindow::saveSettings()
{
    try {
        m_settings->config().save(Settings());
        setStatus(m_dm.tr(QStringLiteral("Die Einstellungen wurden gespeichert.")));
    } catch (const FlokaError& e) {
        m_dialogs.showError(e.text());
    }
}

void CentralWindow::testConnection()
{
    saveSettings();
    // The check uses the form's values, so it still runs when saving failed.
    m_status->checkConnection(m_settings->config());
}

void CentralWindow::startPush()
{
    if (m_running) return;
    saveSettings();
    // m_connection is cleared so a summary never carries the connection text of an earlier push;
    // connected() fills it again.
    m_connection.clear();
    m_total = 0;
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    setStatus(m_dm.tr(QStringLiteral("Verbinde mit %1 …")).arg(m_settings->config().target()));
    setRunning(true);
    // The push gets the form's current values and reports to this window through
    // setProgress(this).
    m_push = std::make_unique<CentralPush>(m_dm, m_dm.translator(), m_dm.eventLog(), m_settings->config());
    m_push->setProgress(this);
    connect(m_push.get(), &CentralPush::finished, this, &CentralWindow::showOutcome);
    m_push->start();
}

void CentralWindow::showOutcome(const CentralPush::Result& result)
{
    m_last = result;
    // Gone at the next turn: this is called from the push's own end.
    m_push.release()->deleteLater();
    setRunning(false);

    // Reads through m_last, the stored copy of the result, which outlives the push object.
    const CentralPush::Result& r = m_last;
    // A listing with nothing to send fills the bar, which would otherwise stay empty at 0 of 1.
    if (r.listed && r.planned == 0 && !r.stopped()) {
        m_bar->setRange(0, 1);
        m_bar->setValue(1);
    }
    setStatus(summary(r));
    // A stopped push shows its stop text as an error. An incomplete one shows a warning with one
    // reason per line. A complete one shows an information message that tells "nothing to send"
    // apart from "all sent".
    if (r.stopped()) {
        m_dialogs.showError(r.stopText);
    } else if (!r.complete()) {
        m_dialogs.inform(summary(r) + QLatin1Char('\n') + r.reasons.join(QLatin1Char('\n')),
                                 Dialogs::WarningMessage);
    } else {
        m_dialogs.inform(r.planned == 0
                                     ? m_dm.tr(QStringLiteral("Der Server hat schon alle Messreihen."))
                                     : m_dm.tr(QStringLiteral("Alle Messreihen sind auf dem Server.")),
                                 Dialogs::InformationMessage);
    }
    Q_EMIT pushFinished();
}

QString CentralWindow::summary(const CentralPush::Result& r)
{
    QString text;
    if (!m_connection.isEmpty()) text = m_connection + QLatin1Char('\n');
    // The not-sent count is derived: with 10 planned, 6 sent and 3 already there, 1 is reported as
    // not sent.
    if (r.listed)
        text += m_dm.tr(QStringLiteral(
                            "%1 Messreihen gesendet, %2 waren schon auf dem Server, %3 nicht gesendet."))
                    .arg(r.sent)
                    .arg(r.already)
                    .arg(r.planned - r.sent - r.already);
    if (r.deleted > 0)
        text +=
            QLatin1Char('\n') +
            m_dm.tr(QStringLiteral("Auf dem Server entfernte Messreihen (hier gelöscht): %1")).arg(r.deleted);
    // A newline goes before the stop text only when something precedes it, so a push stopped
    // before connecting shows the stop text alone.
    if (r.stopped()) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += r.stopText;
    }
    return text;
}

void CentralWindow::cancelPush()
{
    if (m_running) m_cancel = true;
}

void CentralWindow::connected(const QString& target, const QString& site, bool tls)
{
    // A later note() appends to this text, and planned() and seriesStarted() show it above their
    // own line.
    m_connection = (tls ? m_dm.tr(QStringLiteral("Verbunden mit %1 als Standort %2, verschlüsselt."))
                        : m_dm.tr(QStringLiteral("Verbunden mit %1 als Standort %2, nicht verschlüsselt.")))
                       .arg(target, site);
    setStatus(m_connection);
}

void CentralWindow::note(const QString& text)
{
    m_connection += QLatin1Char('\n') + text;
    setStatus(m_connection);
}

void CentralWindow::planned(int series, qint64 weighings)
{
    m_total = weighings;
    // The bar counts weighings; when they do not fit an int it counts thousands.
    m_bar->setRange(0, int(std::max<qint64>(1, weighings > 2000000000 ? weighings / 1000 : weighings)));
    m_bar->setValue(0);
    setStatus(
        m_connection + QLatin1Char('\n') +
        m_dm.tr(QStringLiteral("%1 Messreihen mit %2 Wägungen werden gesendet.")).arg(series).arg(weighings));
}

void CentralWindow::seriesStarted(int index, int of, const QString& devSn, qint64 seriesNo, qint64 weighings)
{
    setStatus(m_connection + QLatin1Char('\n') +
              m_dm.tr(QStringLiteral("Messreihe %1 von %2 (Seriennummer %3, Nr. %4, %5 Wägungen) …"))
                  .arg(QString::number(index), QString::number(of), devSn, QString::number(seriesNo),
                       QString::number(weighings)));
}

void CentralWindow::weighingsSent(qint64 total)
{
    // Uses the same threshold as planned(), read from m_total, so 1,500,000,000 sent of
    // 3,000,000,000 sets the bar to 1,500,000.
    m_bar->setValue(int(m_total > 2000000000 ? total / 1000 : total));
}
