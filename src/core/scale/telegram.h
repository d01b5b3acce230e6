#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The scale's telegrams: STX, LEN, LEN payload bytes beginning with the command letter, and a
// checksum byte that makes the 8-bit sum of the whole telegram 0. Numbers are big-endian.
namespace Telegram {

constexpr quint8 STX = 0x02;

QByteArray frame(const QByteArray& payload);
// The checksum byte for the given bytes (STX, LEN and payload).
quint8 checksum(const QByteArray& bytes);
// Upper-case hexadecimal digit pairs without separators.
QString hex(const QByteArray& bytes);

quint16 u16(const QByteArray& b, int off);
quint32 u24(const QByteArray& b, int off);
quint32 u32(const QByteArray& b, int off);
qint8 s8(const QByteArray& b, int off);
void putU16(QByteArray& b, quint16 v);
void putU24(QByteArray& b, quint32 v);
void putU32(QByteArray& b, quint32 v);

// One stored test series as the scale lists it (16 bytes).
struct HeaderRecord
{
    quint16 id = 0;
    quint32 ut = 0;
    qint8 tz = 0;
    quint32 addr = 0;
    quint16 anzahl = 0;
    quint32 stall = 0;
};
constexpr int HeaderSize = 16;
HeaderRecord parseHeader(const QByteArray& b, int off);
QByteArray encodeHeader(const HeaderRecord& h);

// The scale's local time of UNIX seconds in time zone tz (hours), as a date-time without a
// zone of its own (kept in Qt::UTC so that no daylight-saving gap of the PC shifts it).
QDateTime localTime(qint64 ut, int tz);
// A date-time read as the same wall-clock time in that form (for comparisons).
QDateTime naive(const QDateTime& dt);
// "yyyy-MM-dd HH:mm:ss".
QString timeText(const QDateTime& dt);

// The decimal digits of a version text read as one number ("V1.8.0" -> 180); -1 without digits.
qint64 versionNumber(const QString& version);
// True when version is older than reference; a text without digits counts as older.
bool versionOlder(const QString& version, const QString& reference = QStringLiteral("V1.8.0"));

// Reassembles telegrams from a byte stream.
class FrameParser
{
public:
    enum State { Hunting = 0, Length = 1, Payload = 2, Checksum = 3 };

    // Steps one byte; true when it completed a telegram with a correct checksum (payload()).
    bool step(quint8 b);
    void reset();
    State state() const { return m_state; }
    const QByteArray& payload() const { return m_payload; }
    // Telegram starts seen (STX bytes taken while hunting) and telegrams dropped.
    int starts() const { return m_starts; }
    int dropped() const { return m_dropped; }

private:
    State m_state = Hunting;
    int m_len = 0;
    quint8 m_sum = 0;
    QByteArray m_payload;
    int m_starts = 0;
    int m_dropped = 0;
};

// Telegrams from a noisy line. A start byte in the noise makes the parser take the bytes after
// it (the real telegram among them) for one telegram; when that fails its checksum, or the line
// falls quiet inside it, the bytes after the false start are read again, so that the next
// start byte whose telegram checks out is found. The checksum stays the judge.
class FrameReceiver
{
public:
    // Steps one byte; the telegrams it completed, in order (usually none or one).
    QList<QByteArray> step(quint8 b);
    // The line is quiet inside a telegram that will not be completed: its start byte is taken
    // for noise and the bytes after it are read again.
    QList<QByteArray> resync();
    void reset();
    FrameParser::State state() const { return m_parser.state(); }
    // Telegram starts given up (a checksum or length that did not fit, or a quiet line inside
    // one), counted on across resets.
    int dropped() const { return m_dropped; }

private:
    void run(QByteArray todo, QList<QByteArray>& out, int replayed);

    FrameParser m_parser;
    QByteArray m_candidate;    // the bytes of the telegram being received, from its start byte
    bool m_fromReplay = false; // its start byte is one read again: a failure is counted once
    int m_dropped = 0;
};

} // namespace Telegram
