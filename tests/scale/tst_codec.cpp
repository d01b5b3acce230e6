// The telegram codec and the receiver: framing, answer handling and block parsing, fed from
// buffers so that every byte is under the test's control.
#include "core/db/datamodule.h"
#include "core/scale/scalelink.h"
#include "core/scale/telegram.h"
#include "fakedialogs.h"
#include "testenv.h"

#include <QBuffer>
#include <QtTest>

using namespace Telegram;

namespace {

QByteArray bytes(const char* hexText)
{
    return QByteArray::fromHex(QByteArray(hexText));
}

// An "i" answer: address and 128 data bytes made of the given words, the rest unused (FF).
QByteArray block(quint32 addr, const QByteArray& words)
{
    QByteArray p("i");
    putU24(p, addr);
    QByteArray d = words.left(128);
    d.append(QByteArray(128 - d.size(), char(0xFF)));
    return p + d;
}

} // namespace

// Puts the link into the state a connected scale would leave it in, without a scale.
class ScaleLinkTestAccess
{
public:
    static void setStatus(ScaleLink& link, ScaleLink::LinkStatus status) { link.m_linkStatus = status; }
    static void setSerialNumber(ScaleLink& link, const QString& sn) { link.m_serialNumber = sn; }
    static void setOffset(ScaleLink& link, const QString& offset) { link.m_offset = offset; }
};

class TstCodec : public QObject
{
    Q_OBJECT

