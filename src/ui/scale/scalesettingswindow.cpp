/*
 * The service technician's dialog for a scale: three group boxes (parameters, calibration, serial
 * number with Bluetooth) and a clock panel, all sharing one ScaleMaintenance object that sends the
 * commands to the scale and reports back by signals. readAndShow sets m_opening and asks for the
 * parameters. The first paramsRead after that fills the widgets and opens the dialog modally; a
 * failed ReadParams shows an error instead. fill copies a record into the widgets and keeps it in
 * m_read. fields rebuilds a record from the widgets on top of m_read, and writeParameters sends
 * it.
 */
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

// Accepts only decimal digits, up to maxDigits of them. For example, maxDigits 4 gives the pattern
// \d{0,4}, so "1234" passes and "12a" or "12345" are refused. Empty text also passes, so an empty
// field reaches fieldNumber in fields().
QLineEdit* digitsField(const char* name, int maxDigits, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxDigits);
    // The validator is a child of the edit and is deleted with it.
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(maxDigits)), e));
    e->setMaximumWidth(90);
    return e;
}

// Entries keep the given order, so an entry's index is its position in the list.
QComboBox* choice(const char* name, const QStringList& entries, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(entries);
    return c;
}

// Selectable by mouse so the technician can copy a calibration value.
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
    // For example, a tare value of 3 in a box of three entries gives index -1 and an empty box.
    // fields() then reads -1 back for that box.
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

// The same for a number field: a value longer than the field allows is not cut to a wrong one.
void setNumber(QLineEdit* e, int value, int max)
{
    // A value of -1, or one above max, leaves the field empty, and fields() then passes the empty
    // text to fieldNumber.
    e->setText(value >= 0 && value <= max ? QString::number(value) : QString());
}

} // namespace

