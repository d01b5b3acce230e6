/*
 * Shows and edits the phone view's settings: whether it is offered, which of the PC's own
 * addresses and which port it listens on, and, while it runs, its link as text and QR code. The
 * constructor fills the widgets from the stored WebSettings and only then connects their signals,
 * so filling them stores nothing. Each user change runs applyChange, which saves the settings, has
 * the WebService apply them and redraws through showState from what the service reports. renew
 * does the same after a new access code.
 */
#include "ui/web/phoneviewwindow.h"

#include "core/db/appcontext.h"
#include "core/web/qrcode.h"
#include "core/web/webservice.h"
#include "core/web/websettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

PhoneViewWindow::PhoneViewWindow(AppContext& dm, WebService& service, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_service(service)
{
    setObjectName(QStringLiteral("frmPhoneView"));
    m_enabled = new QCheckBox(this);
    m_enabled->setObjectName(QStringLiteral("chbWebEnabled"));
    m_addressLabel = new QLabel(this);
    m_address = new QComboBox(this);
    m_address->setObjectName(QStringLiteral("cbWebAddress"));
    m_portLabel = new QLabel(this);
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("sbWebPort"));
    // A stored port outside 1024..65535 is shown clamped into this range, and the next change
    // saves the clamped value.
    m_port->setRange(1024, 65535);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblWebStatus"));
    m_status->setWordWrap(true);
    m_link = new QLabel(this);
    m_link->setObjectName(QStringLiteral("lblWebLink"));
    m_link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_link->setOpenExternalLinks(true);
    m_qr = new QLabel(this);
    m_qr->setObjectName(QStringLiteral("lblWebQr"));
    m_qr->setAlignment(Qt::AlignCenter);
    m_hint = new QLabel(this);
    m_hint->setWordWrap(true);
    m_renew = new QPushButton(this);
    m_renew->setObjectName(QStringLiteral("btnWebRenew"));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("btnClose"));

    auto* form = new QFormLayout;
    form->addRow(m_enabled);
    form->addRow(m_addressLabel, m_address);
    form->addRow(m_portLabel, m_port);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_renew);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(m_link);
    layout->addWidget(m_qr);
    layout->addWidget(m_hint);
    layout->addLayout(buttons);
    // Wide enough for an address with its port on one line in every language.
    setMinimumWidth(420);

    const WebSettings ws = WebSettings::load();
    m_enabled->setChecked(ws.enabled);
    m_port->setValue(ws.port);
    // Must come before showState, which reads how many entries the address box has to explain why
    // the view is not running.
    fillAddresses();
    retranslate();
    showState();

    // The signals are connected only after the initial values are set, so setChecked and setValue
    // above neither save nor restart the service.
    connect(m_enabled, &QCheckBox::toggled, this, &PhoneViewWindow::applyChange);
    // activated fires only when the user makes a choice, not on setCurrentIndex in fillAddresses.
    connect(m_address, &QComboBox::activated, this, &PhoneViewWindow::applyChange);
    // editingFinished fires on Enter or loss of focus, so the service is not restarted for each
    // digit typed.
    connect(m_port, &QSpinBox::editingFinished, this, &PhoneViewWindow::applyChange);
    connect(m_renew, &QPushButton::clicked, this, &PhoneViewWindow::renew);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

void PhoneViewWindow::retranslate()
{
    setWindowTitle(m_dm.tr(QStringLiteral("Ansicht für das Telefon")));
    m_enabled->setText(m_dm.tr(QStringLiteral("Ansicht im lokalen Netz anbieten")));
    m_addressLabel->setText(m_dm.tr(QStringLiteral("Adresse")));
    m_portLabel->setText(m_dm.tr(QStringLiteral("Port")));
    m_hint->setText(m_dm.tr(QStringLiteral(
        "Öffnen Sie den Link auf dem Telefon oder scannen Sie den QR-Code. Wer den Link kennt, sieht die "
        "Herden: erneuern Sie den Zugangscode, wenn er in falsche Hände geraten ist.")));
    m_renew->setText(m_dm.tr(QStringLiteral("Zugangscode erneuern")));
    m_close->setText(m_dm.tr(QStringLiteral("Schließen")));
}

void PhoneViewWindow::fillAddresses()
{
    // Only the PC's own addresses are offered: the view is never put on every network at once.
    const WebSettings ws = WebSettings::load();
    const QList<QHostAddress> own = WebSettings::ownAddresses();
    const QHostAddress chosen = ws.listenAddress();
    m_address->clear();
    for (const QHostAddress& a : own)
        m_address->addItem(a.toString(), a.toString());
    // Entries are matched by their address string. When the stored address is not among them, the
    // box stays on its first entry.
    const int i = m_address->findData(chosen.toString());
    if (i >= 0) m_address->setCurrentIndex(i);
}

void PhoneViewWindow::applyChange()
{
    WebSettings ws = WebSettings::load();
    ws.enabled = m_enabled->isChecked();
    ws.port = quint16(m_port->value());
    // With no entry in the box, the data is an empty string, which gives a null address.
    const QHostAddress chosen(m_address->currentData().toString());
    // The first private address stays the default as long as the user keeps it.
    ws.address = chosen == WebSettings::firstPrivate(WebSettings::ownAddresses()) ? QHostAddress() : chosen;
    ws.save();
    // Applied after saving and before showState, which then shows whether the service came up with
    // the new settings.
    m_service.apply();
    showState();
}

void PhoneViewWindow::renew()
{
    m_service.renewToken();
    showState();
}

void PhoneViewWindow::showState()
{
    const bool running = m_service.isRunning();
    m_renew->setEnabled(running);
    m_qr->setVisible(running);
    m_link->setVisible(running);
    if (running) {
        const QString link = m_service.link();
        // The status line shows the link only up to its first '?'; the label and the QR code get
        // it whole.
        m_status->setText(m_dm.tr(QStringLiteral("Die Ansicht läuft unter %1"))
                              .arg(link.section(QLatin1Char('?'), 0, 0)));
        // The access code makes the link longer than the window is wide: it is shortened in the
        // middle where it is shown, and followed or copied whole.
        const QString shown = m_link->fontMetrics().elidedText(link, Qt::ElideMiddle, 380);
        // The href carries the full link and the visible text the shortened one, both HTML-escaped
        // for the rich-text label.
        m_link->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(link.toHtmlEscaped(), shown.toHtmlEscaped()));
        m_qr->setPixmap(QPixmap::fromImage(qrCodeImage(link, 5)));
    } else if (m_enabled->isChecked()) {
        // When the view is enabled but not running and there is no own address or no stored listen
        // address, that reason is given; otherwise the service's own error text is shown.
        const QString why = m_address->count() == 0 || WebSettings::load().listenAddress().isNull()
                                ? m_dm.tr(QStringLiteral("Dieser PC hat keine Adresse in einem privaten Netz."))
                                : m_service.error();
        m_status->setText(m_dm.tr(QStringLiteral("Die Ansicht für das Telefon konnte nicht gestartet werden: %1"))
                              .arg(why));
    } else {
        m_status->setText(m_dm.tr(QStringLiteral("Die Ansicht ist ausgeschaltet.")));
    }
}
