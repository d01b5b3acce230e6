// The telegram codec, the decoder, the header list, the block parsing and the maintenance
// commands, fed from buffers so that every byte is under the test's control.
#include "core/db/appcontext.h"
#include "core/db/readoutledger.h"
#include "core/scale/headerlist.h"
#include "core/scale/scalelink.h"
#include "core/scale/scalemaintenance.h"
#include "core/scale/seriesdownload.h"
#include "core/scale/telegram.h"
#include "fakedialogs.h"
#include "testenv.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

using namespace Telegram;

namespace {

// Turns a hex literal into raw bytes, so each test vector reads as it appears on the line;
// adjacent string literals are joined before the conversion.
QByteArray bytes(const char* hexText)
{
    return QByteArray::fromHex(QByteArray(hexText));
}

// An "i" answer: address and 128 data bytes made of the given words, the rest unused (FF).
QByteArray block(quint32 addr, const QByteArray& words)
{
    QByteArray p("i");
    // The address goes out as three bytes in the same order as the 'i' request row in frames,
    // where 0x000480 is written 00 04 80.
    putU24(p, addr);
    // Words past 128 bytes are cut and a shorter list is padded with 0xFF, so the result is always
    // the letter, the 3-byte address and exactly 128 data bytes, 132 in all; callers use mid(4) to
    // hand SeriesDownload only the data.
    QByteArray d = words.left(128);
    d.append(QByteArray(128 - d.size(), char(0xFF)));
    return p + d;
}

// Builds one header for the list with a fixed stall value and a start address of 0x400 per id.
HeaderRecord record(quint16 id, quint16 anzahl, quint32 ut = 0)
{
    HeaderRecord h;
    h.id = id;
    // A ut of 0 means the default 1700000000 plus the id, so id 5 gets 1700000005, the start
    // headerList stores for series 105 so that the two match.
    h.ut = ut ? ut : 1700000000 + id;
    h.tz = 1;
    // Id 6 lands at 0x1800, the address the header model shows as "1800".
    h.addr = 0x400 * id;
    h.anzahl = anzahl;
    h.stall = 120034;
    return h;
}

ScaleAnswer decoded(const QByteArray& payload)
{
    // A payload that fails to decode yields a default ScaleAnswer instead of no value, so
    // listDamage can still pass a truncated records answer to the list.
    const auto a = ScaleAnswer::decode(payload);
    return a ? *a : ScaleAnswer();
}

ScaleAnswer records(const QList<HeaderRecord>& recs)
{
    // The records answer is the letter G, a 0x01 byte, a count byte, then one 16-byte encoded
    // header per record.
    QByteArray p("G\x01", 2);
    p.append(char(recs.size()));
    for (const HeaderRecord& h : recs)
        p.append(encodeHeader(h));
    return decoded(p);
}

// A series listed with these values, as the header list gives it to a download.
HeaderRow listed(qint64 id, qint64 ut, int tz, quint32 addr, int anzahl)
{
    HeaderRow r;
    r.id = id;
    r.ut = ut;
    r.tz = tz;
    r.addr = addr;
    r.anzahl = anzahl;
    return r;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows that the slot of the
// same name reads with QFETCH.
class TstCodec : public QObject
{
    Q_OBJECT

    // A link on a buffer instead of a port: what it sends lands in `out`, answers are fed in.
    struct Env
    {
        // Members are built in declaration order: dm needs dialogs and link needs dm's event log,
        // so moving a line above the one it depends on would hand over an unbuilt object.
        TempDataDir dir;
        FakeDialogs dialogs;
        AppContext dm{dialogs};
        ScaleLink link{dm.eventLog()};
        QBuffer out;
        QList<ScaleAnswer> answers;
        Env()
        {
            // The buffer is opened before the link gets it, so every telegram the link writes
            // lands in out.
            out.open(QIODevice::WriteOnly);
            link.setDevice(&out);
            // Every answer the link decodes and emits is collected here, which lets a test count
            // what got through and what was held back.
            QObject::connect(&link, &ScaleLink::answered, [this](const ScaleAnswer& a) { answers << a; });
        }
        void feed(const QByteArray& stream)
        {
            // Each feed uses a fresh read-only buffer holding the whole stream, which the link
            // reads in one call.
            QBuffer in;
            in.setData(stream);
            in.open(QIODevice::ReadOnly);
            link.readFrom(in);
        }
        // Wraps the payload with frame() so that the link sees a telegram with a good checksum.
        void answer(const QByteArray& payload) { feed(frame(payload)); }
        QByteArray sent()
        {
            const QByteArray b = out.buffer();
            // Clearing the bytes and rewinding means the next command is written from offset 0, so
            // each call returns only what went out since the one before.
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
        // In every expected telegram the second byte is the payload length and all bytes from the
        // 0x02 start through the checksum add up to 0 modulo 256: 02+01+56+A7 = 0x100, and
        // 02+04+69+00+04+80+0D = 0x100.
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
        // A8 is one above the A7 that makes the sum zero, so that telegram is dropped and the
        // following good one is still found.
        QTest::newRow("checksum off by one, then a good one") << bytes("020156A8"
                                                                       "02016F8E")
                                                              << QList<QByteArray>{"o"};
        QTest::newRow("checksum off by one downwards") << bytes("020156A6") << QList<QByteArray>{};
        // 02 00 FE sums to 0x100 but carries a payload of length 0, which is not handed on.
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
        // Whatever the stream, the parser must end up hunting for a start byte again, with no
        // half-read telegram left over.
        QCOMPARE(p.state(), FrameParser::Hunting);
    }

    // A start byte in the line noise: the receiver finds the real telegram after it, at once when
    // the false one fails its checksum, after a quiet line when its length byte swallowed more
    // bytes than came.
    void resynchronises_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("quietAfter");
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::addColumn<int>("dropped");
        // The first 02 is taken as start, the second as length 2, then 01 56 as payload and A7 as
        // checksum; the sum fails, one telegram counts as dropped, and the rescan from the byte
        // after the false start finds 020156A7.
        QTest::newRow("lone start byte") << bytes("02020156A7") << false << QList<QByteArray>{"V"} << 1;
        QTest::newRow("start and length byte in stray bytes, line quiet")
            << bytes("5502AA020156A702016F8E") << true << QList<QByteArray>{"V", "o"} << 1;
        // Length 0xC8 asks for 200 bytes but only four follow, so the real telegram comes back
        // only through resync once the line is quiet; the row after shows that, while the line is
        // still busy, nothing is returned and nothing counts as dropped.
        QTest::newRow("length byte swallows the telegram, line quiet")
            << bytes("02C8020156A7") << true << QList<QByteArray>{"V"} << 1;
        QTest::newRow("length byte swallows the telegram, line still busy")
            << bytes("02C8020156A7") << false << QList<QByteArray>{} << 0;
        // With length 3 the false telegram takes 02 01 56 as payload and A7 as checksum;
        // 02+03+02+01+56+A7 = 0x105 is not zero, so it is dropped and both real telegrams after it
        // are found.
        QTest::newRow("false length shorter than the telegram")
            << bytes("0203020156A7") + frame(QByteArray("i\x00\x04\x00", 4)) << false
            << QList<QByteArray>{"V", QByteArray("i\x00\x04\x00", 4)} << 1;
        // A telegram with a bad checksum is dropped and stays dropped; resync does not hand it
        // back.
        QTest::newRow("damaged telegram is not made good")
            << bytes("020156A8") << true << QList<QByteArray>{} << 1;
        QTest::newRow("STX as data") << frame(QByteArray("i\x02\x02\x02", 4)) << false
                                     << QList<QByteArray>{QByteArray("i\x02\x02\x02", 4)} << 0;
    }
    void resynchronises()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, quietAfter);
        QFETCH(QList<QByteArray>, payloads);
        QFETCH(int, dropped);
        FrameReceiver r;
        QList<QByteArray> got;
        for (const char c : stream)
            got << r.step(quint8(c));
        // resync stands for the line going quiet, so it is called only once the whole stream has
        // been fed.
        if (quietAfter) got << r.resync();
        QCOMPARE(got, payloads);
        QCOMPARE(r.dropped(), dropped);
    }

