// The simulated balance: its script of what lies on the pan, and lines the program reads.
#include "balancesim.h"
#include "core/chick/balanceline.h"

#include <QtTest>
#include <cmath>

class TstBalanceSim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a script, the exact error text parse must report, and the kind, grams and
    // seconds expected for each step in order. In "steps", the comment lines, the trailing "# off"
    // and the blank line yield no step, while "lift" and "hold" given no time are expected to
    // carry 2 seconds.
    void script_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QList<double>>("grams");
        QTest::addColumn<QList<double>>("seconds");
        QTest::newRow("steps")
            << QStringLiteral("# crate\nput 215.4 4\nlift 41.5\n\nclear 3 # off\nhold\nloop\n") << QString()
            << QList<int>{PanStep::Put, PanStep::Lift, PanStep::Clear, PanStep::Hold, PanStep::Loop}
            << QList<double>{215.4, 41.5, 0, 0, 0} << QList<double>{4, 2, 3, 2, 0};
        // Settle and noise are expected to keep their number in the grams field, with 0 seconds.
        QTest::newRow("settings") << QStringLiteral("settle 0.3\nnoise 0\n") << QString()
                                  << QList<int>{PanStep::Settle, PanStep::Noise} << QList<double>{0.3, 0}
                                  << QList<double>{0, 0};
        QTest::newRow("unknown step")
            << QStringLiteral("put 3\njump 4\n") << QStringLiteral("line 2: unknown step \"jump\"")
            << QList<int>{} << QList<double>{} << QList<double>{};
        // A bad-number error quotes the whole offending line, here with its time, so the message
        // shows what was written.
        QTest::newRow("put without weight")
            << QStringLiteral("put\n") << QStringLiteral("line 1: bad numbers in \"put\"") << QList<int>{}
            << QList<double>{} << QList<double>{};
        QTest::newRow("negative time")
            << QStringLiteral("hold -1\n") << QStringLiteral("line 1: bad numbers in \"hold -1\"")
            << QList<int>{} << QList<double>{} << QList<double>{};
    }
    // The step count is compared before the loop, so the index never runs past the parsed steps;
    // success rows expect an empty error string.
    void script()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(QList<int>, kinds);
        QFETCH(QList<double>, grams);
        QFETCH(QList<double>, seconds);
        QString why;
        const BalanceScript sc = BalanceScript::parse(text, &why);
        QCOMPARE(why, error);
        QCOMPARE(sc.steps.size(), kinds.size());
        for (int i = 0; i < kinds.size(); ++i) {
            // The kind is cast to int because the data column holds plain ints, not PanStep
            // values.
            QCOMPARE(int(sc.steps.at(i).kind), kinds.at(i));
            QCOMPARE(sc.steps.at(i).grams, grams.at(i));
            QCOMPARE(sc.steps.at(i).seconds, seconds.at(i));
        }
    }

    // What the simulated balance sends is what the program's line parser reads back.
    void linesReadBack_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("grams");
        QTest::addColumn<bool>("stable");
        // Two formats by four weights by steady and swinging make 16 rows. The row name treats
        // format 0 as ewj, just as the parser lookup below does, for example "ds8 -5.00 swinging".
        for (int f : {int(BalanceSimulator::Format::Ewj), int(BalanceSimulator::Format::Ds8)})
            for (double g : {0.0, 41.62, -5.0, 1234.5})
                for (bool st : {true, false})
                    QTest::addRow("%s %.2f %s", f == 0 ? "ewj" : "ds8", g, st ? "steady" : "swinging")
                        << f << g << st;
    }
    void linesReadBack()
    {
        QFETCH(int, format);
        QFETCH(double, grams);
        QFETCH(bool, stable);
        const QByteArray line = BalanceSimulator::line(grams, stable, BalanceSimulator::Format(format));
        QVERIFY(line.endsWith("\r\n"));
        const BalanceLine::Format& f =
            *BalanceLine::formatNamed(format == 0 ? QStringLiteral("ewj") : QStringLiteral("ds8"));
        QByteArray kept;
        // chopped(1) drops only the final '\n', so the '\r' goes through the format's own keeps
        // filter like every other byte before evaluate sees the rest.
        for (char c : line.chopped(1))
            if (f.keeps(c)) kept.append(c);
        const BalanceLine::Reading r = f.evaluate(kept);
        QVERIFY2(r.accepted, line.constData());
        // A tolerance is used because the weight goes through text and back.
        QVERIFY(std::fabs(r.weight - grams) < 1e-9);
        // A reading counts as steady only when marks is exactly 1.
        QCOMPARE(r.marks == 1, stable);
    }
};

// No widget is made here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstBalanceSim)
#include "tst_balancesim.moc"
