/*
 * Reads one weighing series from the 128-byte memory blocks the scale sends, starting at the
 * header row's address. take() accepts blocks only in order of address. The first block must begin
 * with an 0xF0 word carrying the expected id, and each further block continues where the last
 * ended. Each 4-byte word is a marker (0xF2 sets the count m, 0xFE sets g, 0xF1 sets day and time
 * zone), a skipped all-ones word, an end word or a weighing. m_m and m_g carry the marker state
 * from one block to the next, and m_phase records whether the series started, is complete or came
 * up short.
 */
#include "core/scale/seriesdownload.h"

#include "core/scale/telegram.h"

using namespace Telegram;

// The id is truncated to 16 bits after subtracting the offset. The day start is ut rounded down to
// a whole day: ut 90000 gives 86400.
SeriesDownload::SeriesDownload(const HeaderRow& row, qint64 offset)
    : m_header(row), m_expectedId(quint16(row.id - offset)), m_nextAddr(row.addr),
      m_dayStart(row.ut - (row.ut % 86400)), m_tz(row.tz)
{
}

SeriesDownload::Taken SeriesDownload::take(quint32 address, const QByteArray& D)
{
    if (m_phase != Phase::AwaitingStart && m_phase != Phase::Reading) return Taken::WrongBlock;
    // An out-of-order or short block is refused without changing any state, so the right block can
    // still follow.
    if (address != m_nextAddr || D.size() < 128) return Taken::WrongBlock;
    ++m_blocks;
    m_lastRows.clear();
    int pos = 0;
    int m = m_m;
    int g = m_g;
    if (m_phase == Phase::AwaitingStart) {
        if (quint8(D.at(0)) != 0xF0) {
            m_phase = Phase::BadStart;
            return Taken::NoStart;
        }
        if (u16(D, 2) != m_expectedId) {
            m_phase = Phase::BadStart;
            return Taken::WrongStart;
        }
        m_phase = Phase::Reading;
        // The start word is skipped, and the markers start at m 1 and g 3, which gives 'x'.
        pos = 4;
        m_m = m = 1;
        m_g = g = 3;
    }

    bool done = false;
    while (pos < 128) {
        // A marker's value is its second byte, and the marker consumes its whole word; pos is a
        // multiple of 4 below 128, so pos + 1 stays inside the block.
        if (quint8(D.at(pos)) == 0xF2) {
            m = quint8(D.at(pos + 1));
            pos += 4;
        } else {
            m = m_m;
        }
        if (pos < 128 && quint8(D.at(pos)) == 0xFE) {
            g = quint8(D.at(pos + 1));
            pos += 4;
        } else if (pos < 128) {
            g = m_g;
        }
        if (pos >= 128) {
            // A marker in the last word applies to the first weighing of the next block.
            m_m = m;
            m_g = g;
            break;
        }
        const quint8 kind = quint8(D.at(pos));
        const quint32 v = u32(D, pos);
        // A new start word or a zero word ends the series, even in the middle of a block.
        if (kind == 0xF0 || v == 0) {
            done = true;
            break;
        }
        if (v == 0xFFFFFFFFu) {
            pos += 4;
            continue;
        }
        if (kind == 0xF1) {
            // The word carries a day number (86400 seconds each) in its upper 16 bits and a signed
            // time zone in byte 1.
            m_dayStart = qint64(u16(D, pos + 2)) * 86400;
            m_tz = s8(D, pos + 1);
            pos += 4;
            continue;
        }
        WeighingRow r;
        // Numbers run from 1 across all blocks taken so far.
        r.nr = int(m_rows.size() + m_lastRows.size()) + 1;
        r.addr = address + quint32(pos);
        // The upper 16 bits are two-second steps since day start, and the lower 16 bits are the
        // weight: 0x00640320 gives zeit 200 and gewicht 800.
        r.zeit = int(v >> 16) * 2;
        r.gewicht = int(v & 0xFFFF);
        r.ut = m_dayStart + r.zeit;
        r.tz = m_tz;
        r.stamp = localTime(r.ut, r.tz);
        r.data = v;
        // A count of 0 counts as one animal. With more than one animal the sex is always 'x',
        // whatever g says.
        r.multitier = m == 0 ? 1 : m;
        r.geschlecht = m > 1    ? QLatin1Char('x')
                       : g == 1 ? QLatin1Char('f')
                       : g == 2 ? QLatin1Char('m')
                                : QLatin1Char('x');
        m_lastRows.append(r);
        m_m = m;
        m_g = g;
        pos += 4;
    }
    m_rows.append(m_lastRows);
    // Without an end word, more blocks are asked for until the header's count is reached.
    if (!done && parsed() < expected()) {
        m_nextAddr += 128;
        return Taken::NextBlock;
    }
    // The end marker, a zero word or another series' start word says where the scale thinks the
    // series ends; the header says how many weighings it holds. Only when both agree is it whole.
    if (parsed() != expected()) {
        m_phase = Phase::Short;
        return Taken::Mismatch;
    }
    m_phase = Phase::Complete;
    return Taken::Complete;
}
