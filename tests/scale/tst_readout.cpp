// Whole readouts against the simulated scale on a pty, with scripted answers and a real
// database file: what ends up stored, and what the farmer is told.
#include "core/scale/readoutquestions.h"
#include "readoutfixture.h"

// Answers the session's questions from a script and records which were asked, by kind.
class ScriptedQuestions : public ReadoutQuestions
{
public:
    QStringList asked;
    bool store = false;
    NewScaleChoice choice = NewScaleChoice::Cancel;
    QString date;
    QString datePreset;

    bool retryNotFound(const QString&, const QStringList&) override { return note("retryNotFound", false); }
    bool searchPorts() override { return note("searchPorts", false); }
    bool retryWithoutSerial() override { return note("retryWithoutSerial", false); }
    bool retryLineFault(LineFault) override { return note("retryLineFault", false); }
    bool readOldScale() override { return note("readOldScale", true); }
    bool storeNewSeries() override { return note("storeNewSeries", store); }
    NewScaleChoice storeFromNewScale() override
    {
        asked << QStringLiteral("storeFromNewScale");
        return choice;
    }
    bool startDate(QString& value) override
    {
        datePreset = value;
        value = date;
        return note("startDate", !date.isEmpty());
    }
    bool setScaleClock(qint64) override { return note("setScaleClock", false); }
    bool retryAfterInterruption() override { return note("retryAfterInterruption", false); }
    bool keepBoth(const QString&) override { return note("keepBoth", false); }

private:
    bool note(const char* what, bool answer)
    {
        asked << QLatin1String(what);
        return answer;
    }
};

// Answers through the session's own asynchronous API, by the question's kind: it listens to
// asked(), notes the kind and the state the session waits in, and calls answer() from the event
// loop, as the window's boxes do.
class KindAnswers : public QObject
{
public:
    struct Seen
    {
        ScaleQuestion::Kind kind;
        ReadoutState waitingIn;
        bool operator==(const Seen&) const = default;
    };
    QList<Seen> seen;
    QMap<ScaleQuestion::Kind, int> results; // by kind; messages are acknowledged with OK
    QString date;

    void attach(ReadoutSession& s)
    {
        s.setAnsweredOutside(true);
        connect(&s, &ReadoutSession::asked, this, [this, &s](const ScaleQuestion& q) {
            seen << Seen{q.kind, s.state()};
            QVERIFY(s.waitingForAnswer());
            const int result = q.isMessage() ? int(Dialogs::AnsweredOk) : results.value(q.kind, -1);
            QVERIFY2(result >= 0, "a question the script has no answer for");
            QTimer::singleShot(0, &s, [&s, result, text = date] { s.answer(result, text); });
        });
    }
};