    struct Env
    {
        TempDataDir dir;
        FakeDialogs dialogs;
        Tdm dm{dialogs};
        ScaleLink link{dm, dialogs};
        QBuffer out;
        Env()
        {
            out.open(QIODevice::WriteOnly);
            link.setDevice(&out);
            ScaleLinkTestAccess::setStatus(link, ScaleLink::LinkFull);
            ScaleLinkTestAccess::setSerialNumber(link, QStringLiteral("SN1"));
            ScaleLinkTestAccess::setOffset(link, QStringLiteral("0"));
        }
        void feed(const QByteArray& stream)
        {
            QBuffer in;
            in.setData(stream);
            in.open(QIODevice::ReadOnly);
            link.readFrom(in);
        }
        void answer(const QByteArray& payload) { feed(frame(payload)); }
        // Lists one series and starts its download.
        void startSeries(int id, quint32 ut, int tz, quint32 addr, int anzahl)
        {
            HeaderRecord h;
            h.id = quint16(id);
            h.ut = ut;
            h.tz = qint8(tz);
            h.addr = addr;
            h.anzahl = quint16(anzahl);
            h.stall = 10001;
            answer(QByteArray("G\x00", 2));
            answer(QByteArray("G\x01\x01", 3) + encodeHeader(h));
            answer(QByteArray("G\x02", 2));
            out.buffer().clear();
            out.seek(0);
            link.GetMessdaten(0);
        }
        QByteArray sent()
        {
            const QByteArray b = out.buffer();
            out.buffer().clear();
            out.seek(0);
            return b;
        }
    };

private Q_SLOTS:
    void frames_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("telegram");
        QTest::newRow("version") << QByteArray("V") << bytes("020156A7");
        QTest::newRow("serial number") << QByteArray("S\x00", 2) << bytes("02025300A9");
        QTest::newRow("offset") << QByteArray("o") << bytes("02016F8E");
        QTest::newRow("block at 0x000480") << bytes("69000480") << bytes("0204690004800D");
    }
    void frames()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, telegram);
        QCOMPARE(frame(payload), telegram);
        // What the scale frames, the receiver takes back.
        FrameParser p;
        QByteArray got;
        for (const char c : telegram)
            if (p.step(quint8(c))) got = p.payload();
        QCOMPARE(got, payload);
    }

    void receiver_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::newRow("clean") << bytes("020156A7") << QList<QByteArray>{"V"};
        QTest::newRow("stray bytes before") << bytes("55AA00FF020156A7") << QList<QByteArray>{"V"};
        QTest::newRow("checksum off by one, then a good one") << bytes("020156A8"
                                                                       "02016F8E")
                                                              << QList<QByteArray>{"o"};
        QTest::newRow("checksum off by one downwards") << bytes("020156A6") << QList<QByteArray>{};
        QTest::newRow("empty payload dropped") << bytes("0200FE"
                                                        "020156A7")
                                               << QList<QByteArray>{"V"};
        QTest::newRow("two in one read") << bytes("020156A7"
                                                  "02025300A9")
                                         << QList<QByteArray>{"V", QByteArray("S\x00", 2)};
        // An STX inside a payload is data, not a new start.
        QTest::newRow("STX as data") << frame(QByteArray("i\x02\x02\x02", 4))
                                     << QList<QByteArray>{QByteArray("i\x02\x02\x02", 4)};
    }
    void receiver()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QList<QByteArray>, payloads);
        FrameParser p;
        QList<QByteArray> got;
        for (const char c : stream)
            if (p.step(quint8(c))) got << p.payload();
        QCOMPARE(got, payloads);
        QCOMPARE(p.state(), FrameParser::Hunting);
    }

    void headerTime()
    {
        QCOMPARE(timeText(localTime(1700000000, 1)), QStringLiteral("2023-11-14 23:13:20"));
        QCOMPARE(timeText(localTime(1700000000, -5)), QStringLiteral("2023-11-14 17:13:20"));
        HeaderRecord h;
        h.id = 0x1234;
        h.ut = 1700000000;
        h.tz = -3;
        h.addr = 0xABCDEF;
        h.anzahl = 60000;
        h.stall = 120034;
        const QByteArray b = encodeHeader(h);
        QCOMPARE(b.size(), HeaderSize);
        QCOMPARE(b.toHex(), QByteArray("12346553f100fdabcdefea600001d4e2"));
        const HeaderRecord back = parseHeader(b, 0);
        QCOMPARE(back.tz, qint8(-3));
        QCOMPARE(back.stall, 120034u);
        QCOMPARE(back.anzahl, quint16(60000));
    }

    void versions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("older");
        QTest::newRow("reference") << "V1.8.0" << false;
        QTest::newRow("1.7.9") << "V1.7.9" << true;
        QTest::newRow("1.10.0") << "V1.10.0" << false;
        QTest::newRow("1.8.1") << "V1.8.1" << false;
        QTest::newRow("no digits") << "Vabc" << true;
        QTest::newRow("empty") << "" << true;
    }
    void versions()
    {
        QFETCH(QString, version);
        QFETCH(bool, older);
        QCOMPARE(versionOlder(version), older);
    }

    void maintenanceCommands()
    {
        // Each command is sent as framed, and clears what its answer sets: an answer to an
        // earlier request cannot pass for the new one.
        Env e;
        const QByteArray record = QByteArray("P\x00", 2) + QByteArray(25, char(0x11));
        e.answer(record);
        QVERIFY(e.link.paramsReceived());
        e.sent();
        e.link.requestParams();
        QCOMPARE(e.sent(), bytes("02025000AC"));
        QVERIFY(!e.link.paramsReceived());
        QVERIFY(e.link.params().isEmpty());
        e.answer(record);
        QVERIFY(e.link.paramsReceived());
        QCOMPARE(e.link.params(), record);

        e.answer(QByteArray("S\x01\x01", 3));
        QVERIFY(e.link.snAccepted());
        e.sent();
        e.link.writeSerialNumber(QStringLiteral("2315002"));
        QCOMPARE(e.sent(), frame(QByteArray("S\x01\x07", 3) + "2315002"));
        QVERIFY(!e.link.snAccepted());
        e.answer(QByteArray("S\x01\x01", 3));
        QVERIFY(e.link.snAccepted());

        e.sent();
        e.link.writeParams(bytes("0A1E010100000064"));
        QCOMPARE(e.sent(), frame(bytes("50010A1E010100000064")));
        e.link.readClock();
        QCOMPARE(e.sent(), frame(QByteArray("U")));
        e.link.initBluetooth();
        QCOMPARE(e.sent(), frame(QByteArray("B")));
    }

    void answersSetState()
    {
        Env e;
        e.answer(QByteArray("V1.8.2"));
        QCOMPARE(e.link.version(), QStringLiteral("V1.8.2"));
        e.answer(bytes("6F00000063")); // o, k = 99: the PC uses 100
        QCOMPARE(e.link.offset(), QStringLiteral("100"));
        ScaleLinkTestAccess::setStatus(e.link, ScaleLink::LinkListed | ScaleLink::LinkOpen);
        e.answer(QByteArray("S\x00\x07", 3) + "2315001");
        QCOMPARE(e.link.serialNumber(), QStringLiteral("2315001"));
        QCOMPARE(int(e.link.linkStatus()), 15);
        // Three characters or fewer: the scale has no serial number.
        e.answer(QByteArray("S\x00\x03", 3) + "ABC");
        QVERIFY(e.link.serialNumber().isEmpty());
    }

    void headerList()
    {
        Env e;
        // Series 5 of this scale (offset 100 -> 105) is stored already.
        ScaleLinkTestAccess::setOffset(e.link, QStringLiteral("100"));
        QVERIFY(e.dm.insert_testseries(105, 1, QDateTime(QDate(2024, 1, 1), QTime(8, 0)),
                                       QStringLiteral("SN1"), 1, 1, 1) > 0);
        // The same number of another scale does not count.
        QVERIFY(e.dm.insert_testseries(106, 1, QDateTime(QDate(2024, 1, 1), QTime(8, 0)),
                                       QStringLiteral("SN2"), 1, 1, 1) > 0);
        auto rec = [](quint16 id, quint16 anzahl) {
            HeaderRecord h;
            h.id = id;
            h.ut = 1700000000 + id;
            h.tz = 1;
            h.addr = 0x400 * id;
            h.anzahl = anzahl;
            h.stall = 120034;
            return encodeHeader(h);
        };
        e.answer(QByteArray("G\x00", 2));
        e.answer(QByteArray("G\x01\x04", 3) + rec(4, 0) + rec(5, 10) + rec(6, 12) + rec(7, 3));
        QVERIFY(!e.link.headerComplete());
        e.answer(QByteArray("G\x02", 2));
        QVERIFY(e.link.headerComplete());
        QCOMPARE(e.link.headers().size(), 2);
        QCOMPARE(e.link.headers().row(0).id, 106);
        QCOMPARE(e.link.headers().row(1).id, 107);
        QCOMPARE(e.link.newDataCount(), 3);
        QCOMPARE(e.link.headers()
                     .data(e.link.headers().index(0, HeaderListModel::ColAddr), Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("1800"));
        QCOMPARE(e.link.headers()
                     .data(e.link.headers().index(0, HeaderListModel::ColZeit), Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("2023-11-14 23:13:26"));
    }

    void newRequestForgetsTheOldList()
    {
        // A first request lists a new series; the answer to the next one loses its start
        // telegram on the line and lists only a stored series: nothing old may remain.
        Env e;
        QVERIFY(e.dm.insert_testseries(9, 1, QDateTime(QDate(2024, 1, 1), QTime(8, 0)), QStringLiteral("SN1"),
                                       1, 1, 1) > 0);
        HeaderRecord h;
        h.id = 8;
        h.ut = 1700000000;
        h.anzahl = 40;
        e.answer(QByteArray("G\x00", 2));
        e.answer(QByteArray("G\x01\x01", 3) + encodeHeader(h));
        e.answer(QByteArray("G\x02", 2));
        QCOMPARE(e.link.headers().size(), 1);
        QCOMPARE(e.link.newDataCount(), 40);

        e.link.requestHeaders(1);
        h.id = 9;
        e.answer(QByteArray("G\x01\x01", 3) + encodeHeader(h));
        e.answer(QByteArray("G\x02", 2));
        QVERIFY(e.link.headerComplete());
        QCOMPARE(e.link.headers().size(), 0);
        QCOMPARE(e.link.newDataCount(), 0);
    }

    void dayMarkerExample()
    {
        Env e;
        e.startSeries(1, 1706745600, 1, 0x400, 1);
        QCOMPARE(e.sent(), frame(bytes("69000400")));
        e.answer(block(0x400, bytes("F0000001"
                                    "F1014D2A"
                                    "000A07D0")));
        QVERIFY(e.link.seriesComplete());
        QCOMPARE(e.link.weighings().size(), 1);
        const WeighingRow& w = e.link.weighings().rows().at(0);
        QCOMPARE(w.zeit, 20);
        QCOMPARE(w.gewicht, 2000);
        QCOMPARE(w.ut, 1706745620);
        QCOMPARE(timeText(w.stamp), QStringLiteral("2024-02-01 01:00:20"));
        QCOMPARE(w.addr, 0x408u);
        QCOMPARE(e.link.weighings()
                     .data(e.link.weighings().index(0, WeighingListModel::ColData), Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("A07D0"));
        // Anzahl reached: no further block is asked for.
        QVERIFY(e.sent().isEmpty());
    }

    // Markers, letters and where a series ends; each row is a whole series of one or two blocks.
    void series_data()
    {
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QByteArray>("block1");
        QTest::addColumn<QByteArray>("block2"); // empty: the series must end in block 1
        QTest::addColumn<QString>("multitier");
        QTest::addColumn<QString>("letters");
        QTest::addColumn<bool>("secondRequested");

        const QByteArray start = bytes("F0000001"
                                       "F1014D2A");
        QTest::newRow("F2 persists across blocks") << 2
                                                   << start + bytes("F2030000"
                                                                    "000A07D0")
                                                   << bytes("000B0BB8") << "3,3"
                                                   << "x,x" << true;
        QTest::newRow("gender markers") << 4
                                        << start + bytes("FE010000"
                                                         "000A07D0"
                                                         "000B07D0"
                                                         "FE020000"
                                                         "000C07D0"
                                                         "FE000000"
                                                         "000D07D0")
                                        << QByteArray() << "1,1,1,1"
                                        << "f,f,m,x" << false;
        QTest::newRow("several birds always x") << 2
                                                << start + bytes("F2020000"
                                                                 "FE010000"
                                                                 "000A07D0"
                                                                 "F2010000"
                                                                 "000B07D0")
                                                << QByteArray() << "2,1"
                                                << "x,f" << false;
        QTest::newRow("multitier 0 counts as 1") << 1
                                                 << start + bytes("F2000000"
                                                                  "FE020000"
                                                                  "000A07D0")
                                                 << QByteArray() << "1"
                                                 << "m" << false;
        QTest::newRow("unused words skipped") << 2
                                              << start + bytes("FFFFFFFF"
                                                               "000A07D0"
                                                               "FFFFFFFF"
                                                               "000B07D0")
                                              << QByteArray() << "1,1"
                                              << "x,x" << false;
        // The end word at byte 40 ends the series although Anzahl says more.
        {
            QByteArray b = start;
            for (int i = 0; i < 8; ++i)
                b += bytes("01100101");
            b += bytes("00000000"
                       "00200200");
            QCOMPARE(b.indexOf(QByteArray(4, '\0')), 40);
            QTest::newRow("end word at 40") << 50 << b << QByteArray() << "1,1,1,1,1,1,1,1"
                                            << "x,x,x,x,x,x,x,x" << false;
        }
        // Anzahl reached in the middle of a block: the rest of the block is unused, no request.
        QTest::newRow("Anzahl reached mid-block") << 2
                                                  << start + bytes("000A07D0"
                                                                   "000B07D0")
                                                  << QByteArray() << "1,1"
                                                  << "x,x" << false;
        QTest::newRow("next series starts in the block") << 9
                                                         << start + bytes("000A07D0"
                                                                          "F0000002"
                                                                          "000B07D0")
                                                         << QByteArray() << "1"
                                                         << "x" << false;
        // A marker in the last word of a block applies to the next block's first weighing.
        {
            QByteArray b = start;
            for (int i = 0; i < 29; ++i)
                b += bytes("01100101");
            b += bytes("FE020000");
            QString mt, gl;
            for (int i = 0; i < 30; ++i) {
                mt += QStringLiteral("1,");
                gl += i < 29 ? QStringLiteral("x,") : QStringLiteral("m,");
            }
            mt.chop(1);
            gl.chop(1);
            QTest::newRow("marker in the last word") << 30 << b << bytes("00200200") << mt << gl << true;
        }
    }
    void series()
    {
        QFETCH(int, anzahl);
        QFETCH(QByteArray, block1);
        QFETCH(QByteArray, block2);
        QFETCH(QString, multitier);
        QFETCH(QString, letters);
        QFETCH(bool, secondRequested);
        Env e;
        e.startSeries(1, 1706745600, 1, 0x400, anzahl);
        e.sent();
        e.answer(block(0x400, block1));
        QCOMPARE(e.sent(), secondRequested ? frame(bytes("69000480")) : QByteArray());
        if (!block2.isEmpty()) {
            QVERIFY(!e.link.seriesComplete());
            e.answer(block(0x480, block2));
            QVERIFY(e.sent().isEmpty());
        }
        QVERIFY(e.link.seriesComplete());
        QStringList mt, gl;
        for (const WeighingRow& w : e.link.weighings().rows()) {
            mt << QString::number(w.multitier);
            gl << QString(w.geschlecht);
        }
        QCOMPARE(mt.join(QLatin1Char(',')), multitier);
        QCOMPARE(gl.join(QLatin1Char(',')), letters);
        // Numbers run on across blocks.
        for (int i = 0; i < e.link.weighings().size(); ++i)
            QCOMPARE(e.link.weighings().rows().at(i).nr, i + 1);
    }

    void badStartBlock_data()
    {
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<QString>("box");
        QTest::newRow("no start word") << bytes("F1014D2A"
                                                "000A07D0")
                                       << QStringLiteral("Fehler: Startblock nicht gefunden");
        QTest::newRow("another series") << bytes("F0000002"
                                                 "000A07D0")
                                        << QStringLiteral("Fehler: Messreihen-ID des Startblocks falsch");
    }
    void badStartBlock()
    {
        QFETCH(QByteArray, words);
        QFETCH(QString, box);
        Env e;
        e.startSeries(1, 1706745600, 1, 0x400, 1);
        e.sent();
        e.answer(block(0x400, words));
        QCOMPARE(e.dialogs.messages(), QStringList{box});
        QVERIFY(!e.link.seriesComplete());
        QCOMPARE(e.link.block().mode, 0);
        QCOMPARE(e.link.weighings().size(), 0);
        QVERIFY(e.sent().isEmpty());
    }

    void startBlockWithOffset()
    {
        Env e;
        ScaleLinkTestAccess::setOffset(e.link,
                                       QStringLiteral("100")); // listed as 101, the start block carries 1
        e.startSeries(1, 1706745600, 1, 0x400, 1);
        QCOMPARE(e.link.headers().row(0).id, 101);
        e.answer(block(0x400, bytes("F0000001"
                                    "F1014D2A"
                                    "000A07D0")));
        QVERIFY(e.link.seriesComplete());
        QVERIFY(e.dialogs.messages().isEmpty());
    }

    void answerCountdown()
    {
        Env e;
        e.link.send_command(QByteArray("V"));
        QCOMPARE(e.sent(), bytes("020156A7"));
        QCOMPARE(e.link.answerCountdown(), 50);
        for (int i = 0; i < 48; ++i)
            e.link.Timer1Timer();
        QCOMPARE(int(e.link.linkStatus()), 15);
        e.link.Timer1Timer(); // 4.9 s overdue
        QCOMPARE(int(e.link.linkStatus()), 0);
        e.link.stopTimer();
    }

    void anyByteStopsTheAnswerCountdown()
    {
        Env e;
        e.link.send_command(QByteArray("V"));
        e.feed(bytes("55"));
        QCOMPARE(e.link.answerCountdown(), 0);
        for (int i = 0; i < 60; ++i)
            e.link.Timer1Timer();
        QCOMPARE(int(e.link.linkStatus()), 15);
        e.link.stopTimer();
    }

    void closedLinkReadsNothing()
    {
        Env e;
        ScaleLinkTestAccess::setStatus(e.link, ScaleLink::LinkListed); // listed but not open
        e.answer(QByteArray("V1.9.0"));
        QVERIFY(e.link.version().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstCodec)
#include "tst_codec.moc"
