// Shared by the maintenance window tests: a real database file in a temporary data folder,
// the simulated scale on a pty, scripted dialogs, and helpers that find the windows as they open.
#pragma once

#include "core/app/appinfo.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"
#include "core/scale/scalemaintenance.h"
#include "core/scale/telegram.h"
#include "fakedialogs.h"
#include "scalesim.h"
#include "testenv.h"
#include "ui/main/mainwindow.h"
#include "ui/scale/scaleparameterswindow.h"
#include "ui/scale/scalesettingswindow.h"
#include "ui/scale/scalewindow.h"
#include "windowfind.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace MaintenanceWindows {

const QString kSn = QStringLiteral("MAINT0042");
const QString kNoParams = QStringLiteral("Fehler: Parameter konnten nicht ausgelesen werden");

// Dialogs that also note what each password dialog showed in its field.
class MaintenanceDialogs : public FakeDialogs
{
public:
    QStringList presets;
    bool askPassword(const QString& caption, const QString& prompt, QString& value, Reference ref) override
    {
        presets << value;
        return FakeDialogs::askPassword(caption, prompt, value, ref);
    }
};

// What the scale holds before the technician changes it.
inline ScaleParams scaleParams()
{
    ScaleParams p;
    p.calXMax = 52000;
    p.calXMin = 1200;
    p.calYMax = 20000;
    p.calYMin = 35;
    p.mode = 0;
    p.debug = 1;
    p.beep = 0;
    p.timeout = 12;
    p.tare = 1;
    p.ad1kg = 8431608;
    p.adTara = 8388608;
    p.deviation = 3;
    p.minWeight = 250;
    return p;
}

// A scale with one stored series (which "Parameter ändern" must leave on it).
inline ScaleScenario scenario()
{
    ScaleScenario sc;
    sc.serial = kSn;
    sc.timezone = 2;
    sc.params = scaleParams().answerRecord();
    SimSeries s;
    s.ut = (QDateTime::currentSecsSinceEpoch() / 86400 - 2) * 86400 + 6 * 3600;
    ScaleScenario::generate(s, 30, 20);
    sc.series << s;
    return sc;
}

inline QWidget* shownWindow(const QString& name)
{
    return WindowFind::shown(name);
}

using WindowFind::child;
using WindowFind::retype;

} // namespace MaintenanceWindows

using namespace MaintenanceWindows;

class MaintenanceWindowFixture : public QObject
{
protected:
    std::unique_ptr<TempDataDir> m_dir;
    std::unique_ptr<MaintenanceDialogs> m_dialogs;
    std::unique_ptr<AppContext> m_dm;
    std::unique_ptr<ScaleSimulator> m_sim;

    void startScale(const ScaleScenario& sc)
    {
        m_sim = std::make_unique<ScaleSimulator>(sc);
        QString error;
        QVERIFY2(m_sim->start(m_dir->path(), 5, &error), qPrintable(error));
    }

    // Commands the scale received that start with these bytes.
    QList<QByteArray> received(const QByteArray& start) const
    {
        QList<QByteArray> r;
        for (const QByteArray& c : m_sim->commands())
            if (c.startsWith(start)) r << c;
        return r;
    }

    // Runs fn once the window of that name is on screen. The windows are modal: fn runs inside
    // their event loop and must close the window.
    void whenShown(const QString& name, std::function<void(QWidget*)> fn)
    {
        auto* t = new QTimer(this);
        t->setInterval(10);
        connect(t, &QTimer::timeout, this, [t, name, fn] {
            if (QWidget* w = shownWindow(name)) {
                t->stop();
                t->deleteLater();
                fn(w);
            }
        });
        t->start();
    }

    // The readout window in debug mode once its session is over: the technician's tools are there.
    std::unique_ptr<ScaleWindow> debugReadout()
    {
        AppInfo::setDebugMode(true);
        auto w = std::make_unique<ScaleWindow>(*m_dm);
        w->show();
        const bool over = QTest::qWaitFor(
            [&] {
                return w->session().outcome() == ReadoutSession::Outcome::Debug && !w->session().running();
            },
            30000);
        if (!over) return nullptr;
        return w;
    }

    // "Einstellungen" of the readout window; inside runs while the settings window is shown and
    // before it is closed with "Schließen". True when the window was shown.
    bool openSettings(ScaleWindow& readout, const std::function<void(ScaleSettingsWindow*)>& inside = {})
    {
        bool shown = false;
        whenShown(QStringLiteral("frmSettings"), [&](QWidget* w) {
            shown = true;
            if (inside) inside(qobject_cast<ScaleSettingsWindow*>(w));
            child<QPushButton>(w, "btnSchliessen")->click();
        });
        auto* menu = readout.findChild<QMenuBar*>(QStringLiteral("mnuScale"));
        auto* action = readout.findChild<QAction*>(QStringLiteral("Einstellungen1"));
        if (!menu || !menu->isVisible() || !action || !action->isVisible() || !action->isEnabled())
            return false;
        action->trigger();
        // The window opens once the scale has sent its parameters (or says it did not).
        (void)QTest::qWaitFor([&] { return shown; }, 2500);
        // A window that did not open leaves its watcher behind: it must not fire in a later step.
        for (QTimer* t : findChildren<QTimer*>())
            delete t;
        return shown;
    }

    // Opens the settings with the right code.
    bool openSettingsWithCode(ScaleWindow& readout, const std::function<void(ScaleSettingsWindow*)>& inside)
    {
        m_dialogs->answerText(QStringLiteral("kolbenwerk"));
        return openSettings(readout, inside);
    }

    void setUp()
    {
        m_dir = std::make_unique<TempDataDir>();
        m_dir->writeSettings(QStringLiteral("[General]\ncomport=COM5\n"));
        m_dialogs = std::make_unique<MaintenanceDialogs>();
        m_dm = std::make_unique<AppContext>(*m_dialogs);
        AppInfo::setDebugMode(false);
        ReadoutSession::setVersionWarning(true);
    }
    void tearDown()
    {
        AppInfo::setDebugMode(false);
        m_sim.reset();
        m_dm.reset();
        m_dialogs.reset();
        m_dir.reset();
    }
};
