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
    setFixedSize(477, 191);

    QFrame* top = titlePanel(m_dm.tr(QStringLiteral("FLOKA 3.0 Gerät hinzufügen")), this);

    eseriennummer = new QLineEdit(this);
    eseriennummer->setObjectName(QStringLiteral("eseriennummer"));
    epasswort = new QLineEdit(this);
    epasswort->setObjectName(QStringLiteral("epasswort"));
    btnpwgen = new QPushButton(m_dm.tr(QStringLiteral("Passwort generieren")), this);
    btnpwgen->setObjectName(QStringLiteral("btnpwgen"));
    epwlang = new QLineEdit(QStringLiteral("9"), this);
    epwlang->setObjectName(QStringLiteral("epwlang"));
    epwlang->setMaximumWidth(40);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblstatus = new QLabel(this);
    lblstatus->setObjectName(QStringLiteral("lblstatus"));
    lblstatus->hide();
    btnput = new QPushButton(m_dm.tr(QStringLiteral("Hinzufügen")), this);
    btnput->setObjectName(QStringLiteral("btnput"));
    btncancel = new QPushButton(m_dm.tr(QStringLiteral("Abbrechen")), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(m_dm.tr(QStringLiteral("Seriennummer")), this), 0, 0);
    grid->addWidget(eseriennummer, 1, 0);
    grid->addWidget(new QLabel(m_dm.tr(QStringLiteral("Passwort")), this), 0, 1);
    grid->addWidget(epasswort, 1, 1);
    auto* gen = new QHBoxLayout;
    gen->addWidget(btnpwgen);
    gen->addWidget(epwlang);
    grid->addLayout(gen, 2, 1);
    grid->addWidget(lblstatus, 2, 0);
    // the service address is the longest text here: the whole width
    grid->addWidget(Label1, 3, 0, 1, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnput);
    bottom->addWidget(btncancel);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(top);
    box->addLayout(grid);
    box->addStretch(1);
    box->addLayout(bottom);

    // the proposed device password is the serial number
    connect(eseriennummer, &QLineEdit::textChanged, epasswort, &QLineEdit::setText);
    connect(btnpwgen, &QPushButton::clicked, this, &CloudDeviceWindow::proposePassword);
    connect(btnput, &QPushButton::clicked, this, &CloudDeviceWindow::registerDevice);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CloudDeviceWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    try {
        eseriennummer->setText(CloudUpload::newestDeviceSn(m_dm));
    } catch (const FlokaError& err) {
        m_dialogs.showError(err.text());
    }
}

void CloudDeviceWindow::proposePassword()
{
    QString len = epwlang->text();
    epasswort->setText(CloudUpload::generatePassword(len, *QRandomGenerator::system()));
    epwlang->setText(len);
}

CloudDeviceWindow::~CloudDeviceWindow() = default;

void CloudDeviceWindow::registerDevice()
{
    lblstatus->hide();
    if (eseriennummer->text().isEmpty() || epasswort->text().isEmpty()) {
        lblstatus->setText(m_dm.tr(QStringLiteral("Bitte beide Felder ausfüllen")));
        lblstatus->show();
        return;
    }
    // The request under way is dropped for the new one, as is the upload that sends it.
    m_request = {};
    m_upload = std::make_unique<CloudUpload>(m_dm, m_dm.translator(), m_dm.eventLog(), m_dialogs);
    m_request = m_upload->registerDevice(eseriennummer->text(), epasswort->text());
    m_request.start([this] {
        const QString status = m_request.result();
        // A null status: the failed post has been shown; the status stays as it was.
        if (!status.isNull()) {
            Label1->setText(m_upload->GetUrl(0));
            lblstatus->setText(status);
            lblstatus->show();
        }
        Q_EMIT requestFinished();
    });
}
