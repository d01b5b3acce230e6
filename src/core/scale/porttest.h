#pragma once

#include "core/scale/portaddress.h"
#include "core/scale/scalelink.h"
#include "core/scale/scalemaintenance.h"

#include <QObject>
#include <QTimer>

class Dialogs;
class EventLog;
class Translator;

// The "Test" of a port in the chooser: opens (or connects to) the port and asks the scale for
// its serial number, without blocking. finished() says whether a scale answered, and what the
// farmer reads about it.
class PortTest : public QObject
{
    Q_OBJECT
public:
    PortTest(Translator& translator, EventLog& log, Dialogs& dialogs, QObject* parent = nullptr);
    ~PortTest() override;

    void start(const PortAddress& address);
    bool running() const { return m_running; }
    QString serialNumber() const { return m_serial; }

Q_SIGNALS:
    void progress(const QString& text);
    void finished(bool answered, const QString& text);

private:
    void opened(const ScaleLink::PortAttempt& a);
    void done(bool answered, const QString& text);

    Translator& m_translator;
    ScaleLink m_link;
    ScaleMaintenance m_mt;
    QTimer m_settle;
    PortAddress m_address;
    QString m_serial;
    bool m_running = false;
};