    void headerTime()
    {
        // 1700000000 is 22:13:20 UTC on 2023-11-14; tz adds whole hours, so +1 gives 23:13:20 and
        // -5 gives 17:13:20.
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
        // Big-endian fields in this order: id 1234, ut 6553F100 (1700000000), tz FD (-3), addr
        // ABCDEF, anzahl EA60 (60000), stall 0001D4E2 (120034), making 2+4+1+3+2+4 = 16 bytes.
        QCOMPARE(b.toHex(), QByteArray("12346553f100fdabcdefea600001d4e2"));
        const HeaderRecord back = parseHeader(b, 0);
        // The values checked on the way back are the ones a wrong width or sign would spoil: a
        // negative tz, a stall above 16 bits and an anzahl above 32767.
        QCOMPARE(back.tz, qint8(-3));
        QCOMPARE(back.stall, 120034u);
        QCOMPARE(back.anzahl, quint16(60000));
    }

    void versions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("older");
        // The reference version counts as not older than itself.
        QTest::newRow("reference") << "V1.8.0" << false;
        QTest::newRow("1.7.9") << "V1.7.9" << true;
        // Parts are compared as numbers: 10 is above 8, although "1.10" sorts before "1.8" as
        // text.
        QTest::newRow("1.10.0") << "V1.10.0" << false;
        QTest::newRow("1.8.1") << "V1.8.1" << false;
        // A version without digits, or no version at all, counts as older.
        QTest::newRow("no digits") << "Vabc" << true;
        QTest::newRow("empty") << "" << true;
    }
    void versions()
    {
        QFETCH(QString, version);
        QFETCH(bool, older);
        QCOMPARE(versionOlder(version), older);
    }

    void decoder_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number"); // offset, or the clock's seconds
        using K = ScaleAnswer::Kind;
        // The version text is kept whole, leading V included.
        QTest::newRow("version") << QByteArray("V1.8.2") << true << int(K::Version) << "V1.8.2" << qint64(0);
        // k = 99: the PC numbers from 100 on.
        QTest::newRow("offset") << bytes("6F00000063") << true << int(K::Offset) << "" << qint64(100);
        // 0xFFFFFFFF plus one is 4294967296, so the offset needs a 64-bit value to come out
        // without wrapping.
        QTest::newRow("largest offset")
            << bytes("6FFFFFFFFF") << true << int(K::Offset) << "" << qint64(4294967296LL);
        // The serial answer is S, a 0 byte, a length byte of 7, then the seven characters.
        QTest::newRow("serial number")
            << QByteArray("S\x00\x07", 3) + "2315001" << true << int(K::Serial) << "2315001" << qint64(0);
        // Three characters or fewer: the scale has no serial number.
        QTest::newRow("no serial number")
            << QByteArray("S\x00\x03", 3) + "ABC" << true << int(K::Serial) << "" << qint64(0);
        // The clock answer is U, a tz byte FE (-2), then 6553F100, which is 1700000000 seconds.
        QTest::newRow("clock") << bytes("55FE6553F100") << true << int(K::Clock) << "" << qint64(1700000000);
        // A module answer with a NUL byte reads as text.
        QTest::newRow("module answer")
            << QByteArray("A\x00\x01", 3) << true << int(K::ModuleAnswer) << "A 0x00 0x01 " << qint64(0);
        // Each byte is followed by a space; printable bytes appear as characters, others as 0x and
        // two hex digits.
        QTest::newRow("module OK") << QByteArray("AOK") << true << int(K::ModuleAnswer) << "A O K "
                                   << qint64(0);
        // Unknown letters, and answers too short for their letter, decode to no value; a block
        // answer needs its 128 data bytes after the address.
        QTest::newRow("unknown letter") << QByteArray("Zxy") << false << 0 << "" << qint64(0);
        QTest::newRow("clock too short") << bytes("5501") << false << 0 << "" << qint64(0);
        QTest::newRow("block too short") << bytes("69000400") << false << 0 << "" << qint64(0);
    }
    void decoder()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, known);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(qint64, number);
        const auto a = ScaleAnswer::decode(payload);
        QCOMPARE(a.has_value(), known);
        if (!known) return;
        QCOMPARE(int(a->kind), kind);
        QCOMPARE(a->text, text);
        // The number column is compared only for the two kinds that carry one.
        if (a->kind == ScaleAnswer::Kind::Offset) QCOMPARE(a->offset, number);
        if (a->kind == ScaleAnswer::Kind::Clock) {
            QCOMPARE(a->seconds, number);
            // The clock row is the only clock answer in the table, so its tz of -2 is checked here
            // directly.
            QCOMPARE(a->tz, -2);
        }
    }

    void linkSetsWhatItKnows()
    {
        Env e;
        // One serial answer sets the serial number and both flags, since it is the first thing
        // heard from the scale.
        e.answer(QByteArray("S\x00\x07", 3) + "2315001");
        QCOMPARE(e.link.serialNumber(), QStringLiteral("2315001"));
        QVERIFY(e.link.serialAnswered());
        QVERIFY(e.link.scaleHeard());
        // An unknown letter is no answer, and nothing garbled is passed on.
        e.answer(QByteArray("Zzz"));
        e.feed(bytes("020156A8")); // a bad checksum
        // Only the serial answer came through: Zzz was not decoded and the damaged telegram was
        // counted as dropped instead of emitted.
        QCOMPARE(e.answers.size(), 1);
        QCOMPARE(e.link.droppedTelegrams(), 1);
    }

    void headerList()
    {
        Env e;
        // Series 5 of this scale (offset 100 -> 105) is stored already.
        const qint64 t5 = 1700000005;
        // Series 105 of SN1 is stored with start t5, the default start of record(5) once the
        // offset of 100 is added.
        QVERIFY(e.dm.insert_testseries(105, 1, QDateTime(QDate(2024, 1, 1), QTime(8, 0)),
                                       QStringLiteral("SN1"), t5, 1, 1) > 0);
        // The same number of another scale does not count.
        QVERIFY(e.dm.insert_testseries(106, 1, QDateTime(QDate(2024, 1, 1), QTime(8, 0)),
                                       QStringLiteral("SN2"), 1, 1, 1) > 0);
        ReadoutLedger ledger(e.dm);
        // The lookup is restricted to SN1, so the 106 stored under SN2 does not count as stored.
        const auto stored = HeaderListReceiver::storedIn(ledger, QStringLiteral("SN1"));
        HeaderListReceiver l;
        l.request(0);
        // A start is taken only because a request came before it.
        QCOMPARE(l.start(), HeaderListReceiver::Effect::Taken);
        // With offset 100 the ids become 104 to 107: 104 has an Anzahl of 0 and 105 is stored
        // already, leaving 106 and 107 as rows.
        l.records(records({record(4, 0), record(5, 10), record(6, 12), record(7, 3)}), 100, stored);
        QVERIFY(!l.complete());
        // The end carries the same dropped-telegram count as the request (0), so nothing was lost
        // in between and the list becomes complete.
        QCOMPARE(l.end(0), HeaderListReceiver::Effect::Taken);
        QVERIFY(l.complete());
        QCOMPARE(l.rows().size(), 2);
        QCOMPARE(l.rows().at(0).id, 106);
        QCOMPARE(l.rows().at(1).id, 107);
        QCOMPARE(l.newDataCount(), 3);
        // Series 106 starts at 1700000006 with tz 1, six seconds after 22:13:20 UTC plus one hour.
        QCOMPARE(timeText(l.rows().at(0).zeit), QStringLiteral("2023-11-14 23:13:26"));
        HeaderListModel m;
        for (const HeaderRow& r : l.rows())
            m.append(r);
        // 0x400 times 6 is 0x1800, shown in hex without a prefix.
        QCOMPARE(m.data(m.index(0, HeaderListModel::ColAddr), Qt::DisplayRole).toString(),
                 QStringLiteral("1800"));
    }

    // What the list does with each telegram in each phase: only the list asked for changes it.
    void listPhases_data()
    {
        QTest::addColumn<QStringList>(
            "telegrams"); // R: request, S: start, 1/2: records of series 1/2, E: end
        QTest::addColumn<int>("phase");
        QTest::addColumn<QList<qint64>>("rows");
        using P = HeaderListReceiver::Phase;
        QTest::newRow("whole list") << QStringList{"R", "S", "1", "2", "E"} << int(P::Complete)
                                    << QList<qint64>{1, 2};
        // Once complete, the list is a value: its whole self again, or a lone start, changes nothing.
        QTest::newRow("list again afterwards")
            << QStringList{"R", "S", "1", "E", "S", "2", "E"} << int(P::Complete) << QList<qint64>{1};
        QTest::newRow("lone start afterwards")
            << QStringList{"R", "S", "1", "2", "E", "S"} << int(P::Complete) << QList<qint64>{1, 2};
        // Before the request nothing counts; a start lost on the line leaves no list.
        QTest::newRow("telegrams before the request")
            << QStringList{"S", "1", "E", "R"} << int(P::Requested) << QList<qint64>{};
        QTest::newRow("start lost") << QStringList{"R", "1", "E"} << int(P::Requested) << QList<qint64>{};
        // A second start inside one list: its end or part went missing.
        QTest::newRow("start twice") << QStringList{"R", "S", "1", "S", "2", "E"} << int(P::Incomplete)
                                     << QList<qint64>{};
        // A new request forgets the old list.
        QTest::newRow("new request") << QStringList{"R", "S", "1", "E", "R", "S", "2", "E"}
                                     << int(P::Complete) << QList<qint64>{2};
        // The same record twice is listed once.
        QTest::newRow("record repeated")
            << QStringList{"R", "S", "1", "1", "E"} << int(P::Complete) << QList<qint64>{1};
    }
    void listPhases()
    {
        QFETCH(QStringList, telegrams);
        QFETCH(int, phase);
        QFETCH(QList<qint64>, rows);
        HeaderListReceiver l;
        for (const QString& t : telegrams) {
            // Each letter stands for one telegram; records go in with offset 0 and an empty stored
            // lookup, so ids stay 1 and 2, and an Anzahl of 5 keeps any record from being skipped
            // as empty.
            if (t == QLatin1String("R")) l.request(0);
            if (t == QLatin1String("S")) l.start();
            if (t == QLatin1String("E")) l.end(0);
            if (t == QLatin1String("1") || t == QLatin1String("2"))
                l.records(records({record(quint16(t.toInt()), 5)}), 0, {});
        }
        QCOMPARE(int(l.phase()), phase);
        QList<qint64> ids;
        for (const HeaderRow& r : l.rows())
            ids << r.id;
        QCOMPARE(ids, rows);
    }

    void listDamage_data()
    {
        QTest::addColumn<bool>("cutShort");     // a records telegram with fewer bytes than announced
        QTest::addColumn<int>("droppedDuring"); // telegrams the frame parser dropped meanwhile
        QTest::newRow("records cut short") << true << 0;
        QTest::newRow("a telegram dropped") << false << 1;
    }
    void listDamage()
    {
        QFETCH(bool, cutShort);
        QFETCH(int, droppedDuring);
        HeaderListReceiver l;
        // The request takes the dropped-telegram count as it stands (3); an end with any other
        // count means a telegram went missing in between.
        l.request(3);
        l.start();
        ScaleAnswer a = records({record(1, 5), record(2, 5)});
        // Cutting 4 bytes leaves 28 of the 32 header bytes announced by a count of 2.
        if (cutShort) a = decoded(a.payload.left(a.payload.size() - 4));
        l.records(a, 0, {});
        // Either kind of damage leaves the list incomplete, with no rows and a damage text to
        // report.
        QCOMPARE(l.end(3 + droppedDuring), HeaderListReceiver::Effect::Damaged);
        QCOMPARE(l.phase(), HeaderListReceiver::Phase::Incomplete);
        QVERIFY(l.rows().isEmpty());
        QVERIFY(!l.damage().isEmpty());
    }

    void otherStartIsKeptApart()
    {
        // A number the database holds with another start, or listed twice with two starts, is
        // not listed to be stored: it is reported.
        const auto stored = [](qint64 id, qint64 ut) {
            // Only id 2 is known to the lookup: with its default start 1700000002 it is Same, with
            // any other start OtherStart.
            if (id != 2) return HeaderListReceiver::Stored::No;
            return ut == 1700000002 ? HeaderListReceiver::Stored::Same
                                    : HeaderListReceiver::Stored::OtherStart;
        };
        HeaderListReceiver l;
        l.request(0);
        l.start();
        // Record 2 carries a start the lookup does not hold, and record 3 comes twice with two
        // different starts.
        l.records(records({record(1, 5), record(2, 5, 1600000000), record(3, 5), record(3, 5, 1600000000)}),
                  0, stored);
        l.end(0);
        QVERIFY(l.complete());
        QCOMPARE(l.rows().size(), 2);
        // Both numbers are reported and kept out of the list, which holds two rows.
        QCOMPARE(l.otherStarts(), (QList<qint64>{2, 3}));
    }

    void dayMarkerExample()
    {
        // Series 1 is listed with start 1706745600 (2024-02-01 00:00:00 UTC), tz 1, address 0x400
        // and an Anzahl of 1.
        SeriesDownload d(listed(1, 1706745600, 1, 0x400, 1), 0);
        QCOMPARE(d.nextAddress(), 0x400u);
        // The first word is the start word for series 1; the one weighing is the third word,
        // 000A07D0.
        QCOMPARE(d.take(0x400, block(0x400, bytes("F0000001"
                                                  "F1014D2A"
                                                  "000A07D0"))
                                   .mid(4)),
                 SeriesDownload::Taken::Complete);
        QCOMPARE(d.rows().size(), 1);
        const WeighingRow& w = d.rows().at(0);
        // Traced through: weight 0x07D0 is 2000, ut 1706745620 is 20 seconds past the listed
        // start, and tz 1 adds one hour to the shown time.
        QCOMPARE(w.zeit, 20);
        QCOMPARE(w.gewicht, 2000);
        QCOMPARE(w.ut, 1706745620);
        QCOMPARE(timeText(w.stamp), QStringLiteral("2024-02-01 01:00:20"));
        // The weighing is the third word, at byte 8 of the block at 0x400, so its address is
        // 0x408.
        QCOMPARE(w.addr, 0x408u);
        WeighingListModel m;
        m.append(d.rows());
        // The data column shows the weighing word in hex without leading zeros.
        QCOMPARE(m.data(m.index(0, WeighingListModel::ColData), Qt::DisplayRole).toString(),
                 QStringLiteral("A07D0"));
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
        // Read with exactly the listed count: only then may it be stored.
        QTest::addColumn<bool>("whole");

        // Every row opens its first block with these two words, so the weighings begin at byte 8.
        const QByteArray start = bytes("F0000001"
                                       "F1014D2A");
        // Anzahl 2 with one weighing in the first block makes the download ask for the next block;
        // the F2 value 3 set in block one still applies to the weighing in block two.
        QTest::newRow("F2 persists across blocks") << 2
                                                   << start + bytes("F2030000"
                                                                    "000A07D0")
                                                   << bytes("000B0BB8") << "3,3"
                                                   << "x,x" << true << true;
        // FE01 gives f, FE02 gives m and FE00 gives x, each until the next FE marker; the fourth
        // weighing reaches the Anzahl of 4.
        QTest::newRow("gender markers") << 4
                                        << start + bytes("FE010000"
                                                         "000A07D0"
                                                         "000B07D0"
                                                         "FE020000"
                                                         "000C07D0"
                                                         "FE000000"
                                                         "000D07D0")
                                        << QByteArray() << "1,1,1,1"
                                        << "f,f,m,x" << false << true;
        // While F2 sets 2 the letter stays x although FE01 came before; after F2 01 the same FE01
        // shows as f.
        QTest::newRow("several birds always x") << 2
                                                << start + bytes("F2020000"
                                                                 "FE010000"
                                                                 "000A07D0"
                                                                 "F2010000"
                                                                 "000B07D0")
                                                << QByteArray() << "2,1"
                                                << "x,f" << false << true;
        // An F2 value of 0 gives a multitier of 1, and the FE02 before the weighing still gives m.
        QTest::newRow("multitier 0 counts as 1") << 1
                                                 << start + bytes("F2000000"
                                                                  "FE020000"
                                                                  "000A07D0")
                                                 << QByteArray() << "1"
                                                 << "m" << false << true;
        // All-FF words are neither weighings nor an end word; they are stepped over.
        QTest::newRow("unused words skipped") << 2
                                              << start + bytes("FFFFFFFF"
                                                               "000A07D0"
                                                               "FFFFFFFF"
                                                               "000B07D0")
                                              << QByteArray() << "1,1"
                                              << "x,x" << false << true;
        // The end word at byte 40 ends the series although Anzahl says more: read no further,
        // and not whole.
        {
            // The 8-byte start plus 8 weighings of 4 bytes make 40 bytes, so the zero word lands
            // at byte 40; the indexOf check makes sure no earlier zero word exists.
            QByteArray b = start;
            for (int i = 0; i < 8; ++i)
                b += bytes("01100101");
            b += bytes("00000000"
                       "00200200");
            QCOMPARE(b.indexOf(QByteArray(4, '\0')), 40);
            QTest::newRow("end word at 40") << 50 << b << QByteArray() << "1,1,1,1,1,1,1,1"
                                            << "x,x,x,x,x,x,x,x" << false << false;
        }
        // Anzahl reached in the middle of a block: the rest of the block is unused, no request.
        QTest::newRow("Anzahl reached mid-block") << 2
                                                  << start + bytes("000A07D0"
                                                                   "000B07D0")
                                                  << QByteArray() << "1,1"
                                                  << "x,x" << false << true;
        // A start word of series 2 ends series 1 after one of nine weighings, so the series is
        // short.
        QTest::newRow("next series starts in the block") << 9
                                                         << start + bytes("000A07D0"
                                                                          "F0000002"
                                                                          "000B07D0")
                                                         << QByteArray() << "1"
                                                         << "x" << false << false;
        // Weighings beyond the listed count before the end: the header and the memory disagree.
        QTest::newRow("more than listed") << 1
                                          << start + bytes("000A07D0"
                                                           "000B07D0")
                                          << QByteArray() << "1,1"
                                          << "x,x" << false << false;
        // A marker in the last word of a block applies to the next block's first weighing.
        {
            // 8 + 29 * 4 = 124, so the FE02 marker fills bytes 124 to 127, the last word of the
            // 128-byte block; the 30th weighing is the first word of the block at 0x480 and is
            // shown as m.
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
            QTest::newRow("marker in the last word")
                << 30 << b << bytes("00200200") << mt << gl << true << true;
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
        QFETCH(bool, whole);
        // The verdict the last block must get: Complete for a series read with exactly its count,
        // Mismatch otherwise.
        const SeriesDownload::Taken end =
            whole ? SeriesDownload::Taken::Complete : SeriesDownload::Taken::Mismatch;
        // Every row downloads series 1 at 0x400 with offset 0; only the Anzahl changes.
        SeriesDownload d(listed(1, 1706745600, 1, 0x400, anzahl), 0);
        const SeriesDownload::Taken first = d.take(0x400, block(0x400, block1).mid(4));
        QCOMPARE(first, secondRequested ? SeriesDownload::Taken::NextBlock : end);
        // The next block follows 128 bytes on: 0x400 + 0x80 = 0x480.
        if (secondRequested) QCOMPARE(d.nextAddress(), 0x480u);
        if (!block2.isEmpty()) {
            // While the second block is outstanding the download stays in Reading.
            QCOMPARE(d.phase(), SeriesDownload::Phase::Reading);
            QCOMPARE(d.take(0x480, block(0x480, block2).mid(4)), end);
        }
        // A series that is not whole ends in Short, never Complete.
        QCOMPARE(d.phase(), whole ? SeriesDownload::Phase::Complete : SeriesDownload::Phase::Short);
        QCOMPARE(d.whole(), whole);
        QStringList mt, gl;
        for (const WeighingRow& w : d.rows()) {
            mt << QString::number(w.multitier);
            gl << QString(w.geschlecht);
        }
        QCOMPARE(mt.join(QLatin1Char(',')), multitier);
        QCOMPARE(gl.join(QLatin1Char(',')), letters);
        // Numbers run on across blocks.
        for (int i = 0; i < d.rows().size(); ++i)
            QCOMPARE(d.rows().at(i).nr, i + 1);
    }

    void badStartBlock_data()
    {
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<int>("taken");
        // The first word is not a start word at all.
        QTest::newRow("no start word") << bytes("F1014D2A"
                                                "000A07D0")
                                       << int(SeriesDownload::Taken::NoStart);
        // The start word names series 2 while series 1 was listed.
        QTest::newRow("another series") << bytes("F0000002"
                                                 "000A07D0")
                                        << int(SeriesDownload::Taken::WrongStart);
    }
    void badStartBlock()
    {
        QFETCH(QByteArray, words);
        QFETCH(int, taken);
        SeriesDownload d(listed(1, 1706745600, 1, 0x400, 1), 0);
        QCOMPARE(int(d.take(0x400, block(0x400, words).mid(4))), taken);
        // A bad start keeps no rows from the block.
        QCOMPARE(d.phase(), SeriesDownload::Phase::BadStart);
        QVERIFY(d.rows().isEmpty());
        // Nothing more is taken for it.
        QCOMPARE(d.take(0x400, block(0x400, bytes("F0000001"
                                                  "000A07D0"))
                                   .mid(4)),
                 SeriesDownload::Taken::WrongBlock);
    }

    void startBlockWithOffset()
    {
        // Listed as 101 with offset 100: the start block carries the scale's own 1.
        SeriesDownload d(listed(101, 1706745600, 1, 0x400, 1), 100);
        QCOMPARE(d.scaleNumber(), quint16(1));
        QCOMPARE(d.take(0x400, block(0x400, bytes("F0000001"
                                                  "F1014D2A"
                                                  "000A07D0"))
                                   .mid(4)),
                 SeriesDownload::Taken::Complete);
    }

    void wrongBlockIsIgnored()
    {
        // A repeated or late block answer is not taken for the block asked for.
        SeriesDownload d(listed(1, 1706745600, 1, 0x400, 40), 0);
        const QByteArray first = block(0x400, bytes("F0000001"
                                                    "F1014D2A"
                                                    "000A07D0"))
                                     .mid(4);
        QCOMPARE(d.take(0x400, first), SeriesDownload::Taken::NextBlock);
        // The same answer for 0x400 again is refused, so the one weighing and the one block are
        // not counted twice.
        QCOMPARE(d.take(0x400, first), SeriesDownload::Taken::WrongBlock);
        QCOMPARE(d.rows().size(), 1);
        QCOMPARE(d.blocks(), 1);
    }

    void maintenanceCommands()
    {
        // Each command goes out framed; an answer that comes when nothing was asked changes
        // nothing, and the one asked for ends the operation once.
        Env e;
        // Maintenance sends its commands through the link and reads the link's answers.
        ScaleMaintenance mt(e.dm.translator(), e.dm.dialogs(), e.link);
        QSignalSpy params(&mt, &ScaleMaintenance::paramsRead);
        QSignalSpy ended(&mt, &ScaleMaintenance::ended);
        // A params answer: P, a 0 byte, then 25 bytes of 0x11.
        const QByteArray record = QByteArray("P\x00", 2) + QByteArray(25, char(0x11));
        // No operation is running yet, so this answer gives no paramsRead signal.
        e.answer(record);
        QCOMPARE(params.size(), 0);
        mt.readParams();
        // 02+02+50+00+AC = 0x100, the same checksum rule as every other telegram.
        QCOMPARE(e.sent(), bytes("02025000AC"));
        e.answer(record);
        // The second copy comes after the operation ended, so paramsRead and ended each fire once.
        e.answer(record);
        QCOMPARE(params.size(), 1);
        // calXMax is read from two 0x11 bytes, giving 0x1111.
        QCOMPARE(params.at(0).at(0).value<ScaleParams>().calXMax, quint16(0x1111));
        QCOMPARE(ended.size(), 1);

        QSignalSpy written(&mt, &ScaleMaintenance::serialWritten);
        mt.writeSerial(QStringLiteral("2315002"));
        // The write form: S, a 1 byte, a length byte of 7, then the new number.
        QCOMPARE(e.sent(), frame(QByteArray("S\x01\x07", 3) + "2315002"));
        // S 01 01 ends the write with success: serialWritten(true) and a message to restart the
        // scale.
        e.answer(QByteArray("S\x01\x01", 3));
        QCOMPARE(written.size(), 1);
        QCOMPARE(written.at(0).at(0).toBool(), true);
        QCOMPARE(e.dialogs.messages().last(),
                 QStringLiteral("Seriennummer wurde übernommen! Bitte starten Sie die Waage neu."));

        ScaleParams p;
        p.deviation = 10;
        p.timeout = 30;
        p.mode = 1;
        p.beep = 1;
        p.minWeight = 100;
        mt.writeParams(p);
        // P 01, then deviation 0A (10), timeout 1E (30), mode and beep as one byte each (01 01),
        // and minWeight as four bytes 00000064 (100).
        QCOMPARE(e.sent(), frame(bytes("50010A1E010100000064")));
        mt.readClock();
        QCOMPARE(e.sent(), frame(QByteArray("U\x00", 2)));
        mt.initBluetooth();
        QCOMPARE(e.sent(), frame(QByteArray("B")));
    }

    void maintenanceTimesOut()
    {
        Env e;
        ScaleMaintenance mt(e.dm.translator(), e.dm.dialogs(), e.link);
        QSignalSpy failed(&mt, &ScaleMaintenance::failed);
        // No answer is ever fed, so only the time-out can end the operation; the spy waits up to
        // 3000 ms.
        mt.readClock();
        QVERIFY(failed.wait(3000));
        QCOMPARE(failed.at(0).at(0).value<ScaleMaintenance::Operation>(),
                 ScaleMaintenance::Operation::ReadClock);
        // After the failure no operation is left running, so a new one can start.
        QCOMPARE(mt.running(), ScaleMaintenance::Operation::None);
    }

    void answerCountdown()
    {
        Env e;
        // A serial answer first, so the link has heard the scale before the countdown is tested.
        e.answer(QByteArray("S\x00\x07", 3) + "2315001");
        QVERIFY(e.link.scaleHeard());
        e.link.send_command(QByteArray("V"));
        QCOMPARE(e.sent(), bytes("020156A7"));
        // Sending a command sets the countdown to 50 ticks; each tick counts it down by one.
        QCOMPARE(e.link.answerCountdown(), 50);
        for (int i = 0; i < 48; ++i)
            e.link.tick();
        // 48 ticks are still within the countdown, so the scale still counts as heard.
        QVERIFY(e.link.scaleHeard());
        e.link.tick(); // 4.9 s overdue
        // Noted, not acted on: the session that waits owns the time-out (a version answer may
        // take ten seconds), so the link keeps what it knows and a late answer still counts.
        QVERIFY(e.link.serialAnswered());
        e.answers.clear();
        // Once the countdown has run out, a late answer is still decoded and passed on.
        e.answer(QByteArray("V1.8.2"));
        QCOMPARE(e.answers.size(), 1);
        QCOMPARE(e.answers.at(0).text, QStringLiteral("V1.8.2"));
    }

    void anyByteStopsTheAnswerCountdown()
    {
        Env e;
        e.answer(QByteArray("S\x00\x07", 3) + "2315001");
        e.link.send_command(QByteArray("V"));
        // One stray 0x55 byte is no telegram, yet it stops the countdown at 0.
        e.feed(bytes("55"));
        QCOMPARE(e.link.answerCountdown(), 0);
        // 60 ticks run past the 50 the countdown started at, and the scale still counts as heard.
        for (int i = 0; i < 60; ++i)
            e.link.tick();
        QVERIFY(e.link.scaleHeard());
    }

    void closedLinkReadsNothing()
    {
        // Without a device, a port that is not open reads nothing.
        TempDataDir dir;
        FakeDialogs dialogs;
        AppContext dm(dialogs);
        // The link gets no device here, unlike Env.
        ScaleLink link(dm.eventLog());
        QSignalSpy answered(&link, &ScaleLink::answered);
        QBuffer in;
        in.setData(frame(QByteArray("V1.9.0")));
        in.open(QIODevice::ReadOnly);
        link.readFrom(in);
        // The framed version answer is not read, so nothing is emitted.
        QCOMPARE(answered.size(), 0);
    }
};

// Runs every slot without a GUI; the moc include is needed because the Q_OBJECT class is defined
// in this .cpp file.
QTEST_GUILESS_MAIN(TstCodec)
#include "tst_codec.moc"
