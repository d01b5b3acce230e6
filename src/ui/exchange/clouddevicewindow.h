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
    QLineEdit* eseriennummer = nullptr;
    QLineEdit* epasswort = nullptr;
    QLineEdit* epwlang = nullptr;
    QPushButton* btnpwgen = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblstatus = nullptr;
    QPushButton* btnput = nullptr;
    QPushButton* btncancel = nullptr;
    std::unique_ptr<CloudUpload> m_upload;
    Task<QString> m_request;
};
