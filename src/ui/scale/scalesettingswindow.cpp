#include "ui/scale/scalesettingswindow.h"
#include "ui/scale/questionboxes.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/scale/scalelink.h"
#include "ui/scale/clockpanel.h"
#include "ui/scale/serialnumberpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit* digitsField(const char* name, int maxDigits, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxDigits);
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(maxDigits)), e));
    e->setMaximumWidth(90);
    return e;
}

QComboBox* choice(const char* name, const QStringList& entries, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(entries);
    return c;
}

QLabel* valueLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// An index the scale reported; one the box does not hold leaves it empty, so that it cannot be
// written back unnoticed.
void selectIndex(QComboBox* c, int index)
{
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

// The same for a number field: a value longer than the field allows is not cut to a wrong one.
void setNumber(QLineEdit* e, int value, int max)
{
    e->setText(value >= 0 && value <= max ? QString::number(value) : QString());
}

} // namespace

ScaleSettingsWindow::ScaleSettingsWindow(AppContext& dm, ScaleLink& link, std::optional<int> timeZone,
                                         QWidget* parent)
    : QDialog(parent), m_dm(dm), m_maintenance(dm, link)
{
    Q_INIT_RESOURCE(scale);
    setObjectName(QStringLiteral("frmSettings"));
    QuestionBoxes::attach(m_maintenance, dm.dialogs(), this);
    setWindowTitle(tr(QStringLiteral("Einstellungen")));

    m_clock = new ClockPanel(dm, m_maintenance, timeZone, this);
    m_clock->retranslate([this](const QString& s) { return tr(s); });
    btnSchliessen = new QPushButton(tr(QStringLiteral("Schließen")), this);
    btnSchliessen->setObjectName(QStringLiteral("btnSchliessen"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(buildParameters(), 0, 0, 2, 1);
    grid->addWidget(buildCalibration(), 0, 1);
    grid->addWidget(m_clock, 1, 1);
    grid->addWidget(buildSerial(link.serialNumber()), 2, 0, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnSchliessen);
    grid->addLayout(bottom, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(&m_maintenance, &ScaleMaintenance::paramsRead, this, [this](const ScaleParams& p) {
        if (!m_opening) return;
        m_opening = false;
        fill(p);
        // Shown from the event loop, not from inside the answer's handling, so that the
        // scale's answers to the window's own commands are read while it is open.
        QTimer::singleShot(0, this, [this] { exec(); });
    });
    connect(&m_maintenance, &ScaleMaintenance::failed, this, [this](ScaleMaintenance::Operation op) {
        if (op != ScaleMaintenance::Operation::ReadParams || !m_opening) return;
        m_opening = false;
        m_dm.dialogs().showError(tr(QStringLiteral("Fehler: Parameter konnten nicht ausgelesen werden")));
    });
    // Return in a field sends nothing to the scale and does not close the window.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
}

QWidget* ScaleSettingsWindow::buildParameters()
{
    auto* box = new QGroupBox(term(QStringLiteral("Parameter")), this);
    box->setObjectName(QStringLiteral("grpParameter"));
    cbAbweichung = new QComboBox(box);
    cbAbweichung->setObjectName(QStringLiteral("cbAbweichung"));
    for (int i = 1; i <= ScaleParams::MaxDeviation; ++i)
        cbAbweichung->addItem(QString::asprintf("%d%%", i), i);
    cbAbweichung->setCurrentIndex(0);
    edMindGew = digitsField("edMindGew", 4, box);
    edTimeout = digitsField("edTimeout", 2, box);
    chbBeep = new QCheckBox(tr(QStringLiteral("Stabilität Beep")), box);
    chbBeep->setObjectName(QStringLiteral("chbBeep"));
    // The entries' numbers are the values the scale stores.
    cbBetriebsart =
        choice("cbBetriebsart", {tr(QStringLiteral("0: normal")), tr(QStringLiteral("1: Flash"))}, box);
    cbDebugMode =
        choice("cbDebugMode", {tr(QStringLiteral("0 | Deaktiviert")), tr(QStringLiteral("1 | Normal"))}, box);
    cbZwangstara = choice("cbZwangstara",
                          {tr(QStringLiteral("kein Tara")), tr(QStringLiteral("Tara Abfrage")),
                           tr(QStringLiteral("Tara automatisch"))},
                          box);
    btnDatenAendern = new QPushButton(tr(QStringLiteral("Daten ändern")), box);
    btnDatenAendern->setObjectName(QStringLiteral("btnDatenAendern"));

    auto* form = new QFormLayout(box);
    form->addRow(term(QStringLiteral("Abweichung")), cbAbweichung);
    form->addRow(term(QStringLiteral("Mindestgewicht")), edMindGew);
    form->addRow(term(QStringLiteral("Timeout")), edTimeout);
    form->addRow(QString(), chbBeep);
    form->addRow(term(QStringLiteral("Betriebsart")), cbBetriebsart);
    form->addRow(term(QStringLiteral("DebugMode")), cbDebugMode);
    form->addRow(term(QStringLiteral("Zwangstara")), cbZwangstara);
    form->addRow(QString(), btnDatenAendern);

    connect(btnDatenAendern, &QPushButton::clicked, this, &ScaleSettingsWindow::btnDatenAendernClick);
    return box;
}

QWidget* ScaleSettingsWindow::buildCalibration()
{
    auto* box = new QGroupBox(term(QStringLiteral("Kalibrierung")), this);
    box->setObjectName(QStringLiteral("grpKalibrierung"));
    lblAD1kg = valueLabel("lblAD1kg", box);
    lblADTara = valueLabel("lblADTara", box);
    lblKalXMin = valueLabel("lblKalXMin", box);
    lblKalXMax = valueLabel("lblKalXMax", box);
    lblKalYMax = valueLabel("lblKalYMax", box);
    lblKalYMin = valueLabel("lblKalYMin", box);
    auto* col = new QVBoxLayout(box);
    for (QLabel* l : {lblAD1kg, lblADTara, lblKalXMin, lblKalXMax, lblKalYMax, lblKalYMin})
        col->addWidget(l);
    col->addStretch(1);
    fill(ScaleParams());
    return box;
}

QWidget* ScaleSettingsWindow::buildSerial(const QString& serial)
{
    auto* box = new QGroupBox(tr(QStringLiteral("Seriennummer")), this);
    box->setObjectName(QStringLiteral("grpSeriennummer"));
    // The Bluetooth module's initialisation, a picture button above the serial number.
    btnBluetooth = new QToolButton(box);
    btnBluetooth->setObjectName(QStringLiteral("btnBluetooth"));
    btnBluetooth->setIcon(QIcon(QStringLiteral(":/ui/scale/icons/bluetooth.svg")));
    btnBluetooth->setIconSize(QSize(28, 28));
    btnBluetooth->setToolTip(tr(QStringLiteral("BT INIT")));
    m_serial = new SerialNumberPanel(m_maintenance, serial, box);
    m_serial->retranslate([this](const QString& s) { return tr(s); },
                          tr(QStringLiteral("Seriennummer schreiben")));
    btnSNSchreibenBTInit = new QPushButton(tr(QStringLiteral("SN Schreiben && BT INIT")));
    btnSNSchreibenBTInit->setObjectName(QStringLiteral("btnSNSchreibenBTInit"));
    m_serial->addButton(btnSNSchreibenBTInit);

    auto* col = new QVBoxLayout(box);
    col->addWidget(btnBluetooth, 0, Qt::AlignLeft);
    col->addWidget(m_serial);

    connect(btnBluetooth, &QToolButton::clicked, this, &ScaleSettingsWindow::btnBluetoothClick);
    connect(btnSNSchreibenBTInit, &QPushButton::clicked, this,
            &ScaleSettingsWindow::btnSNSchreibenBTInitClick);
    return box;
}

QString ScaleSettingsWindow::tr(const QString& german) const
{
    return m_dm.tr(german);
}

QString ScaleSettingsWindow::term(const QString& german) const
{
    return ScaleMaintenance::technicianTerm(m_dm, german);
}

void ScaleSettingsWindow::readAndShow()
{
    m_dm.log(QStringLiteral("Debugmodus Einstellung"));
    m_opening = true;
    m_maintenance.readParams();
}

void ScaleSettingsWindow::fill(const ScaleParams& p)
{
    m_read = p;
    lblAD1kg->setText(QStringLiteral("AD 1 kg: %1").arg(p.ad1kg));
    lblADTara->setText(QStringLiteral("AD Tara: %1").arg(p.adTara));
    lblKalXMin->setText(QStringLiteral("KalXMin: %1").arg(p.calXMin));
    lblKalXMax->setText(QStringLiteral("KalXMax: %1").arg(p.calXMax));
    lblKalYMax->setText(QStringLiteral("KalYMax: %1").arg(p.calYMax));
    lblKalYMin->setText(QStringLiteral("KalYMin: %1").arg(p.calYMin));
    // A deviation no entry carries leaves the selection as it was.
    const int dev = cbAbweichung->findData(p.deviation);
    if (dev >= 0) cbAbweichung->setCurrentIndex(dev);
    setNumber(edMindGew, p.minWeight, ScaleParams::MaxMinWeight);
    setNumber(edTimeout, p.timeout, ScaleParams::MaxTimeout);
    chbBeep->setChecked(p.beep != 0);
    selectIndex(cbDebugMode, p.debug);
    selectIndex(cbBetriebsart, p.mode);
    selectIndex(cbZwangstara, p.tare);
}

ScaleParams ScaleSettingsWindow::fields() const
{
    ScaleParams p = m_read;
    const QVariant dev = cbAbweichung->currentData();
    p.deviation = dev.isValid() ? dev.toInt() : 0;
    p.timeout = ScaleMaintenance::fieldNumber(m_dm, edTimeout->text());
    p.mode = cbBetriebsart->currentIndex();
    p.beep = chbBeep->isChecked() ? 1 : 0;
    p.debug = cbDebugMode->currentIndex();
    p.tare = cbZwangstara->currentIndex();
    p.minWeight = ScaleMaintenance::fieldNumber(m_dm, edMindGew->text());
    return p;
}

void ScaleSettingsWindow::btnDatenAendernClick()
{
    try {
        // The scale's acknowledgement shows "Parameter übermittelt".
        m_maintenance.writeParams(fields());
    } catch (const FlokaError& e) {
        // An empty field or a value out of range: nothing went to the scale.
        m_dm.dialogs().showError(e.text());
    }
}

void ScaleSettingsWindow::btnSNSchreibenBTInitClick()
{
    // The module is initialised only once the scale has taken the serial number.
    m_maintenance.writeSerialAndInitBluetooth(m_serial->serialNumber());
}

void ScaleSettingsWindow::btnBluetoothClick()
{
    m_maintenance.initBluetooth();
}
