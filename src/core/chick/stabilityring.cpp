#include "core/chick/stabilityring.h"

#include <cmath>

void StabilityRing::restart(int k)
{
    m_head = ((k % kSize) + kSize) % kSize;
    m_tail = 0;
}

bool StabilityRing::isStable(double& ge)
{
    m_ring[m_head] = ge;
    int count = 0;
    double sum = 0;
    double max = -8000;
    double min = 8000;
    for (int i = (m_tail + 1) % kSize;; i = (i + 1) % kSize) {
        ++count;
        sum += m_ring[i];
        if (m_ring[i] > max) max = m_ring[i];
        if (m_ring[i] < min) min = m_ring[i];
        if (i == m_head) break;
    }
    ge = sum / count;
    m_head = (m_head + 1) % kSize;
    m_tail = (m_tail + 1) % kSize;
    // The balance reads in hundredths of a gram; compared as binary fractions, 41.30 - 41.10 comes
    // out just below 0.2 and a spread of 0.2 g would pass for steady.
    return std::llround(max * 100) - std::llround(min * 100) < 20;
}
