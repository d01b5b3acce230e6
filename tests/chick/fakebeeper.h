#pragma once

#include "core/chick/beeper.h"

#include <QList>
#include <QPair>

// Records every tone as (Hz, ms).
class FakeBeeper : public Beeper
{
public:
    QList<QPair<int, int>> tones;
    void beep(int hz, int ms) override { tones.append({hz, ms}); }
};
