// The readout's picture in docs/ is drawn from the session's transition table: it fails here
// when the table changed and the picture did not.
#include "core/scale/readoutsession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Joins FLOKA_SOURCE_DIR with "/docs/" and the file name. initTestCase fails the whole run when
// that variable is empty, so no test here reads or writes a bare "/docs/..." path.
QString docsPath(const QString& name)
{
    return qEnvironmentVariable("FLOKA_SOURCE_DIR") + QStringLiteral("/docs/") + name;
}

// Returns an empty string when the file cannot be opened. A missing .dot then differs from the
// table, and a missing svg trips the isEmpty check.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Truncate keeps a shorter new diagram from leaving the old file's tail behind. Success needs both
// the open and a non-negative byte count from write.
bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// Shared failure text for every check that compares the docs with the table, so each failure names
// the command that rewrites both files.
const QString kRegenerate = QStringLiteral(
    "docs/readout-states.dot is not the session's transition table. Rewrite it (and the svg) with: "
    "FLOKA_UPDATE_DIAGRAM=1 ctest -R tst_scale_readout_diagram");

// The states are listed by hand. A state missing from this list is checked neither for appearing
// in a transition nor as a waiting state.
QList<ReadoutState> allStates()
{
    using S = ReadoutState;
    return {S::FindPort,         S::NotFound,       S::ReadSerial,     S::NoSerial,
            S::DebugTools,       S::StoreAll,       S::StoreSinceDate, S::ListOldScale,
            S::ReadVersion,      S::CompareVersion, S::ListHeaders,    S::Decide,
            S::ReadClock,        S::ReadOffset,     S::ParameterMode,  S::SearchPorts,
            S::LineFault,        S::ShowSeries,     S::Idle,           S::WindowOpen,
            S::AskSearch,        S::AskSetClock,    S::SetClock,       S::ConfirmOldScale,
            S::AskKeepBoth,      S::AskStoreNew,    S::AskNewScale,    S::AskStartDate,
            S::AskRetryDownload, S::Telling,        S::Close};
}

} // namespace