// Building the dialog does not show it; only readAndShow opens it, once the parameters have
// arrived.
ScaleSettingsWindow::ScaleSettingsWindow(AppContext& dm, ScaleLink& link, std::optional<int> timeZone,
                                         QWidget* parent)
    : QDialog(parent), m_dm(dm), m_maintenance(dm.translator(), dm.dialogs(), link)
{
    // Registers the "scale" resource so that the ":/ui/scale/icons/bluetooth.svg" path used in
    // buildSerial resolves; it must come before that call.
    Q_INIT_RESOURCE(scale);
    setObjectName(QStringLiteral("frmSettings"));
    QuestionBoxes::attach(m_maintenance, dm.dialogs(), this);
    setWindowTitle(tr(QStringLiteral("Einstellungen")));

    m_clock = new ClockPanel(dm, m_maintenance, timeZone, this);
    // The clock panel gets the window's own translation so its captions match the rest of the
    // dialog.
    m_clock->retranslate([this](const QString& s) { return tr(s); });
    m_closeSettingsButton = new QPushButton(tr(QStringLiteral("Schließen")), this);
    m_closeSettingsButton->setObjectName(QStringLiteral("btnSchliessen"));

    auto* grid = new QGridLayout(this);
    // Parameters span rows 0 and 1 of column 0; calibration and clock are stacked in column 1; the
    // serial box spans both columns in row 2. buildParameters must run before buildCalibration,
    // because buildCalibration calls fill, which uses the parameter widgets.
    grid->addWidget(buildParameters(), 0, 0, 2, 1);
    grid->addWidget(buildCalibration(), 0, 1);
    grid->addWidget(m_clock, 1, 1);
    grid->addWidget(buildSerial(link.serialNumber()), 2, 0, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_closeSettingsButton);
    grid->addLayout(bottom, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // Close ends exec() through accept and sends nothing to the scale.
    connect(m_closeSettingsButton, &QPushButton::clicked, this, &QDialog::accept);
    // Without the m_opening guard, every later paramsRead would refill the fields and call exec()
    // again. With it, only the answer to readAndShow's request opens the window; other answers are
    // ignored here.
    connect(&m_maintenance, &ScaleMaintenance::paramsRead, this, [this](const ScaleParams& p) {
        if (!m_opening) return;
        m_opening = false;
        fill(p);
        // Shown from the event loop, not from inside the answer's handling, so that the
        // scale's answers to the window's own commands are read while it is open.
        QTimer::singleShot(0, this, [this] { exec(); });
    });
    // Only a failed ReadParams during opening is reported here; failures of other operations are
    // ignored by this handler.
    connect(&m_maintenance, &ScaleMaintenance::failed, this, [this](ScaleMaintenance::Operation op) {
        if (op != ScaleMaintenance::Operation::ReadParams || !m_opening) return;
        m_opening = false;
        m_dm.dialogs().showError(tr(QStringLiteral("Fehler: Parameter konnten nicht ausgelesen werden")));
    });
    // Return in a field sends nothing to the scale and does not close the window.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
}

// Parameter names go through term and the other captions through tr.
QWidget* ScaleSettingsWindow::buildParameters()
{
    auto* box = new QGroupBox(term(QStringLiteral("Parameter")), this);
    box->setObjectName(QStringLiteral("grpParameter"));
    m_deviationBox = new QComboBox(box);
    m_deviationBox->setObjectName(QStringLiteral("cbAbweichung"));
    // Each entry shows a percentage and carries the number as data; for example, i = 3 shows "3%"
    // with data 3. fill looks the entry up by this data and fields reads it back.
    for (int i = 1; i <= ScaleParams::MaxDeviation; ++i)
        m_deviationBox->addItem(QString::asprintf("%d%%", i), i);
    m_deviationBox->setCurrentIndex(0);
    // Four digits allow a minimum weight up to 9999; two digits allow a timeout up to 99.
    m_minWeightEdit = digitsField("edMindGew", 4, box);
    m_timeoutEdit = digitsField("edTimeout", 2, box);
    chbBeep = new QCheckBox(tr(QStringLiteral("Stabilität Beep")), box);
    chbBeep->setObjectName(QStringLiteral("chbBeep"));
    // The entries' numbers are the values the scale stores.
    m_modeBox =
        choice("cbBetriebsart", {tr(QStringLiteral("0: normal")), tr(QStringLiteral("1: Flash"))}, box);
    m_debugModeBox =
        choice("cbDebugMode", {tr(QStringLiteral("0 | Deaktiviert")), tr(QStringLiteral("1 | Normal"))}, box);
    // The index (0, 1 or 2) is what fill and fields exchange with p.tare.
    m_forcedTareBox = choice("cbZwangstara",
                             {tr(QStringLiteral("kein Tara")), tr(QStringLiteral("Tara Abfrage")),
                              tr(QStringLiteral("Tara automatisch"))},
                             box);
    m_writeButton = new QPushButton(tr(QStringLiteral("Daten ändern")), box);
    m_writeButton->setObjectName(QStringLiteral("btnDatenAendern"));

    auto* form = new QFormLayout(box);
    form->addRow(term(QStringLiteral("Abweichung")), m_deviationBox);
    form->addRow(term(QStringLiteral("Mindestgewicht")), m_minWeightEdit);
    form->addRow(term(QStringLiteral("Timeout")), m_timeoutEdit);
    form->addRow(QString(), chbBeep);
    form->addRow(term(QStringLiteral("Betriebsart")), m_modeBox);
    form->addRow(term(QStringLiteral("DebugMode")), m_debugModeBox);
    form->addRow(term(QStringLiteral("Zwangstara")), m_forcedTareBox);
    form->addRow(QString(), m_writeButton);

    // Sends the current fields at once, with no confirmation.
    connect(m_writeButton, &QPushButton::clicked, this, &ScaleSettingsWindow::writeParameters);
    return box;
}

QWidget* ScaleSettingsWindow::buildCalibration()
{
    auto* box = new QGroupBox(term(QStringLiteral("Kalibrierung")), this);
    box->setObjectName(QStringLiteral("grpKalibrierung"));
    m_ad1kgLabel = valueLabel("lblAD1kg", box);
    m_adTareLabel = valueLabel("lblADTara", box);
    m_calXMinLabel = valueLabel("lblKalXMin", box);
    m_calXMaxLabel = valueLabel("lblKalXMax", box);
    m_calYMaxLabel = valueLabel("lblKalYMax", box);
    m_calYMinLabel = valueLabel("lblKalYMin", box);
    auto* col = new QVBoxLayout(box);
    for (QLabel* l :
         {m_ad1kgLabel, m_adTareLabel, m_calXMinLabel, m_calXMaxLabel, m_calYMaxLabel, m_calYMinLabel})
        col->addWidget(l);
    col->addStretch(1);
    // Shows a default record until the scale answers, and sets m_read to it. It also resets the
    // parameter widgets already built.
    fill(ScaleParams());
    return box;
}

QWidget* ScaleSettingsWindow::buildSerial(const QString& serial)
{
    // The serial number from the link is the field's first value, before anything is read from the
    // scale.
    auto* box = new QGroupBox(tr(QStringLiteral("Seriennummer")), this);
    box->setObjectName(QStringLiteral("grpSeriennummer"));
    // The Bluetooth module's initialisation, a picture button above the serial number.
    m_bluetoothButton = new QToolButton(box);
    m_bluetoothButton->setObjectName(QStringLiteral("btnBluetooth"));
    m_bluetoothButton->setIcon(QIcon(QStringLiteral(":/ui/scale/icons/bluetooth.svg")));
    m_bluetoothButton->setIconSize(QSize(28, 28));
    m_bluetoothButton->setToolTip(tr(QStringLiteral("BT INIT")));
    m_serial = new SerialNumberPanel(m_maintenance, serial, box);
    // This window's write button caption replaces the panel's default.
    m_serial->retranslate([this](const QString& s) { return tr(s); },
                          tr(QStringLiteral("Seriennummer schreiben")));
    // Created without a parent; addButton makes it the panel's child. "&&" shows a single
    // ampersand instead of marking a shortcut key.
    m_serialBluetoothButton = new QPushButton(tr(QStringLiteral("SN Schreiben && BT INIT")));
    m_serialBluetoothButton->setObjectName(QStringLiteral("btnSNSchreibenBTInit"));
    m_serial->addButton(m_serialBluetoothButton);

    auto* col = new QVBoxLayout(box);
    col->addWidget(m_bluetoothButton, 0, Qt::AlignLeft);
    col->addWidget(m_serial);

    // Sends only the Bluetooth initialisation, without writing the serial number.
    connect(m_bluetoothButton, &QToolButton::clicked, this, &ScaleSettingsWindow::sendBluetoothCommand);
    connect(m_serialBluetoothButton, &QPushButton::clicked, this,
            &ScaleSettingsWindow::writeSerialAndSetUpBluetooth);
    return box;
}

// All captions of the window go through the application's translator, keyed by the German text.
QString ScaleSettingsWindow::tr(const QString& german) const
{
    return m_dm.tr(german);
}

// Used for parameter names, which keep their German service name alongside the translation.
QString ScaleSettingsWindow::term(const QString& german) const
{
    return ScaleMaintenance::technicianTerm(m_dm.translator(), german);
}

// The flag is set before the request so that the answer is taken however soon it arrives. The
// method returns at once; the window opens later from the paramsRead handler.
void ScaleSettingsWindow::readAndShow()
{
    m_dm.log(QStringLiteral("Debugmodus Einstellung"));
    m_opening = true;
    m_maintenance.readParams();
}

void ScaleSettingsWindow::fill(const ScaleParams& p)
{
    // Kept so that fields() can return the calibration values and other uneditable entries exactly
    // as read.
    m_read = p;
    m_ad1kgLabel->setText(QStringLiteral("AD 1 kg: %1").arg(p.ad1kg));
    m_adTareLabel->setText(QStringLiteral("AD Tara: %1").arg(p.adTara));
    m_calXMinLabel->setText(QStringLiteral("KalXMin: %1").arg(p.calXMin));
    m_calXMaxLabel->setText(QStringLiteral("KalXMax: %1").arg(p.calXMax));
    m_calYMaxLabel->setText(QStringLiteral("KalYMax: %1").arg(p.calYMax));
    m_calYMinLabel->setText(QStringLiteral("KalYMin: %1").arg(p.calYMin));
    // A deviation no entry carries leaves the selection as it was.
    const int dev = m_deviationBox->findData(p.deviation);
    // A deviation with no matching entry leaves the previous selection in place.
    if (dev >= 0) m_deviationBox->setCurrentIndex(dev);
    setNumber(m_minWeightEdit, p.minWeight, ScaleParams::MaxMinWeight);
    setNumber(m_timeoutEdit, p.timeout, ScaleParams::MaxTimeout);
    chbBeep->setChecked(p.beep != 0);
    // The index of each of these boxes is the stored value itself.
    selectIndex(m_debugModeBox, p.debug);
    selectIndex(m_modeBox, p.mode);
    selectIndex(m_forcedTareBox, p.tare);
}

ScaleParams ScaleSettingsWindow::fields() const
{
    // Starting from m_read keeps every value the window does not edit, such as ad1kg or calXMin,
    // as the scale reported it.
    ScaleParams p = m_read;
    const QVariant dev = m_deviationBox->currentData();
    // With no current entry, the deviation is sent as 0.
    p.deviation = dev.isValid() ? dev.toInt() : 0;
    // Timeout is converted before minimum weight, so when both fields are empty the timeout's
    // message is the one thrown.
    p.timeout = ScaleMaintenance::fieldNumber(m_dm.translator(), m_timeoutEdit->text());
    p.mode = m_modeBox->currentIndex();
    p.beep = chbBeep->isChecked() ? 1 : 0;
    p.debug = m_debugModeBox->currentIndex();
    p.tare = m_forcedTareBox->currentIndex();
    p.minWeight = ScaleMaintenance::fieldNumber(m_dm.translator(), m_minWeightEdit->text());
    return p;
}

void ScaleSettingsWindow::writeParameters()
{
    // Nothing is sent when fields() throws, since writeParams never receives a record.
    try {
        // The scale's acknowledgement shows "Parameter übermittelt".
        m_maintenance.writeParams(fields());
    } catch (const FlokaError& e) {
        // An empty field or a value out of range: nothing went to the scale.
        m_dm.dialogs().showError(e.text());
    }
}

// The field's text is passed as it stands, with no check here beyond the field's length limit.
void ScaleSettingsWindow::writeSerialAndSetUpBluetooth()
{
    // The module is initialised only once the scale has taken the serial number.
    m_maintenance.writeSerialAndInitBluetooth(m_serial->serialNumber());
}

// Needs no field values; the command goes to the scale as it is.
void ScaleSettingsWindow::sendBluetoothCommand()
{
    m_maintenance.initBluetooth();
}
