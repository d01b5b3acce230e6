/*
 * Declares the balance settings dialog. It keeps references to the AppContext and ChickSession it
 * was made with, owns the ChickConfig that carries the values and the port test, and holds plain
 * pointers to child widgets created by its build functions.
 */
#pragma once

#include "core/chick/chickconfig.h"

#include <QDialog>

class ChickSession;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class AppContext;

// "Konfiguration" of the chick weighing: the stability constant, the balance's port with its
// test, and a picture preview.
class BluetoothDevices;

class BalanceSettingsWindow : public QDialog
{
    Q_OBJECT
public:
    BalanceSettingsWindow(AppContext& dm, ChickSession& session, QWidget* parent = nullptr);

    // Gives callers direct access to the owned ChickConfig, including its signals.
    ChickConfig& config() { return m_config; }
    // Runs on every non-spontaneous show and reloads all fields from ChickConfig and the session.
    void FormActivate();
    void Translate();
    void refreshPorts();
    void portChosen(int index);
    void saveSettings();
    void chooseLogoPicture();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    QWidget* buildStability();
    QWidget* buildPorts();
    QWidget* buildLogo();
    void fillPorts();
    void setTesting(bool on);
    void addPort(const QString& address, const QString& shown);
    QString tr(const QString& s) const;

    // Both references are held for the dialog's whole life, so the context and session must
    // outlive it.
    AppContext& m_dm;
    ChickSession& m_session;
    // Owned by value and built from the same context and session.
    ChickConfig m_config;
    // Paired Bluetooth devices join the list as the search finds them.
    BluetoothDevices* m_bluetooth = nullptr;

    QGroupBox* m_stabilityBox = nullptr;
    QLabel* m_stabilityLabel = nullptr;
    QLineEdit* m_stabilityEdit = nullptr;
    QGroupBox* m_portBox = nullptr;
    QLabel* m_portLabel = nullptr;
    QComboBox* m_ports = nullptr;
    QPushButton* m_refresh = nullptr;
    QLabel* m_portResult = nullptr;
    QLabel* m_attempts = nullptr;
    QLabel* m_lastGood = nullptr;
    QGroupBox* m_logoBox = nullptr;
    QLabel* m_logo = nullptr;
    QPushButton* m_openLogo = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