class TstReadoutDiagram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With FLOKA_UPDATE_DIAGRAM=1 this rewrites the .dot from ReadoutSession::diagram() and
    // redraws the svg before any comparison runs. The checks below then run against the files just
    // written; any other value leaves docs untouched.
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("FLOKA_SOURCE_DIR"),
                 "run through ctest: FLOKA_SOURCE_DIR is unset");
        // qEnvironmentVariableIntValue yields 0 for an unset or non-numeric value, so only exactly
        // 1 regenerates.
        if (qEnvironmentVariableIntValue("FLOKA_UPDATE_DIAGRAM") != 1) return;
        QVERIFY(writeText(docsPath(QStringLiteral("readout-states.dot")), ReadoutSession::diagram()));
        const QString dot = QStandardPaths::findExecutable(QStringLiteral("dot"));
        // Without graphviz the .dot is still rewritten, but the svg is left as it was and the run
        // goes on.
        if (dot.isEmpty()) {
            qWarning("dot (graphviz) is missing: docs/readout-states.svg was not redrawn");
            return;
        }
        QProcess p;
        p.start(dot, {QStringLiteral("-Tsvg"), docsPath(QStringLiteral("readout-states.dot")),
                      QStringLiteral("-o"), docsPath(QStringLiteral("readout-states.svg"))});
        // A 60 s bound, so a hanging dot fails the run instead of blocking it.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
    }

    void dotFileIsTheTable()
    {
        const QString stored = readText(docsPath(QStringLiteral("readout-states.dot")));
        const QString fresh = ReadoutSession::diagram();
        if (stored != fresh) {
            const QStringList a = stored.split(QLatin1Char('\n'));
            const QStringList b = fresh.split(QLatin1Char('\n'));
            for (int i = 0; i < qMax(a.size(), b.size()); ++i)
                if (a.value(i) != b.value(i)) {
                    qWarning("first difference in line %d:\n  docs: %s\n  table: %s", i + 1,
                             qPrintable(a.value(i)), qPrintable(b.value(i)));
                    break;
                }
        }
        QVERIFY2(stored == fresh, qPrintable(kRegenerate));
    }

    void svgShowsEveryStateAndChange()
    {
        // The svg is dot's drawing of the .dot file: every state is a node and every change an
        // edge, each under its title.
        const QString svg = readText(docsPath(QStringLiteral("readout-states.svg")));
        QVERIFY2(!svg.isEmpty(), qPrintable(kRegenerate));
        QSet<QString> titles;
        // Static, so the pattern is built once. Graphviz writes the edge titles with "-" and ">"
        // as entities; the replace turns "A&#45;&gt;B" back into "A->B" to match the strings built
        // from the table.
        static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"));
        for (auto m = title.globalMatch(svg); m.hasNext();)
            titles << m.next().captured(1).replace(QStringLiteral("&#45;&gt;"), QStringLiteral("->"));
        // Checks each transition's source node and its "from->to" edge title. A state that is only
        // ever a target is covered through its edge title.
        for (const ReadoutTransition& t : ReadoutSession::transitions()) {
            const QString from = ReadoutSession::stateName(t.from);
            const QString to = ReadoutSession::stateName(t.to);
            QVERIFY2(titles.contains(from), qPrintable(from + QStringLiteral(": ") + kRegenerate));
            QVERIFY2(titles.contains(from + QStringLiteral("->") + to),
                     qPrintable(from + QStringLiteral("->") + to + QStringLiteral(": ") + kRegenerate));
        }
        // Without dot the test ends as skipped, after the title checks have already passed.
        if (QStandardPaths::findExecutable(QStringLiteral("dot")).isEmpty())
            QSKIP("dot (graphviz) is missing: the svg was checked against the table, not redrawn");
        // With dot at hand the stored drawing is what dot makes of the stored .dot today.
        QProcess p;
        p.start(QStandardPaths::findExecutable(QStringLiteral("dot")),
                {QStringLiteral("-Tsvg"), docsPath(QStringLiteral("readout-states.dot"))});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // Any byte difference between dot's output for the stored .dot and the stored svg fails.
        QVERIFY2(QString::fromUtf8(p.readAllStandardOutput()) == svg, qPrintable(kRegenerate));
    }

    void everyStateIsInThePicture()
    {
        // A state counts as drawn when it is the source or target of at least one transition.
        QSet<ReadoutState> seen;
        for (const ReadoutTransition& t : ReadoutSession::transitions())
            seen << t.from << t.to;
        for (ReadoutState s : allStates())
            QVERIFY2(seen.contains(s), qPrintable(ReadoutSession::stateName(s)));
    }

    // One row per state for which onlyWaits is true, named after stateName. The state travels as
    // an int.
    void waitingStatesAreLeftOnlyByAnAnswer_data()
    {
        QTest::addColumn<int>("state");
        for (ReadoutState s : allStates())
            if (ReadoutSession::onlyWaits(s))
                QTest::newRow(qPrintable(ReadoutSession::stateName(s))) << int(s);
    }
    void waitingStatesAreLeftOnlyByAnAnswer()
    {
        // A state that waits for the person has no time-out and hears nothing of the scale: it
        // is left by the answer (or by cancel, an error, the window closing).
        QFETCH(int, state);
        int ways = 0;
        for (const ReadoutTransition& t : ReadoutSession::transitions()) {
            // Only transitions that leave the state under test are counted.
            if (t.from != ReadoutState(state)) continue;
            ++ways;
            const QString e = ReadoutSession::eventName(t.event);
            // NoAnswer, Tool and Start must never leave a waiting state; the event's name is
            // printed on failure.
            QVERIFY2(t.event != ReadoutEvent::NoAnswer && t.event != ReadoutEvent::Tool &&
                         t.event != ReadoutEvent::Start,
                     qPrintable(e));
        }
        // A waiting state with no way out at all also fails.
        QVERIFY(ways >= 1);
    }

    // Chosen pairs with the answer allowed must give; states are stored as ints and cast back in
    // the test.
    void allowedFollowsTheTable_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("allowed");
        using S = ReadoutState;
        QTest::newRow("serial read, on to the clock") << int(S::ReadSerial) << int(S::ReadClock) << true;
        QTest::newRow("no skipping the clock") << int(S::ReadSerial) << int(S::ReadVersion) << false;
        QTest::newRow("the store question stores") << int(S::AskStoreNew) << int(S::StoreAll) << true;
        QTest::newRow("no storing without asking") << int(S::Decide) << int(S::StoreAll) << false;
        QTest::newRow("cancel from a question") << int(S::AskNewScale) << int(S::Close) << true;
        QTest::newRow("cancel from a download") << int(S::StoreSinceDate) << int(S::Close) << true;
        QTest::newRow("no session: nothing to cancel") << int(S::Idle) << int(S::Close) << false;
        QTest::newRow("a message in a download") << int(S::StoreAll) << int(S::Telling) << true;
    }
    void allowedFollowsTheTable()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, allowed);
        QCOMPARE(ReadoutSession::allowed(ReadoutState(from), ReadoutState(to)), allowed);
    }
};

QTEST_GUILESS_MAIN(TstReadoutDiagram)
#include "tst_readout_diagram.moc"
