#pragma once

#include "core/scale/scalelists.h"

#include <QByteArray>
#include <QList>

// The download of one listed series, block by block. It keeps its own copy of the header row
// it was started from, so that nothing said on the line later can change which series it is.
class SeriesDownload
{
public:
    enum class Phase {
        AwaitingStart, // the first block has not come yet
        Reading,       // the start block was right; weighings are being read
        Complete,      // the end of the series was reached with exactly the listed weighings
        Short,         // it ended with fewer or more weighings than listed: not to be stored
        BadStart,      // the first block did not start the series asked for
    };
    // What one block answer did.
    enum class Taken {
        NextBlock,  // read; the block at nextAddress() is wanted next
        Complete,   // the series is whole
        Mismatch,   // the series ended, but not with the count listed (short, long, or cut by
                    // another series' block)
        WrongBlock, // not the block asked for (late or repeated): ignored
        NoStart,    // the first block did not begin with a series start
        WrongStart, // the first block began another series
    };

    SeriesDownload() = default;
    // row: the listed series; offset: the number offset the PC adds to the scale's numbers.
    SeriesDownload(const HeaderRow& row, qint64 offset);

    Taken take(quint32 address, const QByteArray& data);

    const HeaderRow& header() const { return m_header; }
    Phase phase() const { return m_phase; }
    quint16 scaleNumber() const { return m_expectedId; }
    quint32 nextAddress() const { return m_nextAddr; }
    int expected() const { return m_header.anzahl; }
    int parsed() const { return int(m_rows.size()); }
    int blocks() const { return m_blocks; }
    // Every listed weighing was read, and no more: only such a series may be stored.
    bool whole() const { return m_phase == Phase::Complete; }
    // The weighings of the block last taken, and all so far.
    const QList<WeighingRow>& lastRows() const { return m_lastRows; }
    const QList<WeighingRow>& rows() const { return m_rows; }

private:
    HeaderRow m_header;
    Phase m_phase = Phase::AwaitingStart;
    quint16 m_expectedId = 0;
    quint32 m_nextAddr = 0;
    qint64 m_dayStart = 0;
    int m_tz = 0;
    int m_m = 1; // multi-weighing count carried across blocks
    int m_g = 3; // gender code carried across blocks
    int m_blocks = 0;
    QList<WeighingRow> m_rows;
    QList<WeighingRow> m_lastRows;
};
