#pragma once

#include "core/chick/chickconfig.h"

#include <QDialog>

class ChickSession;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Tdm;

// "Konfiguration" of the chick weighing: the stability constant, the balance's port with its
// test, and a picture preview.
class TfrmEinstellung : public QDialog
{
    Q_OBJECT
public:
    TfrmEinstellung(Tdm& dm, ChickSession& session, QWidget* parent = nullptr);

    ChickConfig& config() { return m_config; }
    void FormActivate();
    void Translate();
    void btnRefresh1Click();
    void cbPortsClick(int index);
    void btnspeichernClick();
    void btnopenClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildStability();
    QWidget* buildPorts();
    QWidget* buildLogo();
    void fillPorts();
    QString tr(const QString& s) const;

    Tdm& m_dm;
    ChickSession& m_session;
    ChickConfig m_config;

    QGroupBox* m_stabilityBox = nullptr;
    QLabel* m_stabilityLabel = nullptr;
    QLineEdit* editstabilspeed = nullptr;
    QGroupBox* m_portBox = nullptr;
    QLabel* m_portLabel = nullptr;
    QComboBox* cbPorts = nullptr;
    QPushButton* btnRefresh1 = nullptr;
    QLabel* lblcomport = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* m_logoBox = nullptr;
    QLabel* Image2 = nullptr;
    QPushButton* btnopen = nullptr;
    QPushButton* btnspeichern = nullptr;
    QPushButton* btnend = nullptr;
};
