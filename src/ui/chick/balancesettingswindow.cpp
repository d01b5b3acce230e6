#include "ui/chick/balancesettingswindow.h"

#include "core/app/dialogs.h"
#include "core/chick/chicksession.h"
#include "core/db/datamodule.h"
#include "core/printout/branding.h"
#include "core/scale/comports.h"
#include "core/scale/portaddress.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmEinstellung::TfrmEinstellung(Tdm& dm, ChickSession& session, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_session(session), m_config(dm, session)
{
    setObjectName(QStringLiteral("frmEinstellung"));
    btnspeichern = new QPushButton(this);
    btnspeichern->setObjectName(QStringLiteral("btnspeichern"));
    btnspeichern->setDefault(true);
    btnend = new QPushButton(this);
    btnend->setObjectName(QStringLiteral("btnend"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnspeichern);
    buttons->addWidget(btnend);

    auto* left = new QVBoxLayout;
    left->addWidget(buildStability());
    left->addWidget(buildPorts(), 1);
    auto* row = new QHBoxLayout;
    row->addLayout(left, 3);
    row->addWidget(buildLogo(), 2);
    auto* col = new QVBoxLayout(this);
    col->addLayout(row, 1);
    col->addLayout(buttons);

    connect(btnspeichern, &QPushButton::clicked, this, &TfrmEinstellung::btnspeichernClick);
    connect(btnend, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnRefresh1, &QPushButton::clicked, this, &TfrmEinstellung::btnRefresh1Click);
    connect(cbPorts, &QComboBox::activated, this, &TfrmEinstellung::cbPortsClick);
    connect(btnopen, &QPushButton::clicked, this, &TfrmEinstellung::btnopenClick);
    connect(&m_config, &ChickConfig::comportLabel, lblcomport, &QLabel::setText);
    connect(&m_config, &ChickConfig::attemptsLabel, Label1, &QLabel::setText);
    connect(&m_config, &ChickConfig::lastGoodLabel, this, [this](const QString& t) {
        Label2->setText(t);
        Label2->show();
    });
    connect(&m_config, &ChickConfig::testShown, this, [this] {
        lblcomport->show();
        Label1->show();
    });
    Translate();
}

QString TfrmEinstellung::tr(const QString& s) const
{
    return m_dm.tr(s);
}

QWidget* TfrmEinstellung::buildStability()
{
    m_stabilityBox = new QGroupBox(this);
    m_stabilityLabel = new QLabel(m_stabilityBox);
    editstabilspeed = new QLineEdit(m_stabilityBox);
    editstabilspeed->setObjectName(QStringLiteral("editstabilspeed"));
    // Digits only; 0 uses the balance's own mark.
    editstabilspeed->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), editstabilspeed));
    editstabilspeed->setMaximumWidth(60);
    auto* row = new QHBoxLayout(m_stabilityBox);
    row->addWidget(m_stabilityLabel);
    row->addWidget(editstabilspeed);
    row->addStretch(1);
    return m_stabilityBox;
}

QWidget* TfrmEinstellung::buildPorts()
{
    m_portBox = new QGroupBox(this);
    m_portLabel = new QLabel(m_portBox);
    cbPorts = new QComboBox(m_portBox);
    cbPorts->setObjectName(QStringLiteral("cbPorts"));
    cbPorts->setMinimumWidth(180);
    btnRefresh1 = new QPushButton(m_portBox);
    btnRefresh1->setObjectName(QStringLiteral("btnRefresh1"));
    lblcomport = new QLabel(m_portBox);
    lblcomport->setObjectName(QStringLiteral("lblcomport"));
    Label1 = new QLabel(m_portBox);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(m_portBox);
    Label2->setObjectName(QStringLiteral("Label2"));
    lblcomport->hide();
    Label1->hide();
    Label2->hide();
    auto* top = new QHBoxLayout;
    top->addWidget(m_portLabel);
    top->addWidget(cbPorts, 1);
    top->addWidget(btnRefresh1);
    auto* col = new QVBoxLayout(m_portBox);
    col->addLayout(top);
    col->addWidget(lblcomport);
    col->addWidget(Label1);
    col->addWidget(Label2);
    col->addStretch(1);
    return m_portBox;
}

