/*
 * Builds and checks the scale's telegrams and reads their big-endian fields. frame() writes STX,
 * the length byte, the payload and a checksum that brings the byte sum to zero, and FrameParser
 * undoes this one byte at a time. FrameReceiver wraps a FrameParser and keeps the bytes of the
 * telegram in progress in m_candidate. When the parser drops a telegram, or resync() is called,
 * the bytes after the false start byte go through run() again, ahead of the unread ones. Header
 * records are read and written at fixed offsets, and the time and version helpers turn stored
 * values into comparable forms.
 */
#include "core/scale/telegram.h"

#include <QTimeZone>

namespace Telegram {

// Returns the two's complement of the 8-bit sum, so adding it to the sum wraps to 0. Example:
// bytes 02 03 sum to 0x05, giving 0xFB, and 0x05 + 0xFB = 0x100, which is 0 in eight bits; a sum
// of 0 gives 0.
quint8 checksum(const QByteArray& bytes)
{
    quint8 sum = 0;
    for (const char c : bytes)
        sum = quint8(sum + quint8(c));
    return quint8(0x100 - sum);
}

// The checksum covers STX and LEN as well as the payload, as FrameParser adds them up. LEN holds
// only the low 8 bits of the size, so payloads here are up to 255 bytes.
QByteArray frame(const QByteArray& payload)
{
    QByteArray t;
    t.reserve(payload.size() + 3);
    t.append(char(STX));
    t.append(char(quint8(payload.size())));
    t.append(payload);
    t.append(char(checksum(t)));
    return t;
}

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// off must leave two bytes in b; the first byte is the high one.
quint16 u16(const QByteArray& b, int off)
{
    return quint16((quint8(b.at(off)) << 8) | quint8(b.at(off + 1)));
}

quint32 u24(const QByteArray& b, int off)
{
    return (quint32(quint8(b.at(off))) << 16) | (quint32(quint8(b.at(off + 1))) << 8) | quint8(b.at(off + 2));
}

quint32 u32(const QByteArray& b, int off)
{
    // Takes the top byte and reuses u24 for the other three, so 12 34 56 78 reads as 0x12345678.
    return (quint32(quint8(b.at(off))) << 24) | u24(b, off + 1);
}

// The byte is reinterpreted as signed, so 0xFF reads as -1; parseHeader uses this for the time
// zone in hours.
qint8 s8(const QByteArray& b, int off)
{
    return qint8(quint8(b.at(off)));
}

void putU16(QByteArray& b, quint16 v)
{
    b.append(char(v >> 8)).append(char(v & 0xFF));
}

void putU24(QByteArray& b, quint32 v)
{
    b.append(char((v >> 16) & 0xFF)).append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}

void putU32(QByteArray& b, quint32 v)
{
    b.append(char(v >> 24));
    putU24(b, v & 0xFFFFFF);
}

// Offsets within the record: id 0–1, ut 2–5, tz 6, addr 7–9, anzahl 10–11, stall 12–15; b needs
// off + HeaderSize bytes. encodeHeader writes the same order, so parseHeader(encodeHeader(h), 0)
// gives h back.
HeaderRecord parseHeader(const QByteArray& b, int off)
{
    HeaderRecord h;
    h.id = u16(b, off);
    h.ut = u32(b, off + 2);
    h.tz = s8(b, off + 6);
    h.addr = u24(b, off + 7);
    h.anzahl = u16(b, off + 10);
    h.stall = u32(b, off + 12);
    return h;
}

QByteArray encodeHeader(const HeaderRecord& h)
{
    QByteArray b;
    putU16(b, h.id);
    putU32(b, h.ut);
    b.append(char(h.tz));
    putU24(b, h.addr);
    putU16(b, h.anzahl);
    putU32(b, h.stall);
    return b;
}

// Shifts the seconds by tz hours and labels the result UTC, so its fields show the scale's wall
// clock: ut 0 with tz 2 reads 1970-01-01 02:00:00.
QDateTime localTime(qint64 ut, int tz)
{
    return QDateTime::fromSecsSinceEpoch(ut + qint64(tz) * 3600, QTimeZone::utc());
}

// Keeps the date and the clock reading but labels them UTC, so they compare with localTime()
// values by wall clock.
QDateTime naive(const QDateTime& dt)
{
    if (!dt.isValid())
        return dt;
    return QDateTime(dt.date(), dt.time(), QTimeZone::utc());
}

QString timeText(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

qint64 versionNumber(const QString& version)
{
    QString digits;
    for (const QChar c : version)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    if (digits.isEmpty())
        return -1;
    bool ok = false;
    // At most 18 digits are read, and those always fit in qint64, so toLongLong cannot overflow
    // here.
    const qint64 n = digits.left(18).toLongLong(&ok);
    return ok ? n : -1;
}

bool versionOlder(const QString& version, const QString& reference)
{
    const qint64 v = versionNumber(version);
    // A version without digits gives -1 and so is older than anything. Against a reference without
    // digits, no version with digits is older.
    return v < 0 || v < versionNumber(reference);
}

// The starts and dropped counters are kept.
void FrameParser::reset()
{
    m_state = Hunting;
    m_len = 0;
    m_sum = 0;
    m_payload.clear();
}

bool FrameParser::step(quint8 b)
{
    switch (m_state) {
    case Hunting:
        if (b == STX) {
            ++m_starts;
            m_payload.clear();
            m_state = Length;
        }
        return false;
    case Length:
        if (b == 0) { // the scale never sends an empty payload
            ++m_dropped;
            m_state = Hunting;
            return false;
        }
        m_len = b;
        // The running sum starts with LEN plus STX, so after the checksum byte it covers the whole
        // telegram as checksum() did.
        m_sum = quint8(b + STX);
        m_state = Payload;
        return false;
    case Payload:
        m_payload.append(char(b));
        m_sum = quint8(m_sum + b);
        if (--m_len == 0)
            m_state = Checksum;
        return false;
    case Checksum:
        m_sum = quint8(m_sum + b);
        m_state = Hunting;
        // A nonzero total means a damaged byte or a false start; the parser is already back in
        // Hunting either way.
        if (m_sum != 0) {
            ++m_dropped;
            return false;
        }
        return true;
    }
    return false;
}

// One byte can still yield several telegrams when a drop makes run() reread buffered bytes.
QList<QByteArray> FrameReceiver::step(quint8 b)
{
    QList<QByteArray> out;
    run(QByteArray(1, char(b)), out, 0);
    return out;
}

QList<QByteArray> FrameReceiver::resync()
{
    QList<QByteArray> out;
    if (m_parser.state() == FrameParser::Hunting) return out;
    // A candidate whose own start byte was reread belongs to an attempt already counted.
    if (!m_fromReplay) ++m_dropped;
    const QByteArray again = m_candidate.mid(1);
    m_candidate.clear();
    m_parser.reset();
    // Every byte of again was read before, so all of them count as replayed.
    run(again, out, int(again.size()));
    return out;
}

void FrameReceiver::reset()
{
    m_parser.reset();
    m_candidate.clear();
}

void FrameReceiver::run(QByteArray todo, QList<QByteArray>& out, int replayed)
{
    // The first `replayed` bytes of todo were read before: a telegram that starts among them and
    // fails was part of one already counted as dropped.
    qsizetype i = 0;
    while (i < todo.size()) {
        const quint8 b = quint8(todo.at(i++));
        const bool hunting = m_parser.state() == FrameParser::Hunting;
        // A change in the parser's drop count during this step shows that the byte ended a failed
        // telegram.
        const int droppedBefore = m_parser.dropped();
        if (m_parser.step(b)) {
            out << m_parser.payload();
            m_candidate.clear();
            continue;
        }
        if (m_parser.dropped() != droppedBefore) {
            // Not a telegram: its start byte was noise or it was damaged. What followed the start
            // byte is read again, ahead of the bytes not yet read.
            if (!m_fromReplay) ++m_dropped;
            m_candidate.append(char(b));
            replayed = int(m_candidate.size() - 1 + qMax<qsizetype>(0, replayed - i));
            todo = m_candidate.mid(1) + todo.mid(i);
            i = 0;
            m_candidate.clear();
            continue;
        }
        if (m_parser.state() == FrameParser::Hunting) {
            m_candidate.clear();
        } else {
            // i has already moved past b, so b sits at i - 1 and lies in the replayed part exactly
            // when i - 1 < replayed.
            if (hunting) m_fromReplay = i - 1 < replayed; // b is this telegram's start byte
            m_candidate.append(char(b));
        }
    }
}

} // namespace Telegram
