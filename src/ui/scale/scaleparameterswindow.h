#pragma once

#include "core/scale/scalemaintenance.h"

#include <QDialog>

#include <optional>

class ClockPanel;
class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class ScaleLink;
class SerialNumberPanel;
class AppContext;

// The "Parameter" window: the farmer sets the scale's clock and time zone; on a panel kept
// hidden from him, the technician reads and writes the serial number and switches the
// Bluetooth module. It exists only while a parameter-mode readout holds the scale's port:
// every button sends at once, and closing the window in any way ends that readout.
class ScaleParametersWindow : public QDialog
{
    Q_OBJECT
public:
    // timeZone: the scale's time zone when the readout read its clock.
    ScaleParametersWindow(AppContext& dm, ScaleLink& link, std::optional<int> timeZone,
                          QWidget* parent = nullptr);

    // Client heights with and without the serial-number panel.
    static constexpr int HeightWithSerial = 430;
    static constexpr int HeightWithoutSerial = 250;

    bool serialPanelShown() const;

public Q_SLOTS:
    // The hidden entry "Hello World" and the hidden button "SN": show or hide the serial panel.
    void toggleSerialPanel();
    // Writes a changed time zone (with the PC's clock) to the scale, then closes.
    void writeTimeZone();
    void switchBluetoothOn();
    void switchBluetoothOff();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormActivate();
    void translate();
    void applyHeight();

    AppContext& m_dm;
    ScaleMaintenance m_maintenance;
    std::optional<int> m_scaleTz; // the scale's time zone as it last reported it
    bool m_closeWhenSet = false;

    QLabel* ImageLogo = nullptr;
    ClockPanel* m_clock = nullptr;
    QFrame* pnlSN = nullptr;
    SerialNumberPanel* m_serial = nullptr;
    QPushButton* m_bluetoothOnButton = nullptr;
    QPushButton* m_bluetoothOffButton = nullptr;
    QToolButton* m_serialButton = nullptr;
    QPushButton* btnSpeichern = nullptr;
    QPushButton* m_closeButton = nullptr;
    QAction* m_serialPanelAction = nullptr;
};
