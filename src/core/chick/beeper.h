#pragma once

// A tone of a given pitch and length. The chick weighing guides the user by ear; the window
// plays the tones through the sound card, tests record them.
class Beeper
{
public:
    virtual ~Beeper() = default;
    // Queues a tone; successive tones play one after the other.
    virtual void beep(int hz, int ms) = 0;
};
