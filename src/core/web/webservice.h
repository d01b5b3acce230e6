#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QThread>

class WebServer;

// The pages for the phone as the window runs them: on a thread of their own, so that a page
// being rendered never holds up the window or a readout, started and stopped as settings.ini
// says (section Web).
class WebService : public QObject
{
    Q_OBJECT
public:
    explicit WebService(QObject* parent = nullptr);
    ~WebService() override;

    // Stops a running server and starts one as the settings say when they switch it on.
    // False with error() when it is switched on but could not start.
    bool apply();
    void stop();
    bool isRunning() const { return m_server != nullptr; }
    QString error() const { return m_error; }
    // The link with the access code while it runs; empty otherwise.
    QString link() const { return m_link; }
    // A fresh access code: stored, and the running server takes it at once.
    void renewToken();

private:
    QThread m_thread;
    QObject* m_anchor = nullptr; // lives on m_thread; work is handed to it
    WebServer* m_server = nullptr;
    QString m_error;
    QString m_link;
};
