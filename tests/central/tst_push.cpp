// The push of upload mode "2" against a real PostgreSQL server of the test's own: what arrives,
// what is marked here, and that nothing is lost or stored twice when the push is repeated, cut
// off, refused, or comes from two sites.
// This part: the push itself, cut off, refused, from two sites, from a file it cannot mark, and
// how the server is reached.

#include "pushfixture.h"

class TestCentralPush : public QObject
{
    Q_OBJECT
    CentralServer m_server;

    CentralPush::Result push(Farm& farm, Recorder* rec = nullptr)
    {
        CentralPush p(*farm.dm, farm.dm->translator(), farm.dm->eventLog(), farm.config());
        p.setProgress(rec);
        startAndWait(&p, &CentralPush::finished, [&p] { p.start(); });
        return p.result();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        bool skip = false;
        if (!m_server.start(true, why, skip)) {
            if (skip) QSKIP(qPrintable(why));
            QFAIL(qPrintable(why));
        }
    }

    void pushAndPushAgain()
    {
        const QString db = m_server.freshDatabase();
        QVERIFY(!db.isEmpty());
        Farm farm(m_server, db, QStringLiteral("Nordhof"));
        const int a = farm.addSeries(QStringLiteral("2313-0124"), 17, 3, T0, 250);
        const int b = farm.addSeries(QStringLiteral("2313-0124"), 18, 3, T0.addDays(1), 3, 900, 1, true);
        const int empty = farm.addSeries(QStringLiteral("2313-0125"), 4, 5, T0.addDays(1), 0);

        Recorder rec;
        const CentralPush::Result r = push(farm, &rec);
        QVERIFY2(r.complete(), qPrintable(r.stopText + r.reasons.join(QLatin1Char('\n'))));
        QCOMPARE(r.planned, 3);
        QCOMPARE(r.sent, 3);
        QCOMPARE(r.weighings, 253);
        QCOMPARE(rec.events.first(), QStringLiteral("connected Nordhof"));
        QVERIFY(rec.events.contains(QStringLiteral("planned 3 253")));
        const QString server =
            m_server.pg.value(QStringLiteral("SELECT server_id FROM floka.installation"), db);
        QVERIFY(!server.isEmpty());
        for (int id : {a, b, empty})
            QCOMPARE(farm.markOf(id), server);

        ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 3);
        QCOMPARE(c.weighings, 253);
        QCOMPARE(c.halfSeries, 0);
        // Every weighing as it is stored here: weight, birds, gender, number, time to the second.
        for (int id : {a, b})
            QCOMPARE(serverWeighings(m_server, db, id), localWeighings(farm, id));
        QCOMPARE(m_server.pg.value(
                     QStringLiteral("SELECT format('%s|%s|%s|%s|%s', dev_sn, series_no, house, started_at, "
                                    "weighings) FROM floka.series WHERE local_id = %1")
                         .arg(a),
                     db),
                 QStringLiteral("2313-0124|17|3|2025-05-12 06:30:00|250"));

        // Again: nothing is planned, nothing arrives twice.
        const CentralPush::Result again = push(farm);
        QVERIFY(again.complete());
        QCOMPARE(again.planned, 0);
        QCOMPARE(ServerContents::of(m_server, db).weighings, 253);

