#pragma once

#include <QDialog>

class AppContext;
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

public Q_SLOTS:
    void btnpwgenClick();
    void btnputClick();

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
};
