#pragma once

#include "balancesim.h"
#include "core/db/appcontext.h"
#include "fakebeeper.h"
#include "fakedialogs.h"
#include "testenv.h"
#include "ui/chick/chickwindow.h"

#include <QSqlQuery>
#include <memory>

// A data folder, the database, and the chick window offscreen beside a simulated balance.
struct ChickFixture
{
    struct Series
    {
        int seriesNumber = 0;
        int house = 0;
        QString devSn;
        QList<double> values;
        QList<int> numbers;
    };

    TempDataDir dir;
    FakeDialogs dialogs;
    FakeBeeper beeper;
    std::unique_ptr<AppContext> dm;
    std::unique_ptr<BalanceSimulator> sim;
    std::unique_ptr<ChickWindow> window;

    // settings: the [kern] lines; the balance sits on COM9, or overTcp on a network serial
    // server that "comport=9" then names instead.
    bool start(const QString& kern, const QString& script, BalanceSimulator::Format format, QString* error,
               bool overTcp = false)
    {
        QString why;
        const BalanceScript sc = BalanceScript::parse(script, &why);
        if (!why.isEmpty()) {
            *error = why;
            return false;
        }
        sim = std::make_unique<BalanceSimulator>(sc, format);
        QString settings = kern;
        if (overTcp) {
            if (!sim->startTcp(0, error)) return false;
            settings.replace(QStringLiteral("comport=9\n"),
                             QStringLiteral("comport=tcp://127.0.0.1:%1\n").arg(sim->tcpPort()));
        } else if (!sim->start(dir.path(), 9, error)) {
            return false;
        }
        dir.writeSettings(QStringLiteral("[General]\nlang=de\n[kern]\n") + settings);
        dm = std::make_unique<AppContext>(dialogs);
        window = std::make_unique<ChickWindow>(*dm, &beeper);
        return true;
    }

    // Appends steps to the balance's script, which plays them from now on: a scene started
    // once the window reads the balance does not run ahead of a slow start.
    void play(const QString& script)
    {
        QString why;
        const BalanceScript sc = BalanceScript::parse(script, &why);
        if (!why.isEmpty()) qFatal("%s", qPrintable(why));
        sim->append(sc.steps);
    }

    ~ChickFixture()
    {
        window.reset();
        if (sim) sim->stop();
        dm.reset();
    }

    QList<Series> stored() const
    {
        QList<Series> r;
        QSqlQuery q(dm->connection());
        q.exec(QStringLiteral("SELECT _id, testseries_id, houses_id, dev_sn FROM testseries ORDER BY _id"));
        QList<int> ids;
        while (q.next()) {
            ids << q.value(0).toInt();
            r.append({q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(), {}, {}});
        }
        for (int i = 0; i < ids.size(); ++i) {
            QSqlQuery m(dm->connection());
            m.prepare(QStringLiteral(
                "SELECT value, number FROM measurements WHERE testseries_id = :t ORDER BY _id"));
            m.bindValue(QStringLiteral(":t"), ids.at(i));
            m.exec();
            while (m.next()) {
                r[i].values << m.value(0).toDouble();
                r[i].numbers << m.value(1).toInt();
            }
        }
        return r;
    }
};
