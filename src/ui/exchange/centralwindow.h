#pragma once

#include "core/central/centralpush.h"

#include <QDialog>
#include <memory>

class CentralSettingsPanel;
class CentralStatusPanel;
class Dialogs;
class QLabel;
class QProgressBar;
class QPushButton;
class AppContext;

// Upload mode "2": the central server's settings, a connection check and the push, with its
// progress. Opened from "Upload" -> "Cloud" once the own database was chosen as destination.
class CentralWindow : public QDialog, private CentralProgress
{
    Q_OBJECT
public:
    CentralWindow(AppContext& dm, Dialogs& dialogs, QWidget* parent = nullptr);

    void translate();
    // The buttons' work, callable by tests as a click would call it.
    void saveSettings();
    void testConnection();
    // Starts the push; pushFinished() follows when it has ended.
    void startPush();
    void cancelPush();

    bool isRunning() const { return m_running; }
    // The last push's result (empty before the first).
    const CentralPush::Result& lastResult() const { return m_last; }

Q_SIGNALS:
    // The push has ended and its outcome is shown.
    void pushFinished();
    // The connection check has ended and what it found is shown.
    void checkFinished();

protected:
    void reject() override;

private:
    // CentralProgress: what the push reports, shown in the window.
    void connected(const QString& target, const QString& site, bool tls) override;
    void note(const QString& text) override;
    void planned(int series, qint64 weighings) override;
    void seriesStarted(int index, int of, const QString& devSn, qint64 seriesNo, qint64 weighings) override;
    void weighingsSent(qint64 total) override;
    bool cancelRequested() override { return m_cancel; }
    void showOutcome(const CentralPush::Result& result);

    void setRunning(bool running);
    void setStatus(const QString& text);
    QString summary(const CentralPush::Result& r);

    AppContext& m_dm;
    Dialogs& m_dialogs;
    CentralSettingsPanel* m_settings = nullptr;
    QProgressBar* m_bar = nullptr;
    CentralStatusPanel* m_status = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_test = nullptr;
    QPushButton* m_upload = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_title = nullptr;
    bool m_running = false;
    bool m_cancel = false;
    qint64 m_total = 0;
    QString m_connection;
    CentralPush::Result m_last;
    // The push under way; dropped with the window, which ends it where it waits.
    std::unique_ptr<CentralPush> m_push;
};
