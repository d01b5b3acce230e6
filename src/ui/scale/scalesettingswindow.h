#pragma once

#include "core/scale/scalemaintenance.h"

#include <QDialog>

#include <optional>

class ClockPanel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ScaleLink;
class SerialNumberPanel;
class AppContext;

// The service technician's settings of a connected scale: the weighing parameters, the
// calibration values, the clock, the serial number and the Bluetooth module. Reached from the
// readout window in debug mode behind the access code. Its texts are in the user's language; the
// parameters' names carry the German name the scale's service documents use in brackets.
class ScaleSettingsWindow : public QDialog
{
    Q_OBJECT
public:
    ScaleSettingsWindow(AppContext& dm, ScaleLink& link, std::optional<int> timeZone,
                        QWidget* parent = nullptr);

    // Asks the scale for its parameters; once they come, fills the window and shows it
    // modally. When the scale does not answer, says so in the error box and shows nothing.
    void readAndShow();

    // The fields from a parameter record.
    void fill(const ScaleParams& p);
    // The record the fields describe. Throws FlokaError with the conversion message when the
    // time-out or minimum-weight field holds no number.
    ScaleParams fields() const;

public Q_SLOTS:
    void writeParameters();
    void writeSerialAndSetUpBluetooth();
    void sendBluetoothCommand();

private:
    QString tr(const QString& german) const;
    QString term(const QString& german) const;
    QWidget* buildParameters();
    QWidget* buildCalibration();
    QWidget* buildSerial(const QString& serial);

    AppContext& m_dm;
    ScaleMaintenance m_maintenance;
    ScaleParams m_read;     // the last record read, for what the window does not edit
    bool m_opening = false; // the parameters are asked for; the window opens with them

    QComboBox* m_deviationBox = nullptr;
    QLineEdit* m_minWeightEdit = nullptr;
    QLineEdit* m_timeoutEdit = nullptr;
    QCheckBox* chbBeep = nullptr;
    QComboBox* m_modeBox = nullptr;
    QComboBox* m_debugModeBox = nullptr;
    QComboBox* m_forcedTareBox = nullptr;
    QPushButton* m_writeButton = nullptr;
    QLabel* m_ad1kgLabel = nullptr;
    QLabel* m_adTareLabel = nullptr;
    QLabel* m_calXMinLabel = nullptr;
    QLabel* m_calXMaxLabel = nullptr;
    QLabel* m_calYMaxLabel = nullptr;
    QLabel* m_calYMinLabel = nullptr;
    ClockPanel* m_clock = nullptr;
    SerialNumberPanel* m_serial = nullptr;
    QToolButton* m_bluetoothButton = nullptr;
    QPushButton* m_serialBluetoothButton = nullptr;
    QPushButton* m_closeSettingsButton = nullptr;
};
