#pragma once

// Software stability over the last readings: stable when they spread less than 0.2 g, counted
// in the balance's hundredths of a gram. The ring holds 32 readings and is never cleared; the
// stability constant k (1 to 32) sets how many of the latest readings form the window.
class StabilityRing
{
public:
    static constexpr int kSize = 32;

    // Starts the window anew for constant k: head at k modulo 32, tail at 0.
    void restart(int k);
    // Stores ge, replaces it by the mean of the window and says whether the window is stable.
    bool isStable(double& ge);

    int head() const { return m_head; }
    int tail() const { return m_tail; }

private:
    double m_ring[kSize] = {};
    int m_head = 10;
    int m_tail = 0;
};
