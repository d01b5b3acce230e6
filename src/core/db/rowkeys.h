#pragma once

#include <QtGlobal>
#include <array>
#include <vector>

// The keys (_id) of a list of rows in ascending order, collected one at a time during a pass
// over the rows and kept compact: a block of BlockRows keys that follow each other without a gap
// (a series stored in one go) is kept as its first key alone; other blocks keep every key. A
// pass that meets the keys out of order is sorted when it ends.
class RowKeys
{
public:
    static constexpr int BlockRows = 256;

    void append(qint64 key)
    {
        const int i = int(m_size % BlockRows);
        m_open[size_t(i)] = key;
        if (m_size > 0 && key <= m_last) m_ascending = false;
        m_last = key;
        ++m_size;
        if (i == BlockRows - 1) closeBlock();
    }
    // Appends first, first + 1, ..., first + n - 1: whole blocks of such a run cost one number
    // and no work per key.
    void appendRun(qint64 first, qint64 n);
    // Ends the pass: closes the last block and sorts keys that came out of order.
    void finish();
    void clear();

    qint64 size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // The key of row i (0 <= i < size(), after finish()).
    qint64 at(qint64 i) const
    {
        const Block& b = m_blocks[size_t(i / BlockRows)];
        const qint64 k = i % BlockRows;
        return b.listedAt < 0 ? b.first + k : m_listed[size_t(b.listedAt + k)];
    }
    // Blocks that keep every key; the others are one number each.
    qint64 listedBlocks() const { return qint64(m_listed.size() + BlockRows - 1) / BlockRows; }

private:
    struct Block
    {
        qint64 first = 0;
        qint64 listedAt = -1; // where its keys start in m_listed; -1: first, first + 1, ...
    };
    void closeBlock();

    std::vector<Block> m_blocks;
    std::vector<qint64> m_listed;
    std::array<qint64, BlockRows> m_open{}; // the block being filled
    qint64 m_size = 0;
    qint64 m_last = 0;
    bool m_ascending = true;
};
