/*
 * Stores keys in blocks of BlockRows. append fills m_open, and each full block is closed as its
 * first key alone when the keys run without a gap, or otherwise as a slice of m_listed. appendRun
 * skips m_open for whole aligned blocks, and finish closes the partial last block and rebuilds
 * everything sorted if any key came out of order.
 */
#include "core/db/rowkeys.h"

#include <algorithm>

void RowKeys::closeBlock()
{
    // Counts the keys in the open block: 300 keys with one closed block give 44, and a full block
    // gives 256.
    const size_t n = size_t(m_size - qint64(m_blocks.size()) * BlockRows);
    if (n == 0) return;
    Block b;
    b.first = m_open[0];
    bool run = true;
    for (size_t k = 1; k < n && run; ++k)
        run = m_open[k] == b.first + qint64(k);
    if (!run) {
        b.listedAt = qint64(m_listed.size());
        m_listed.insert(m_listed.end(), m_open.begin(), m_open.begin() + qsizetype(n));
    }
    m_blocks.push_back(b);
}

void RowKeys::appendRun(qint64 first, qint64 n)
{
    // Fills the open block first, so that the loop below starts on a block boundary.
    for (; n > 0 && m_size % BlockRows != 0; --n)
        append(first++);
    for (; n >= BlockRows; n -= BlockRows, first += BlockRows) {
        if (m_size > 0 && first <= m_last) m_ascending = false;
        m_blocks.push_back(Block{first, -1});
        m_size += BlockRows;
        m_last = first + BlockRows - 1;
    }
    for (; n > 0; --n)
        append(first++);
}

void RowKeys::finish()
{
    if (qint64(m_blocks.size()) * BlockRows < m_size) closeBlock();
    if (m_ascending) return;
    std::vector<qint64> all;
    all.reserve(size_t(m_size));
    for (qint64 i = 0; i < m_size; ++i)
        all.push_back(at(i));
    std::sort(all.begin(), all.end());
    clear();
    for (qint64 k : all)
        append(k);
    if (qint64(m_blocks.size()) * BlockRows < m_size) closeBlock();
}

void RowKeys::clear()
{
    m_blocks.clear();
    m_listed.clear();
    m_size = 0;
    m_last = 0;
    m_ascending = true;
}
