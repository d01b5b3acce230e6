#pragma once

#include <QDialog>

class AppContext;
class Dialogs;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Administrator window: asks the cloud service to reset a scale.
class ResetScaleWindow : public QDialog
{
    Q_OBJECT
public:
    ResetScaleWindow(AppContext& dm, Dialogs& dialogs, QWidget* parent = nullptr);

public Q_SLOTS:
    void btnputClick();

private:
    AppContext& m_dm;
    Dialogs& m_dialogs;
    QLineEdit* lb_sn = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnput = nullptr;
    QPushButton* btncancel = nullptr;
};