        // The marks lost (a copy of an old backup): every series is found on the server, marked
        // again, and still stored once.
        farm.forgetMarks();
        const CentralPush::Result found = push(farm);
        QVERIFY(found.complete());
        QCOMPARE(found.planned, 3);
        QCOMPARE(found.already, 3);
        QCOMPARE(found.sent, 0);
        QCOMPARE(farm.markedCount(), 3);
        c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 3);
        QCOMPARE(c.weighings, 253);
    }

    // The connection goes while the second series is half sent: the server keeps no half
    // series, nothing of it is marked here, and the next push sends it whole.
    void interrupted_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("kind");
        QTest::newRow("server stopped") << "stop" << int(CentralError::Kind::Unreachable);
        QTest::newRow("connection killed") << "terminate" << int(CentralError::Kind::Unreachable);
        QTest::newRow("cancelled by the user") << "cancel" << int(CentralError::Kind::Cancelled);
    }
    void interrupted()
    {
        QFETCH(QString, how);
        QFETCH(int, kind);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Suedhof"));
        const int first = farm.addSeries(QStringLiteral("4001-0001"), 1, 1, T0, 500);
        const int cut = farm.addSeries(QStringLiteral("4001-0001"), 2, 1, T0.addDays(1), 60000);
        const int last = farm.addSeries(QStringLiteral("4001-0001"), 3, 1, T0.addDays(2), 700);

        Recorder rec;
        rec.cutSeries = 2;
        rec.onFirstBlockOfSeries = [&] {
            if (how == QLatin1String("stop"))
                QVERIFY(m_server.pg.stop(true));
            else if (how == QLatin1String("terminate"))
                QVERIFY(
                    m_server.pg.psql(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                                    "WHERE datname = '%1' AND application_name = 'floka'")
                                         .arg(db)));
            else
                rec.cancel = true;
        };
        const CentralPush::Result r = push(farm, &rec);
        QVERIFY(r.stopped());
        QCOMPARE(int(r.stopKind), kind);
        QCOMPARE(r.sent, 1);
        QVERIFY(!farm.markOf(first).isEmpty());
        QVERIFY(farm.markOf(cut).isEmpty());
        QVERIFY(farm.markOf(last).isEmpty());
        if (!m_server.pg.isRunning()) QVERIFY2(m_server.pg.start(), qPrintable(m_server.pg.errorString()));
        ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 1);
        QCOMPARE(c.weighings, 500);
        QCOMPARE(c.halfSeries, 0);

        rec.cancel = false;
        const CentralPush::Result again = push(farm, &rec);
        QVERIFY2(again.complete(), qPrintable(again.stopText));
        QCOMPARE(again.sent, 2);
        c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 3);
        QCOMPARE(c.weighings, 500 + 60000 + 700);
        QCOMPARE(c.halfSeries, 0);
        QCOMPARE(farm.markedCount(), 3);
    }

    // Two farms whose scales happen to give the same serial numbers, series numbers and
    // starts: each keeps its own series on the server.
    void twoSites()
    {
        const QString db = m_server.freshDatabase();
        for (const QString& site : {QStringLiteral("Hof A"), QStringLiteral("Hof B")}) {
            Farm farm(m_server, db, site);
            farm.addSeries(QStringLiteral("2313-0001"), 1, 2, T0, 100,
                           site == QLatin1String("Hof A") ? 1000 : 2000);
            farm.addSeries(QStringLiteral("2313-0001"), 2, 2, T0.addDays(1), 120);
            const CentralPush::Result r = push(farm);
            QVERIFY2(r.complete(), qPrintable(r.stopText));
            QCOMPARE(r.sent, 2);
        }
        const ServerContents c = ServerContents::of(m_server, db);
        QCOMPARE(c.series, 4);
        QCOMPARE(c.weighings, 440);
        QCOMPARE(
            m_server.pg.value(
                QStringLiteral(
                    "SELECT string_agg(format('%s:%s', site, round(mean::numeric, -2)), ',' ORDER BY site) "
                    "FROM floka.house_day WHERE day = '2025-05-12'"),
                db),
            QStringLiteral("Hof A:1000,Hof B:2000"));
    }

    // Refused before a weighing goes out: a clear kind of failure, nothing marked here, nothing
    // on the server, and never a password in the text.
    void refused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("says"); // a piece of the message
        using K = CentralError::Kind;
        QTest::newRow("wrong password")
            << "wrong-password" << int(K::Authentication) << "Anmeldung abgelehnt";
        QTest::newRow("no password for the user") << "no-password" << int(K::Authentication) << "Passwort";
        QTest::newRow("password file readable by others")
            << "open-passfile" << int(K::Settings) << "chmod 600";
        QTest::newRow("password file missing") << "missing-passfile" << int(K::Settings) << "gibt es nicht";
        QTest::newRow("unknown sslmode") << "bad-sslmode" << int(K::Settings) << "verify-full";
        QTest::newRow("nobody at the port")
            << "unreachable" << int(K::Unreachable) << "nimmt keine Verbindung an";
        QTest::newRow("certificate of a stranger") << "stranger-cert" << int(K::Certificate) << "Zertifikat";
        QTest::newRow("certificate for another name") << "wrong-name" << int(K::Certificate) << "Zertifikat";
        QTest::newRow("no certificate to check against")
            << "no-root-cert" << int(K::Certificate) << "Zertifikat";
        QTest::newRow("server without TLS")
            << "no-tls" << int(K::NoTls) << "bietet keine verschlüsselte Verbindung (TLS) an";
        QTest::newRow("server schema newer") << "newer-schema" << int(K::SchemaNewer) << "Version 99";
    }
    void refused()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        QFETCH(QString, says);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Westhof"));
        const int id = farm.addSeries(QStringLiteral("5001-0001"), 1, 1, T0, 40);
        CentralConfig cfg = farm.config();
        std::unique_ptr<SslOff> sslOff;
        if (fault == QLatin1String("wrong-password")) {
            PrivatePg::writePassfile(farm.passfile, FarmRole, QStringLiteral("not-the-password"));
        } else if (fault == QLatin1String("no-password")) {
            PrivatePg::writePassfile(farm.passfile, QStringLiteral("someone-else"), FarmPassword);
        } else if (fault == QLatin1String("open-passfile")) {
            PrivatePg::writePassfile(farm.passfile, FarmRole, FarmPassword, 0644);
        } else if (fault == QLatin1String("missing-passfile")) {
            QFile::remove(farm.passfile);
        } else if (fault == QLatin1String("bad-sslmode")) {
            cfg.sslmode = QStringLiteral("verify-everything");
        } else if (fault == QLatin1String("unreachable")) {
            cfg.port = QString::number(m_server.pg.port() + 1);
        } else if (fault == QLatin1String("stranger-cert") || fault == QLatin1String("wrong-name") ||
                   fault == QLatin1String("no-root-cert")) {
            // Over the network with the default mode, verify-full.
            cfg.host = fault == QLatin1String("wrong-name") ? QStringLiteral("127.0.0.1")
                                                            : QStringLiteral("localhost");
            cfg.sslrootcert = fault == QLatin1String("stranger-cert") ? m_server.pg.strangerCaFile()
                              : fault == QLatin1String("wrong-name")
                                  ? m_server.pg.caFile()
                                  : farm.dir.file(QStringLiteral("none.crt"));
        } else if (fault == QLatin1String("no-tls")) {
            sslOff = std::make_unique<SslOff>(m_server);
            QTRY_COMPARE_WITH_TIMEOUT(
                m_server.pg.value(QStringLiteral("SHOW ssl"), QStringLiteral("postgres")),
                QStringLiteral("off"), 20000);
            cfg.host = QStringLiteral("localhost");
            cfg.sslrootcert = m_server.pg.caFile();
        } else if (fault == QLatin1String("newer-schema")) {
            PgConnection c(cfg, {});
            CentralSchema::ensure(c, {});
            c.exec("INSERT INTO floka.schema_version (version, program) VALUES (99, 'floka 9')");
        }
        cfg.save(Settings());

        const CentralPush::Result r = push(farm);
        QVERIFY(r.stopped());
        QCOMPARE(int(r.stopKind), kind);
        QVERIFY2(r.stopText.contains(says), qPrintable(r.stopText));
        QVERIFY(!r.stopText.contains(FarmPassword));
        QCOMPARE(r.sent, 0);
        QVERIFY(farm.markOf(id).isEmpty());
        QCOMPARE(ServerContents::of(m_server, db).series, 0);
    }

    // A refused or failed connection reads as one sentence in the user's language; libpq's own
    // (English) words follow only as the details paragraph, behind a translated label.
    void connectionFailureInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("says");    // a piece of the translated sentence
        QTest::addColumn<QString>("label");   // the translated details label
        QTest::addColumn<QString>("library"); // a piece of libpq's message
        using K = CentralError::Kind;
        struct Case
        {
            const char* fault;
            K kind;
            const char* library;
            const char* de;
            const char* ru;
            const char* zh;
        };
        const Case cases[] = {
            {"wrong-password", K::Authentication, "password authentication failed", "Anmeldung abgelehnt",
             "отклонил вход", "拒绝登录"},
            {"no-socket", K::Unreachable, "No such file or directory", "nimmt keine Verbindung an",
             "не принимает подключения", "不接受连接"},
            {"port-refused", K::Unreachable, "Connection refused", "nimmt keine Verbindung an",
             "не принимает подключения", "不接受连接"},
            {"silent-server", K::Unreachable, "timeout expired", "nicht innerhalb von 1 Sekunden geantwortet",
             "не ответил в течение 1 с", "在 1 秒内没有响应"},
            {"statement-timeout", K::TimedOut, "statement timeout", "länger als 1 Sekunden", "дольше 1 с",
             "超过 1 秒"},
            {"missing-database", K::Settings, "does not exist", "gibt es die Datenbank nosuchdb nicht",
             "нет базы данных nosuchdb", "没有数据库 nosuchdb"},
            // Not a wrong password: the server takes this login only encrypted.
            {"tls-required", K::TlsRequired, "no encryption", "nur über eine verschlüsselte Verbindung",
             "только по зашифрованному соединению", "只接受经加密连接"},
        };
        const QList<QPair<QString, QString>> langs = {
            {QStringLiteral("de"), QStringLiteral("Einzelheiten: ")},
            {QStringLiteral("ru"), QStringLiteral("Подробности: ")},
            {QStringLiteral("zh"), QStringLiteral("详细信息：")}};
        for (const Case& c : cases)
            for (const auto& [lang, label] : langs) {
                const char* says = lang == QLatin1String("de")   ? c.de
                                   : lang == QLatin1String("ru") ? c.ru
                                                                 : c.zh;
                QTest::addRow("%s %s", c.fault, qPrintable(lang))
                    << lang << QString::fromLatin1(c.fault) << int(c.kind) << QString::fromUtf8(says) << label
                    << QString::fromLatin1(c.library);
            }
    }
    void connectionFailureInTheUsersLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, fault);
        QFETCH(int, kind);
        QFETCH(QString, says);
        QFETCH(QString, label);
        QFETCH(QString, library);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof S"));
        QVERIFY(TranslatorFile::installShipped(farm.dir.path(), qEnvironmentVariable("FLOKA_BINARY_DIR")));
        Settings().setValue(Keys::Lang, lang);
        farm.dm->translator().startLanguage(lang);
        CentralConfig cfg = farm.config();
        QTcpServer silent; // takes the connection and never answers
        if (fault == QLatin1String("wrong-password")) {
            PrivatePg::writePassfile(farm.passfile, FarmRole, QStringLiteral("not-the-password"));
        } else if (fault == QLatin1String("no-socket")) {
            cfg.port = QString::number(m_server.pg.port() + 1);
        } else if (fault == QLatin1String("port-refused") || fault == QLatin1String("silent-server")) {
            QVERIFY(silent.listen(QHostAddress::LocalHost));
            cfg.host = QStringLiteral("127.0.0.1");
            cfg.sslmode = QStringLiteral("disable");
            cfg.port = QString::number(silent.serverPort());
            cfg.connectTimeoutSeconds = 1;
            if (fault == QLatin1String("port-refused")) silent.close();
        } else if (fault == QLatin1String("statement-timeout")) {
            cfg.statementTimeoutSeconds = 1;
        } else if (fault == QLatin1String("missing-database")) {
            cfg.database = QStringLiteral("nosuchdb");
        }
        std::unique_ptr<TlsOnlyOverTcp> tlsOnly;
        if (fault == QLatin1String("tls-required")) {
            cfg.host = QStringLiteral("127.0.0.1");
            cfg.sslmode = QStringLiteral("disable");
            tlsOnly = std::make_unique<TlsOnlyOverTcp>(m_server, cfg);
            // The server reads its rules again a moment after being told.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    try {
                        PgConnection probe(cfg, {});
                        return false;
                    } catch (const CentralError& e) {
                        return e.details().contains(QLatin1String("no pg_hba.conf entry"));
                    }
                }(),
                20000);
        }
        const auto tr = [&farm](const QString& s) { return farm.dm->tr(s); };
        try {
            PgConnection c(cfg, tr);
            if (fault == QLatin1String("statement-timeout")) c.exec("SELECT pg_sleep(30)");
            QFAIL("no error");
        } catch (const CentralError& e) {
            QCOMPARE(int(e.kind()), kind);
            // The sentence first, in the user's words only; then the library's text, labelled.
            const QString sentence = e.text().section(QStringLiteral("\n\n"), 0, 0);
            QVERIFY2(sentence.contains(says), qPrintable(e.text()));
            QVERIFY2(!sentence.contains(library, Qt::CaseInsensitive), qPrintable(e.text()));
            QVERIFY2(e.details().contains(library, Qt::CaseInsensitive), qPrintable(e.details()));
            QVERIFY2(e.text().endsWith(label + e.details()), qPrintable(e.text()));
            QCOMPARE(e.sentence(), sentence);
            QVERIFY(!e.text().contains(FarmPassword));
        }
    }

    // Without a password file in the settings, libpq's own sources: PGPASSWORD, or the file
    // PGPASSFILE names, which gets the same check of its mode.
    void passwordFromTheEnvironment_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<int>("mode"); // of the file PGPASSFILE names
        QTest::addColumn<bool>("sent");
        QTest::newRow("PGPASSWORD") << "PGPASSWORD" << 0 << true;
        QTest::newRow("PGPASSFILE") << "PGPASSFILE" << 0600 << true;
        QTest::newRow("PGPASSFILE readable by others") << "PGPASSFILE" << 0640 << false;
    }
    void passwordFromTheEnvironment()
    {
        QFETCH(QString, variable);
        QFETCH(int, mode);
        QFETCH(bool, sent);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof E"));
        const int id = farm.addSeries(QStringLiteral("5101-0001"), 1, 1, T0, 7);
        CentralConfig cfg = farm.config();
        cfg.passfile.clear();
        cfg.save(Settings());
        const QByteArray name = variable.toLatin1();
        if (mode == 0) {
            qputenv(name, FarmPassword.toUtf8());
        } else {
            PrivatePg::writePassfile(farm.passfile, FarmRole, FarmPassword, mode);
            qputenv(name, QFile::encodeName(farm.passfile));
        }
        const CentralPush::Result r = push(farm);
        qunsetenv(name);
        QVERIFY2(r.complete() == sent, qPrintable(r.stopText));
        QCOMPARE(farm.markOf(id).isEmpty(), !sent);
        if (!sent) {
            QCOMPARE(int(r.stopKind), int(CentralError::Kind::Settings));
            QVERIFY2(r.stopText.contains(farm.passfile), qPrintable(r.stopText));
        }
        QCOMPARE(ServerContents::of(m_server, db).weighings, sent ? 7 : 0);
    }

    // A mode below verify-full sends, and each push says what the connection really checks.
    void weakerTlsIsSaid_data()
    {
        QTest::addColumn<QString>("sslmode");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("says");
        QTest::newRow("verify-ca") << "verify-ca" << true << "aber nicht, dass es auf seinen Namen lautet";
        QTest::newRow("require") << "require" << true
                                 << "verschlüsselt, aber sein Zertifikat wird nicht geprüft";
        QTest::newRow("disable") << "disable" << false << "ist nicht verschlüsselt";
    }
    void weakerTlsIsSaid()
    {
        QFETCH(QString, sslmode);
        QFETCH(bool, tls);
        QFETCH(QString, says);
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof W"));
        farm.addSeries(QStringLiteral("6101-0001"), 1, 1, T0, 3);
        CentralConfig cfg = farm.config();
        cfg.host = QStringLiteral("localhost");
        cfg.sslrootcert = m_server.pg.caFile();
        cfg.sslmode = sslmode;
        cfg.save(Settings());
        Recorder rec;
        const CentralPush::Result r = push(farm, &rec);
        QVERIFY2(r.complete(), qPrintable(r.stopText));
        QCOMPARE(rec.tls, tls);
        QCOMPARE(rec.notes.size(), 1);
        QVERIFY2(rec.notes.first().contains(says), qPrintable(rec.notes.first()));
    }

    // A password file named with "~/", as the window's placeholder shows it: the home folder.
    void passfileInTheHomeFolder()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof H"));
        farm.addSeries(QStringLiteral("6201-0001"), 1, 1, T0, 4);
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(farm.dir.path()));
        CentralConfig cfg = farm.config();
        cfg.passfile = QStringLiteral("~/central.pgpass");
        cfg.save(Settings());
        const CentralPush::Result r = push(farm);
        qputenv("HOME", home);
        QVERIFY2(r.complete(), qPrintable(r.stopText));
        QCOMPARE(ServerContents::of(m_server, db).weighings, 4);
    }

    // Over the network with verify-full and the server's own certificate: encrypted, and sent.
    void tlsVerified()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Osthof"));
        farm.addSeries(QStringLiteral("6001-0001"), 1, 1, T0, 30);
        CentralConfig cfg = farm.config();
        cfg.host = QStringLiteral("localhost");
        cfg.sslrootcert = m_server.pg.caFile();
        QCOMPARE(cfg.effectiveSslmode(), QStringLiteral("verify-full"));
        cfg.save(Settings());
        Recorder rec;
        const CentralPush::Result r = push(farm, &rec);
        QVERIFY2(r.complete(), qPrintable(r.stopText));
        QVERIFY(rec.tls);
        QCOMPARE(ServerContents::of(m_server, db).weighings, 30);
    }

    // A new file pushed under a site name that another file's series hold (a PC set up again,
    // a second PC given the same name): its series share their local ids with the server's, so
    // nothing is sent and nothing there changes; under a name of its own the file goes through.
    void anotherFileUnderTheSiteIsRefused()
    {
        const QString db = m_server.freshDatabase();
        const auto weighingsOf = [&](const char* site) {
            return m_server.pg.value(
                QStringLiteral(
                    "SELECT count(*) || '|' || coalesce(sum(w.value), 0) FROM floka.weighings w "
                    "JOIN floka.series s ON s.id = w.series_id JOIN floka.sites t ON t.id = s.site_id "
                    "WHERE t.name = '%1'")
                    .arg(QLatin1String(site)),
                db);
        };
        int first = 0;
        {
            Farm earlier(m_server, db, QStringLiteral("Hof K"));
            first = earlier.addSeries(QStringLiteral("7001-0001"), 1, 1, T0, 10);
            QVERIFY(push(earlier).complete());
        }
        const QString before = weighingsOf("Hof K");
        QVERIFY(before.startsWith(QLatin1String("10|")));
        Farm farm(m_server, db, QStringLiteral("Hof K"));
        const int clash = farm.addSeries(QStringLiteral("7001-0002"), 1, 1, T0.addDays(3), 12, 1700);
        QCOMPARE(clash, first);
        const CentralPush::Result r = push(farm);
        QVERIFY(!r.complete());
        QCOMPARE(r.stopKind, CentralError::Kind::Settings);
        QVERIFY2(r.stopText.contains(QLatin1String("Hof K")), qPrintable(r.stopText));
        QCOMPARE(r.sent, 0);
        QVERIFY(farm.markOf(clash).isEmpty());
        QCOMPARE(weighingsOf("Hof K"), before);

        Settings().setValue(Keys::CentralSite, QStringLiteral("Hof K2"));
        const CentralPush::Result own = push(farm);
        QVERIFY2(own.complete(), qPrintable(own.stopText));
        QCOMPARE(own.sent, 1);
        QCOMPARE(weighingsOf("Hof K"), before);
        QVERIFY(weighingsOf("Hof K2").startsWith(QLatin1String("12|")));
    }

    // A local file that cannot be written takes no part: nothing could be marked.
    void readOnlyLocalFile()
    {
        const QString db = m_server.freshDatabase();
        Farm farm(m_server, db, QStringLiteral("Hof R"));
        farm.addSeries(QStringLiteral("9101-0001"), 1, 1, T0, 5);
        QSqlQuery q(farm.dm->connection());
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 9")));
        q.finish();
        farm.dm.reset();
        farm.dm = std::make_unique<AppContext>(farm.dialogs);
        QVERIFY(farm.dm->isReadOnly());
        const CentralPush::Result r = push(farm);
        QCOMPARE(int(r.stopKind), int(CentralError::Kind::Local));
        QCOMPARE(ServerContents::of(m_server, db).series, 0);
    }
};

QTEST_GUILESS_MAIN(TestCentralPush)
#include "tst_push.moc"