QWidget* TfrmEinstellung::buildLogo()
{
    m_logoBox = new QGroupBox(this);
    m_logoBox->setObjectName(QStringLiteral("Logo"));
    Image2 = new QLabel(m_logoBox);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setScaledContents(true);
    Image2->setMinimumSize(160, 120);
    Image2->setFrameShape(QFrame::StyledPanel);
    btnopen = new QPushButton(m_logoBox);
    btnopen->setObjectName(QStringLiteral("btnopen"));
    auto* col = new QVBoxLayout(m_logoBox);
    col->addWidget(Image2, 1);
    col->addWidget(btnopen);
    return m_logoBox;
}

void TfrmEinstellung::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormActivate();
}

void TfrmEinstellung::FormActivate()
{
    m_config.load();
    setWindowTitle(tr(QStringLiteral("Einstellung - %1")).arg(Branding::brand(Branding::Maker).company));
    editstabilspeed->setText(m_config.stabilityText());
    Translate();
    lblcomport->hide();
    Label1->hide();
    fillPorts();
    QStringList names;
    for (int i = 0; i < cbPorts->count(); ++i)
        names << cbPorts->itemData(i).toString();
    if (cbPorts->count() > 0) cbPorts->setCurrentIndex(ChickConfig::searchindex(names, m_config.port()));
    Label2->setVisible(m_session.dataReceived());
    if (m_session.dataReceived())
        Label2->setText(tr(QStringLiteral("Letzter richtiger Comport: %1"))
                            .arg(m_config.comport() > 0 ? QString::number(m_config.comport())
                                                        : m_config.port().toString()));
}

void TfrmEinstellung::Translate()
{
    m_stabilityLabel->setText(tr(QStringLiteral("Stabilitätskonstante")));
    m_stabilityBox->setTitle(tr(QStringLiteral("Konfiguration")));
    m_portBox->setTitle(tr(QStringLiteral("Comportsuche")));
    m_logoBox->setTitle(tr(QStringLiteral("Logo")));
    btnend->setText(tr(QStringLiteral("Abbrechen")));
    btnspeichern->setText(tr(QStringLiteral("Speichern")));
    btnopen->setText(tr(QStringLiteral("Öffnen")));
    m_portLabel->setText(tr(QStringLiteral("Comport")));
    btnRefresh1->setText(tr(QStringLiteral("Aktualisieren")));
}

void TfrmEinstellung::fillPorts()
{
    cbPorts->clear();
    QStringList names = ChickConfig::portList();
    // A network or Bluetooth balance that is stored stays choosable.
    const PortAddress stored = m_config.port();
    if (stored.isNetwork() && !names.contains(stored.toString())) names << stored.toString();
    for (const QString& name : names)
        cbPorts->addItem(PortAddress::parse(name).displayName(), name);
}

void TfrmEinstellung::btnRefresh1Click()
{
    fillPorts();
    if (cbPorts->count() > 0) cbPorts->setCurrentIndex(0);
}

void TfrmEinstellung::cbPortsClick(int index)
{
    if (index < 0) return;
    m_config.cbPortsClick(cbPorts->itemData(index).toString());
}

void TfrmEinstellung::btnspeichernClick()
{
    if (!m_config.btnspeichernClick(editstabilspeed->text(), cbPorts->currentData().toString())) {
        editstabilspeed->setFocus();
        return;
    }
    accept();
}

void TfrmEinstellung::btnopenClick()
{
    const QString file = m_dm.dialogs().openFileName(tr(QStringLiteral("Öffnen")), QString(),
                                                     QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif *.svg"));
    if (file.isEmpty()) return;
    const QPixmap picture(file);
    if (!picture.isNull()) Image2->setPixmap(picture);
}
