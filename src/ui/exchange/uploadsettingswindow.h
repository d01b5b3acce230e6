#pragma once

#include "core/exchange/cloudsettings.h"

#include "core/app/waitcursor.h"

#include <QDialog>
#include <memory>

class CentralStatusPanel;
class Dialogs;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class AppContext;

// Where "Upload" sends the series and how: the destination (ask at the next upload, the cloud
// service or the own database), the cloud service's address, portal and password, a way to the
// own database's settings, and a check of the chosen destination.
class UploadSettingsWindow : public QDialog
{
    Q_OBJECT
public:
    UploadSettingsWindow(AppContext& dm, Dialogs& dialogs, QWidget* parent = nullptr);

    void translate();
    // The buttons' work, callable by tests as a click would call it.
    bool saveSettings();
    // Starts the check of the chosen destination; checkFinished() follows with its outcome shown.
    void testConnection();
    void forgetPassword();
    // Opens the own database's window over this one and returns.
    void openOwnDatabaseWindow();

    // What the page holds now (saved or not).
    CloudSettings settings() const;
    QString statusText() const;

Q_SIGNALS:
    void checkFinished();

private:
    void showPasswordState();
    void showCentralTarget();
    void setStatus(const QString& text, bool good);
    void testCentral();

    AppContext& m_dm;
    Dialogs& m_dialogs;
    bool m_allowInsecure = false;
    QLabel* m_title = nullptr;
    QGroupBox* m_destination = nullptr;
    QRadioButton* m_ask = nullptr;
    QRadioButton* m_cloud = nullptr;
    QRadioButton* m_own = nullptr;
    QGroupBox* m_cloudBox = nullptr;
    QLabel* m_endpointLabel = nullptr;
    QLabel* m_portalLabel = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_endpoint = nullptr;
    QLineEdit* m_portal = nullptr;
    QLineEdit* m_password = nullptr;
    QToolButton* m_forget = nullptr;
    QGroupBox* m_ownBox = nullptr;
    QLabel* m_centralTarget = nullptr;
    QPushButton* m_central = nullptr;
    CentralStatusPanel* m_status = nullptr;
    QPushButton* m_test = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    // The check of the cloud service under way; dropped with the window.
    Task<CloudCheck> m_cloudCheck;
    std::unique_ptr<WaitCursor> m_wait;
};
