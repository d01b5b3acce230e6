#pragma once

#include <QList>
#include <QString>

// What lies on the simulated balance's pan, as a list of steps played from top to bottom.
//
//   # a comment               empty lines and comments are skipped
//   hold 2                    keep what lies there for 2 seconds
//   put 250 1.5               place 250 g and keep it 1.5 s (a crate, an animal)
//   lift 41.5                 take 41.5 g off and keep the rest 2 s (the default)
//   clear 3                   take everything off and wait 3 s
//   loop                      start over from the top
//   settle 0.6                seconds a new load needs until the display is steady
//   noise 0.01                the steady display's flicker in grams
struct PanStep
{
    enum Kind { Hold, Put, Lift, Clear, Loop, Settle, Noise };
    Kind kind = Hold;
    double grams = 0;   // put, lift; the value of settle and noise
    double seconds = 2; // how long the result is kept
};

struct BalanceScript
{
    QList<PanStep> steps;

    // Parses one line; false with a reason for a line that is not a step. Empty lines and
    // comments give true and no step.
    static bool parseLine(const QString& line, QList<PanStep>* out, QString* error);
    static BalanceScript parse(const QString& text, QString* error);
    static BalanceScript load(const QString& file, QString* error);
};
