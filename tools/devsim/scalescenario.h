#pragma once

#include "core/scale/telegram.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What a simulated scale holds: identity, clock, stored series with their weighings, and the
// faults it shows on request. Read from a scenario file or built by tests.
struct SimWeighing
{
    int grams = 0; // weight of all birds of the weighing together
    int m = 1;     // birds weighed together
    int g = 3;     // gender code: 1 female, 2 male, 3 undetermined
    qint64 at = 0; // UNIX seconds (UTC)
};

struct SimSeries
{
    enum class Start { Normal, Missing, WrongId };
    // A word that ends the series early in memory: the weighings after it stay unread.
    enum class Cut { None, ZeroWord, StartWord };
    quint16 id = 1; // the scale's own number
    qint64 ut = 0;  // start, UNIX seconds
    int tz = 1;
    quint32 stall = 10001;
    QList<SimWeighing> weighings;
    int anzahl = -1; // listed count; -1: the number of weighings
    Start start = Start::Normal;
    Cut cut = Cut::None;
    int cutAfter = 0; // weighings before the cutting word
};

struct SimFaults
{
    bool silent = false;          // answers nothing at all
    int badChecksumAt = 0;        // the n-th answer (from 1) carries a wrong checksum
    int vanishAfterBlocks = 0;    // after n "i" answers the port disappears (USB unplugged)
    int silentAfterBlocks = 0;    // after n "i" answers the scale stops answering
    int hangAfterBlocks = 0;      // after n "i" answers the scale answers nothing until it is
                                  // asked for its serial number again (as after a reconnect)
    int strayBytes = 0;           // garbage bytes before every answer
    int halfAnswerAt = 0;         // the n-th answer (from 1) breaks off after half its bytes
    int repeatAnswerAt = 0;       // the n-th answer (from 1) is sent twice
    int dropAnswerAt = 0;         // the n-th answer (from 1) is lost: never sent
    int listAgainAfterBlocks = 0; // after the n-th "i" answer the whole last header list comes again
    int listStartAfterBlocks = 0; // after the n-th "i" answer a lone list start ("G" 0x00) comes
    bool noParamsAnswer = false;  // "P" 0x00 (read the parameters) goes unanswered
    bool refuseSerial = false;    // a serial number written with "S" 0x01 is refused
    int foreignBlockAt = 0;       // the n-th "i" answer carries another series' first block under
                                  // the address asked for
    int falseStartEveryBlock = 0; // a start byte in the noise before every n-th "i" answer (every
                                  // other time with a length byte after it)
    QByteArray lateLetters;       // answers to these command letters come lateMs late
    int lateMs = 0;
};

struct ScaleScenario
{
    QString serial = QStringLiteral("SIM00001");
    QString version = QStringLiteral("V1.8.2");
    qint64 clock = 0; // scale clock at start, UNIX seconds; 0: the real time
    int timezone = 1;
    quint32 offset = 0; // answered to "o"; the PC adds 1
    QByteArray params;  // the 25 bytes after "P" 0x00
    QList<SimSeries> series;
    SimFaults faults;

    // Reads the scenario file format (see floka-devsim --help); error set on failure.
    static ScaleScenario parse(const QString& text, QString* error);
    static ScaleScenario load(const QString& path, QString* error);
    // Writes serial, timezone and params of this scenario into the file's opening lines,
    // replacing those keys where they stand and keeping every other line; false with error set
    // when the file cannot be rewritten.
    bool writeIdentity(const QString& path, QString* error) const;

    // Appends n weighings to a series: one every intervalSec seconds from its start,
    // weights and genders varying deterministically.
    static void generate(SimSeries& s, int n, int intervalSec = 15);

    // The weighing memory and the headers that point into it.
    QByteArray memory(QList<Telegram::HeaderRecord>* headers) const;
    static constexpr quint32 MemoryStart = 0x000400;
};
