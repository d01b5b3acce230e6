/*
 * Dialog that registers a scale's serial number and password with the cloud service. When shown,
 * it fills the serial field with the newest device serial from CloudUpload. The serial is also
 * copied into the password field, and the generate button can replace it with a random password.
 * registerDevice() checks both fields and starts a CloudUpload request. When that task calls back,
 * it shows the answer and the service address, then emits requestFinished().
 */
#include "ui/exchange/clouddevicewindow.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/exchange/cloudupload.h"
#include "ui/common/titlepanel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

CloudDeviceWindow::CloudDeviceWindow(AppContext& dm, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmCloudGeraet"));
    // The window is made when it is opened, so its texts are translated once, here.
    setWindowTitle(m_dm.tr(QStringLiteral("Upload-Gerät")));
    // The size is fixed, so the layout has to fit its texts into 477 by 191.
    setFixedSize(477, 191);

    QFrame* top = titlePanel(m_dm.tr(QStringLiteral("FLOKA 3.0 Gerät hinzufügen")), this);

    m_serialEdit = new QLineEdit(this);
    m_serialEdit->setObjectName(QStringLiteral("eseriennummer"));
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("epasswort"));
    m_generateButton = new QPushButton(m_dm.tr(QStringLiteral("Passwort generieren")), this);
    m_generateButton->setObjectName(QStringLiteral("btnpwgen"));
    m_lengthEdit = new QLineEdit(QStringLiteral("9"), this);
    m_lengthEdit->setObjectName(QStringLiteral("epwlang"));
    m_lengthEdit->setMaximumWidth(40);
    m_serviceAddress = new QLabel(this);
    m_serviceAddress->setObjectName(QStringLiteral("Label1"));
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("lblstatus"));
    // The status label stays hidden until a field check or an answer gives it text.
    m_statusLabel->hide();
    m_sendButton = new QPushButton(m_dm.tr(QStringLiteral("Hinzufügen")), this);
    m_sendButton->setObjectName(QStringLiteral("btnput"));
    m_cancelButton = new QPushButton(m_dm.tr(QStringLiteral("Abbrechen")), this);
    m_cancelButton->setObjectName(QStringLiteral("btncancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(m_dm.tr(QStringLiteral("Seriennummer")), this), 0, 0);
    grid->addWidget(m_serialEdit, 1, 0);
    grid->addWidget(new QLabel(m_dm.tr(QStringLiteral("Passwort")), this), 0, 1);
    grid->addWidget(m_passwordEdit, 1, 1);
    auto* gen = new QHBoxLayout;
    gen->addWidget(m_generateButton);
    gen->addWidget(m_lengthEdit);
    grid->addLayout(gen, 2, 1);
    grid->addWidget(m_statusLabel, 2, 0);
    // the service address is the longest text here: the whole width
    grid->addWidget(m_serviceAddress, 3, 0, 1, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_sendButton);
    bottom->addWidget(m_cancelButton);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(top);
    box->addLayout(grid);
    box->addStretch(1);
    box->addLayout(bottom);

    // the proposed device password is the serial number
    connect(m_serialEdit, &QLineEdit::textChanged, m_passwordEdit, &QLineEdit::setText);
    // Every serial change overwrites the password field, so a generated password must be made
    // after the serial is final.
    connect(m_generateButton, &QPushButton::clicked, this, &CloudDeviceWindow::proposePassword);
    connect(m_sendButton, &QPushButton::clicked, this, &CloudDeviceWindow::registerDevice);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void CloudDeviceWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    try {
        // This runs at each show, not once, so reopening the dialog refreshes the serial and,
        // through the textChanged connection, the password too. A failed lookup is shown as an
        // error and leaves the fields as they were.
        m_serialEdit->setText(CloudUpload::newestDeviceSn(m_dm));
    } catch (const FlokaError& err) {
        m_dialogs.showError(err.text());
    }
}

void CloudDeviceWindow::proposePassword()
{
    QString len = m_lengthEdit->text();
    // The random password comes from the system generator of QRandomGenerator, with the length
    // taken from the field's text.
    m_passwordEdit->setText(CloudUpload::generatePassword(len, *QRandomGenerator::system()));
    m_lengthEdit->setText(len);
}

CloudDeviceWindow::~CloudDeviceWindow() = default;

void CloudDeviceWindow::registerDevice()
{
    m_statusLabel->hide();
    // No request is sent while either field is empty; the hidden label is shown with a hint
    // instead.
    if (m_serialEdit->text().isEmpty() || m_passwordEdit->text().isEmpty()) {
        m_statusLabel->setText(m_dm.tr(QStringLiteral("Bitte beide Felder ausfüllen")));
        m_statusLabel->show();
        return;
    }
    // The request under way is dropped for the new one, as is the upload that sends it.
    m_request = {};
    m_upload = std::make_unique<CloudUpload>(m_dm, m_dm.translator(), m_dm.eventLog(), m_dialogs);
    m_request = m_upload->registerDevice(m_serialEdit->text(), m_passwordEdit->text());
    m_request.start([this] {
        const QString status = m_request.result();
        // A null status: the failed post has been shown; the status stays as it was.
        if (!status.isNull()) {
            // The address shown is serviceUrl(0) of the upload that answered.
            m_serviceAddress->setText(m_upload->serviceUrl(0));
            m_statusLabel->setText(status);
            m_statusLabel->show();
        }
        // This is emitted after a failed post too, so a waiter learns the request ended either
        // way.
        Q_EMIT requestFinished();
    });
}
