#pragma once

#include "core/exchange/asynctask.h"

#include <QDialog>
#include <memory>

class AppContext;
class CloudUpload;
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

    ~ResetScaleWindow() override;

public Q_SLOTS:
    // Asks the service to reset the scale; requestFinished() follows with the answer listed.
    void requestReset();

Q_SIGNALS:
    void requestFinished();

private:
    AppContext& m_dm;
    Dialogs& m_dialogs;
    QLineEdit* m_serialEdit = nullptr;
    QPlainTextEdit* m_answers = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    std::unique_ptr<CloudUpload> m_upload;
    Task<QString> m_request;
};
