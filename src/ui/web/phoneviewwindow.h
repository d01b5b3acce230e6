#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class AppContext;
class WebService;

// The settings of the view for the phone: on or off, the address and port it is served on, and
// the link with the access code as text and as a QR code for the phone's camera. Each change is
// stored and applied at once.
class PhoneViewWindow : public QDialog
{
    Q_OBJECT
public:
    PhoneViewWindow(AppContext& dm, WebService& service, QWidget* parent = nullptr);

private:
    void retranslate();
    void fillAddresses();
    void applyChange();
    void renew();
    void showState();

    AppContext& m_dm;
    WebService& m_service;
    QCheckBox* m_enabled = nullptr;
    QLabel* m_addressLabel = nullptr;
    QComboBox* m_address = nullptr;
    QLabel* m_portLabel = nullptr;
    QSpinBox* m_port = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_link = nullptr;
    QLabel* m_qr = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_renew = nullptr;
    QPushButton* m_close = nullptr;
};
