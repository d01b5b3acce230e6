#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class Tdm;
class ScaleLink;

// The weighing parameters as the scale reports them ("P" 0x00) and writes them back ("P" 0x01).
struct ScaleParams
{
    quint16 calXMax = 0;
    quint16 calXMin = 0;
    quint16 calYMax = 0;
    quint16 calYMin = 0;
    int mode = 0;      // 0 normal, 1 flash
    int debug = 0;     // 0 off, 1 normal
    int beep = 0;      // stability beep; any value but 0 is on
    int timeout = 0;   // 0 to 99
    int tare = 0;      // forced tare: 0 none, 1 ask, 2 automatic
    quint32 ad1kg = 0; // converter value at 1 kg
    quint32 adTara = 0;
    int deviation = 1; // percent, 1 to 20
    int minWeight = 0; // 0 to 9999

    static constexpr int MaxMinWeight = 9999;
    static constexpr int MaxTimeout = 99;
    static constexpr int MaxDeviation = 20;

    // The record of a "P" 0x00 answer (the whole payload, command letter included); nothing
    // when it is too short to hold every field.
    static std::optional<ScaleParams> fromAnswer(const QByteArray& payload);
    // The 8 bytes after "P" 0x01: deviation, time-out, mode, beep (0/1), debug, tare, minimum weight.
    QByteArray writeRecord() const;
    // The same 25 bytes a "P" 0x00 answer carries after its command bytes (the simulator keeps these).
    QByteArray answerRecord() const;
    // The first value that cannot be written: its field (German caption) and allowed range.
    struct Range
    {
        QString field;
        int lo = 0;
        int hi = 0;
    };
    std::optional<Range> outOfRange() const;

    bool operator==(const ScaleParams&) const = default;
};

// The maintenance operations both maintenance windows and floka-cli use, over a connected
// ScaleLink. The answers' boxes come from the link's Dialogs; these functions wait where the
// caller needs to know the outcome.
class ScaleMaintenance
{
public:
    ScaleMaintenance(Tdm& dm, ScaleLink& link) : m_dm(dm), m_link(link) {}

    // "U" 0x00; waits up to about a second. The link's answer handling shows the time zone and
    // offers to set a clock more than five minutes off. False: no answer.
    bool readClock();
    // "U" 0x01 with the PC's UTC and the time zone typed in tzText. Throws FlokaError with the
    // conversion message when tzText is not a whole number, and a range message when it lies
    // outside -12..12; nothing is sent then.
    void setClock(const QString& tzText);
    // "S" 0x00; true when the scale has a serial number.
    bool readSerial();
    // "S" 0x01 with the text; the scale's acceptance or refusal comes as the link's box.
    void writeSerial(const QString& serial);
    // Waits up to about a second for the answer to the last writeSerial: true accepted.
    std::optional<bool> waitSerialAnswer();
    // Writes the serial number, pauses 100 ms, and initialises the Bluetooth module only if the
    // scale has acknowledged the serial number by then. True when "B" was sent.
    bool writeSerialAndInitBluetooth(const QString& serial);
    void switchBluetooth(bool on);
    // "B"; waits up to about a second for the module's answer. False: no answer.
    bool initBluetooth();
    // "P" 0x00 with up to 101 polls 10 ms apart; nothing when the scale did not answer.
    std::optional<ScaleParams> readParams();
    // "P" 0x01 with the record. Throws FlokaError (translated) when a value is out of range;
    // nothing is sent then. Waits up to about a second for the acknowledgement: true when it came.
    bool writeParams(const ScaleParams& p);

    // Whole hours the time-zone field accepts.
    static constexpr int MinTimeZone = -12;
    static constexpr int MaxTimeZone = 12;
    // The field check after every key: a text whose number (0 when it is none) lies outside
    // -12..12 loses its last character.
    static QString checkTimeZoneText(const QString& text);
    // The number of a field, or FlokaError with the conversion message when it is none.
    static int fieldNumber(Tdm& dm, const QString& text);
    // "The value for <field> must lie between lo and hi", translated.
    static QString rangeMessage(Tdm& dm, const ScaleParams::Range& r);

    // True when entry is the service access code of [Debug] accesscode, compared as typed; an
    // empty setting counts as none.
    static bool accessCodeMatches(const QString& entry);

private:
    Tdm& m_dm;
    ScaleLink& m_link;
};