class TstReadout : public ReadoutFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void knownScaleWithNewSeries()
    {
        const ScaleScenario sc = threeSeries();
        storeAsKnown(sc, 1);
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredYes); // "Neue Messdaten! Wollen Sie diese speichern?"
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Stored);
        QCOMPARE(m_dialogs->messages(),
                 (QStringList{QStringLiteral("Neue Messdaten! Wollen Sie diese speichern?"),
                              QStringLiteral("Sie haben die Daten erfolgreich eingelesen!")}));
        QCOMPARE(storedIds(), (QList<int>{1, 2, 3}));
        // Only what was new was asked for: the list started after the stored series.
        bool askedSince = false;
        for (const QByteArray& c : m_sim->commands())
            if (c.startsWith('G')) askedSince = Telegram::u32(c, 1) == quint32(sc.series[0].ut + 1);
        QVERIFY(askedSince);
        QList<StoredSeries> st = stored();
        st.removeFirst(); // the one stored by the test has no weighings
        for (const StoredSeries& s : st)
            QCOMPARE(s.weighings, sc.series.at(s.testseriesId - kOffset - 1).weighings.size());
        QCOMPARE(st.at(0).farm, 12);
        QCOMPARE(st.at(0).house, 35);
        QVERIFY(!m_dialogs->unansweredQuestion);
    }

    void allStored()
    {
        const ScaleScenario sc = threeSeries();
        storeAsKnown(sc, 3);
        startScale(sc);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::NothingNew);
        QCOMPARE(m_dialogs->messages().size(), 1);
        QVERIFY(m_dialogs->messages().at(0).startsWith(
            QStringLiteral("Keine neuen Messdaten verfügbar! Der letzte Datensatz war am ")));
        const QDateTime last = Telegram::localTime(sc.series[2].ut, 1);
        QVERIFY2(m_dialogs->messages().at(0).contains(QLocale().toString(last, QLocale::ShortFormat)),
                 qPrintable(m_dialogs->messages().at(0)));
        QCOMPARE(storedIds(), (QList<int>{1, 2, 3}));
    }

    void newScale_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<int>("inputsAsked");
        QTest::newRow("Ja alle") << int(Dialogs::AnsweredAll) << QStringList() << QList<int>{1, 2, 3} << 0;
        // The day of the second series, as the farmer types it.
        const QDate second =
            QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc())
                .date()
                .addDays(-5);
        QTest::newRow("Ja ab Datum") << int(Dialogs::AnsweredYes)
                                     << QStringList{second.toString(QStringLiteral("dd.MM.yyyy"))}
                                     << QList<int>{2, 3} << 1;
        QTest::newRow("Ja ab Datum, ISO date")
            << int(Dialogs::AnsweredYes) << QStringList{second.addDays(-1).toString(Qt::ISODate)}
            << QList<int>{2, 3} << 1;
        const QString later = second.addDays(20).toString(QStringLiteral("dd.MM.yyyy"));
        QTest::newRow("three dates after the newest")
            << int(Dialogs::AnsweredYes) << QStringList{later, later, later} << QList<int>{} << 3;
        QTest::newRow("one late date, then a good one")
            << int(Dialogs::AnsweredYes)
            << QStringList{later, second.addDays(3).toString(QStringLiteral("dd.MM.yyyy"))} << QList<int>{3}
            << 2;
        QTest::newRow("Ja ab Datum, date not given")
            << int(Dialogs::AnsweredYes) << QStringList{QString()} << QList<int>{} << 1;
        QTest::newRow("Abbrechen") << int(Dialogs::AnsweredCancel) << QStringList() << QList<int>{} << 0;
    }

    void newScale()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, dates);
        QFETCH(QList<int>, expected);
        QFETCH(int, inputsAsked);
        const ScaleScenario sc = threeSeries();
        startScale(sc);
        m_dialogs->answer(choice);
        for (const QString& d : dates)
            m_dialogs->answerText(d);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(storedIds(), expected);
        verifyAgainstScale(sc);
        int inputs = 0;
        for (const auto& a : m_dialogs->asked)
            if (a.kind == QLatin1String("input")) {
                ++inputs;
                QCOMPARE(a.text, QStringLiteral(
                                     "Messreihen ab Datum|Geben Sie das Datum ein, ab dem Sie Ihre Messdaten "
                                     "einspeichern wollen, z. B.:"));
            }
        QCOMPARE(inputs, inputsAsked);
        const QString first = m_dialogs->messages().value(0);
        QVERIFY(first.startsWith(
            QStringLiteral("Neue Waage! Wollen sie ALLE Daten speichern oder ab einem bestimmten Datum?")));
        QCOMPARE(m_dialogs->asked.at(0).captions,
                 (QStringList{QStringLiteral("Ja ab Datum"), QStringLiteral("Abbrechen"),
                              QStringLiteral("Ja alle")}));
        QCOMPARE(outcome,
                 expected.isEmpty() ? ReadoutSession::Outcome::Declined : ReadoutSession::Outcome::Stored);
    }

    // The session asks through the questions it is given: the answers decide what is stored,
    // and no question reaches the message boxes, whatever its wording.
    void typedQuestions_data()
    {
        QTest::addColumn<int>("known");   // series stored before
        QTest::addColumn<bool>("store");  // answer to "store the new series?"
        QTest::addColumn<int>("choice");  // a new scale: ReadoutQuestions::NewScaleChoice
        QTest::addColumn<int>("daysAgo"); // "from date": today minus this
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QStringList>("messages");
        const QString ok = QStringLiteral("Sie haben die Daten erfolgreich eingelesen!");
        using C = ReadoutQuestions::NewScaleChoice;
        QTest::newRow("known scale, store")
            << 1 << true << 0 << 0 << QStringList{"storeNewSeries"} << QList<int>{1, 2, 3} << QStringList{ok};
        QTest::newRow("known scale, decline")
            << 1 << false << 0 << 0 << QStringList{"storeNewSeries"} << QList<int>{1} << QStringList{};
        QTest::newRow("new scale, from a date")
            << 0 << false << int(C::FromDate) << 4 << QStringList{"storeFromNewScale", "startDate"}
            << QList<int>{3} << QStringList{ok};
        QTest::newRow("new scale, all") << 0 << false << int(C::All) << 0 << QStringList{"storeFromNewScale"}
                                        << QList<int>{1, 2, 3} << QStringList{ok};
        QTest::newRow("new scale, cancel")
            << 0 << false << int(C::Cancel) << 0 << QStringList{"storeFromNewScale"} << QList<int>{}
            << QStringList{};
    }
    void typedQuestions()
    {
        QFETCH(int, known);
        QFETCH(bool, store);
        QFETCH(int, choice);
        QFETCH(int, daysAgo);
        QFETCH(QStringList, asked);
        QFETCH(QList<int>, expected);
        QFETCH(QStringList, messages);
        const ScaleScenario sc = threeSeries();
        storeAsKnown(sc, known);
        startScale(sc);
        ScriptedQuestions q;
        q.store = store;
        q.choice = ReadoutQuestions::NewScaleChoice(choice);
        if (daysAgo > 0) q.date = QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate);
        QCOMPARE(runSession(nullptr, [&q](ReadoutSession& s) { s.setQuestions(&q); }), ReadoutState::Close);
        QCOMPARE(q.asked, asked);
        if (daysAgo > 0)
            QCOMPARE(q.datePreset,
                     QLocale().toString(QDate::currentDate().addDays(-100), QLocale::ShortFormat));
        QCOMPARE(storedIds(), expected);
        verifyAgainstScale(sc, kOffset, known > 0 ? QList<int>{1} : QList<int>{});
        QCOMPARE(m_dialogs->messages(), messages);
        QVERIFY(!m_dialogs->unansweredQuestion);
    }

    // The same answers given through asked()/answer(): each question is a state the session
    // waits in until the answer comes from the event loop.
    void questionsAreWaitingStates_data()
    {
        QTest::addColumn<int>("known");
        QTest::addColumn<int>("storeAnswer");    // to "store the new series?"
        QTest::addColumn<int>("newScaleAnswer"); // to "a new scale: all, from a date?"
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QList<int>>("kinds");    // ScaleQuestion::Kind, in order
        QTest::addColumn<QList<int>>("waitedIn"); // ReadoutState, in order
        QTest::addColumn<QList<int>>("expected");
        using K = ScaleQuestion::Kind;
        using S = ReadoutState;
        QTest::newRow("known scale, store")
            << 1 << int(Dialogs::AnsweredYes) << -1 << 0
            << QList<int>{int(K::StoreNewSeries), int(K::Message)}
            << QList<int>{int(S::AskStoreNew), int(S::Telling)} << QList<int>{1, 2, 3};
        QTest::newRow("known scale, decline")
            << 1 << int(Dialogs::AnsweredNo) << -1 << 0 << QList<int>{int(K::StoreNewSeries)}
            << QList<int>{int(S::AskStoreNew)} << QList<int>{1};
        QTest::newRow("new scale, from a date")
            << 0 << -1 << int(Dialogs::AnsweredYes) << 4
            << QList<int>{int(K::StoreFromNewScale), int(K::StartDate), int(K::Message)}
            << QList<int>{int(S::AskNewScale), int(S::AskStartDate), int(S::Telling)} << QList<int>{3};
        QTest::newRow("new scale, all")
            << 0 << -1 << int(Dialogs::AnsweredAll) << 0
            << QList<int>{int(K::StoreFromNewScale), int(K::Message)}
            << QList<int>{int(S::AskNewScale), int(S::Telling)} << QList<int>{1, 2, 3};
        QTest::newRow("new scale, cancel")
            << 0 << -1 << int(Dialogs::AnsweredCancel) << 0 << QList<int>{int(K::StoreFromNewScale)}
            << QList<int>{int(S::AskNewScale)} << QList<int>{};
    }
    void questionsAreWaitingStates()
    {
        QFETCH(int, known);
        QFETCH(int, storeAnswer);
        QFETCH(int, newScaleAnswer);
        QFETCH(int, daysAgo);
        QFETCH(QList<int>, kinds);
        QFETCH(QList<int>, waitedIn);
        QFETCH(QList<int>, expected);
        const ScaleScenario sc = threeSeries();
        storeAsKnown(sc, known);
        startScale(sc);
        KindAnswers answers;
        answers.results[ScaleQuestion::Kind::StoreNewSeries] = storeAnswer;
        answers.results[ScaleQuestion::Kind::StoreFromNewScale] = newScaleAnswer;
        answers.results[ScaleQuestion::Kind::StartDate] = Dialogs::AnsweredOk;
        if (daysAgo > 0) answers.date = QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate);
        QCOMPARE(runSession(nullptr, [&answers](ReadoutSession& s) { answers.attach(s); }),
                 ReadoutState::Close);
        QList<int> k;
        QList<int> w;
        for (const KindAnswers::Seen& x : answers.seen) {
            k << int(x.kind);
            w << int(x.waitingIn);
        }
        QCOMPARE(k, kinds);
        QCOMPARE(w, waitedIn);
        QCOMPARE(storedIds(), expected);
        // Nothing went through the message boxes: the answers came through answer() only.
        QVERIFY(m_dialogs->asked.isEmpty());
    }

    void newScaleWithoutSeries_data()
    {
        QTest::addColumn<bool>("emptySeries"); // the scale holds series without weighings
        QTest::newRow("no series") << false;
        QTest::newRow("only series without weighings") << true;
    }
    void newScaleWithoutSeries()
    {
        ScaleScenario sc = threeSeries();
        sc.series.clear();
        QFETCH(bool, emptySeries);
        if (emptySeries) {
            SimSeries s;
            s.ut = QDateTime::currentSecsSinceEpoch() - kDay;
            s.anzahl = 0;
            sc.series << s;
        }
        startScale(sc);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::NoSeries);
        QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("Keine Messreihen Verfügbar!")});
        QCOMPARE(storedIds(), QList<int>{});
    }

    void dateThatIsNoDate()
    {
        // "Ja ab Datum" with something that is no date: said so, nothing stored, and the
        // session stops with the window open.
        const ScaleScenario sc = threeSeries();
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredYes);
        m_dialogs->answerText(QStringLiteral("gestern"));
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::WindowOpen);
        QCOMPARE(outcome, ReadoutSession::Outcome::Failed);
        QCOMPARE(m_dialogs->errors(), QStringList{QStringLiteral("Kein gültiges Datum: gestern")});
        QCOMPARE(storedIds(), QList<int>{});
    }

    void clockQuestion_data()
    {
        QTest::addColumn<int>("behind"); // how far the scale's clock is behind, seconds
        QTest::addColumn<int>("answer"); // to "Differenz größer als 5 Min, Zeit neustellen?"
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("set");
        QTest::newRow("four minutes") << 240 << int(Dialogs::AnsweredYes) << false << false;
        QTest::newRow("an hour, Ja") << 3600 << int(Dialogs::AnsweredYes) << true << true;
        QTest::newRow("an hour, Nein") << 3600 << int(Dialogs::AnsweredNo) << true << false;
    }
    void clockQuestion()
    {
        // A scale in time zone 2 whose clock is behind: the farmer is asked, and "Ja" sets the
        // clock to the PC's UTC without touching the scale's time zone.
        QFETCH(int, behind);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, set);
        ScaleScenario sc = threeSeries();
        sc.timezone = 2;
        sc.clock = QDateTime::currentSecsSinceEpoch() - behind;
        storeAsKnown(sc, 3);
        startScale(sc);
        if (asked) m_dialogs->answer(answer);
        QCOMPARE(runSession(), ReadoutState::Close);
        const QString question = QStringLiteral("Differenz größer als 5 Min, Zeit neustellen?");
        QCOMPARE(m_dialogs->messages().contains(question), asked);
        QVERIFY(m_dialogs->messages().last().startsWith(QStringLiteral("Keine neuen Messdaten verfügbar!")));
        QByteArray setCommand;
        for (const QByteArray& c : m_sim->commands())
            if (c.size() == 7 && c.at(0) == 'U' && c.at(1) == 0x01) setCommand = c;
        QCOMPARE(!setCommand.isEmpty(), set);
        if (set) {
            QCOMPARE(int(qint8(setCommand.at(2))), 2);
            QVERIFY(qAbs(qint64(Telegram::u32(setCommand, 3)) - QDateTime::currentSecsSinceEpoch()) < 60);
        }
    }

    void oldFirmwareListsTwoWeeksAndWarnsOnce()
    {
        ScaleScenario sc = threeSeries(QStringLiteral("V1.7.9"));
        sc.series[0].ut -= 10 * kDay; // 20 days ago: beyond the two weeks
        for (SimWeighing& w : sc.series[0].weighings)
            w.at -= 10 * kDay;
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredOk);  // the update warning
        m_dialogs->answer(Dialogs::AnsweredAll); // new scale: all
        QCOMPARE(runSession(), ReadoutState::Close);
        // An old scale has no number offset.
        QCOMPARE(storedIds(0), (QList<int>{2, 3}));
        verifyAgainstScale(sc, 0);
        const QString warning =
            QStringLiteral("Ihre Waagenversion benötigt ein Update für diese Software! Aus "
                           "Sicherheitsgründen werden nur die Daten der letzten 2 Wochen eingelesen.");
        QCOMPARE(m_dialogs->messages().count(warning), 1);
        // The old scale is never asked for a number offset.
        for (const QByteArray& c : m_sim->commands())
            QVERIFY(!c.startsWith('o'));

        // The second readout in the same run does not warn again.
        m_dialogs->asked.clear();
        QCOMPARE(runSession(), ReadoutState::Close);
        QCOMPARE(m_dialogs->messages().count(warning), 0);
        QVERIFY(
            m_dialogs->messages().value(0).startsWith(QStringLiteral("Keine neuen Messdaten verfügbar!")));
    }

    void scaleOnAnotherPortIsFound()
    {
        // The configured port is not there (a fresh PC): every port is searched before anyone
        // is asked, and the port where the scale answered is remembered.
        const ScaleScenario sc = threeSeries();
        storeAsKnown(sc, 3);
        startScale(sc, 9); // configured: COM7
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::NothingNew);
        QCOMPARE(Settings().value(Keys::Comport), QStringLiteral("9"));
        QCOMPARE(m_dialogs->messages().size(), 1);
        QVERIFY(m_dialogs->messages().at(0).startsWith(QStringLiteral("Keine neuen Messdaten verfügbar!")));
        QVERIFY(logText().contains(QStringLiteral("Suche Waage an COM9")));
    }

    void notFoundNamesEveryPortTried()
    {
        // No scale anywhere: the farmer hears of it once every port was tried, and the box
        // names them all.
        ScaleScenario sc = threeSeries();
        sc.faults.silent = true;
        startScale(sc, 9); // a port that answers nothing; configured: COM7
        m_dialogs->answer(Dialogs::AnsweredCancel);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Cancelled);
        QCOMPARE(m_dialogs->messages().size(), 1);
        QVERIFY2(
            m_dialogs->messages().at(0).startsWith(QStringLiteral("Waage konnte nicht gefunden werden!")) &&
                m_dialogs->messages().at(0).contains(
                    QRegularExpression(QStringLiteral("\nGesucht an: COM7( \\([^)]*\\))?, COM9"))),
            qPrintable(m_dialogs->messages().at(0)));
        QVERIFY(logText().contains(
            QRegularExpression(QStringLiteral("Waage nicht gefunden, gesucht an: COM7[^,\n]*, COM9"))));
    }

    void wrongStartBlock_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("box");
        QTest::newRow("missing") << int(SimSeries::Start::Missing)
                                 << QStringLiteral("Fehler: Startblock nicht gefunden");
        QTest::newRow("wrong id") << int(SimSeries::Start::WrongId)
                                  << QStringLiteral("Fehler: Messreihen-ID des Startblocks falsch");
    }

    void wrongStartBlock()
    {
        QFETCH(int, fault);
        QFETCH(QString, box);
        ScaleScenario sc = threeSeries();
        sc.series[1].start = SimSeries::Start(fault);
        startScale(sc);
        m_dialogs->answer(Dialogs::AnsweredAll);
        m_dialogs->answer(Dialogs::AnsweredCancel); // interruption box: Abbrechen
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Interrupted);
        QVERIFY(m_dialogs->messages().contains(box));
        QVERIFY(m_dialogs->messages().last().startsWith(QStringLiteral("Die Waage wurde beim Einspeichern")));
        QCOMPARE(storedIds(), (QList<int>{1}));
        verifyAgainstScale(sc);
    }

    void noScale()
    {
        // Nothing on the configured port and nothing to search: the farmer is told and cancels.
        m_dialogs->answer(Dialogs::AnsweredCancel);
        ReadoutSession::Outcome outcome{};
        QCOMPARE(runSession(&outcome), ReadoutState::Close);
        QCOMPARE(outcome, ReadoutSession::Outcome::Cancelled);
        QCOMPARE(m_dialogs->asked.at(0).captions,
                 (QStringList{QStringLiteral("Ok"), QStringLiteral("Abbrechen")}));
        QVERIFY(
            m_dialogs->messages().at(0).startsWith(QStringLiteral("Waage konnte nicht gefunden werden!")));
    }
};

QTEST_GUILESS_MAIN(TstReadout)
#include "tst_readout.moc"
