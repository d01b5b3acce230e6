#pragma once

#include "core/exchange/asynctask.h"

#include <QDialog>
#include <memory>

class AppContext;
class CloudUpload;
class Dialogs;
class QLabel;
class QLineEdit;
class QPushButton;

// Administrator window: registers a scale (device) with the cloud service; it is only reachable
// from the administrator menu.
class CloudDeviceWindow : public QDialog
{
    Q_OBJECT
public:
    CloudDeviceWindow(AppContext& dm, Dialogs& dialogs, QWidget* parent = nullptr);

    ~CloudDeviceWindow() override;

public Q_SLOTS:
    // Fills the password field with a new random password of the length asked for.
    void proposePassword();
    // Registers the device with the service; requestFinished() follows with the answer shown.
    void registerDevice();

Q_SIGNALS:
    void requestFinished();

protected:
    void showEvent(QShowEvent* e) override;

private:
    AppContext& m_dm;
    Dialogs& m_dialogs;
    QLineEdit* m_serialEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLineEdit* m_lengthEdit = nullptr;
    QPushButton* m_generateButton = nullptr;
    QLabel* m_serviceAddress = nullptr;
    QLabel* m_statusLabel = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    std::unique_ptr<CloudUpload> m_upload;
    Task<QString> m_request;
};
