#pragma once

#include "core/app/dialogs.h"
#include "core/scale/readoutquestions.h"
#include "core/scale/scaleanswer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class Translator;
class ScaleLink;
class ReadoutQuestions;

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

// The maintenance of a connected scale, for both maintenance windows and floka-cli: each
// operation sends its command and returns at once; the scale's answer, or its absence after
// about a second, comes back as a signal. One operation runs at a time; starting another
// replaces the one waiting. The scale's news (a serial number taken over or refused, parameters
// taken over, the Bluetooth module's answer) are shown through the data module's Dialogs.
class ScaleMaintenance : public QObject
{
    Q_OBJECT
public:
    enum class Operation {
        None,
        ReadVersion,
        ReadClock,
        SetClock,
        ReadSerial,
        WriteSerial,
        SerialAndBluetooth,
        InitBluetooth,
        SwitchBluetooth,
        ModuleCommand,
        ReadParams,
        WriteParams,
        AskSetClock // the clock is far off: waits for answer() on whether to set it
    };
    Q_ENUM(Operation)

    ScaleMaintenance(Translator& translator, Dialogs& dialogs, ScaleLink& link, QObject* parent = nullptr);
    ~ScaleMaintenance() override;

    // Who is asked whether a clock more than five minutes off is set, from the event loop;
    // nullptr: a Yes/No box through Dialogs.
    void setQuestions(ReadoutQuestions* questions);
    // The question and the scale's news are answered by whoever listens to asked() and calls
    // answer(); the maintenance presents none itself.
    void setAnsweredOutside(bool outside) { m_answeredOutside = outside; }
    // The answer to the last asked() question (a Dialogs::Result); ignored when none waits.
    void answer(int result);

    // "V": versionRead(); the scale may take up to ten seconds.
    void readVersion();
    // "U" 0x00: clockRead(); a clock more than five minutes off is offered to be set.
    void readClock();
    // "U" 0x01 with the PC's UTC and the time zone typed in tzText: clockSet() once the scale
    // confirmed. Throws FlokaError with the conversion message when tzText is not a whole
    // number, and a range message when it lies outside -12..12; nothing is sent then.
    void setClock(const QString& tzText);
    // "S" 0x00: serialRead(), with an empty text when the scale has none.
    void readSerial();
    // "S" 0x01 with the text: serialWritten(accepted).
    void writeSerial(const QString& serial);
    // Writes the serial number and, if the scale acknowledged it within 100 ms, initialises
    // the Bluetooth module: serialWritten(), then bluetoothInitialised() or failed().
    void writeSerialAndInitBluetooth(const QString& serial);
    // "A" 0x01 0x00 (on) or 0x01 (off): moduleAnswered().
    void switchBluetooth(bool on);
    // "A" and the bytes of a module command the technician typed: moduleAnswered().
    void sendModuleCommand(const QByteArray& bytes);
    // "B": bluetoothInitialised().
    void initBluetooth();
    // "P" 0x00: paramsRead().
    void readParams();
    // "P" 0x01 with the record: paramsWritten(). Throws FlokaError (translated) when a value
    // is out of range; nothing is sent then.
    void writeParams(const ScaleParams& p);

    Operation running() const { return m_op; }

    // Whole hours the time-zone field accepts.
    static constexpr int MinTimeZone = -12;
    static constexpr int MaxTimeZone = 12;
    // The field check after every key: a text whose number (0 when it is none) lies outside
    // -12..12 loses its last character.
    static QString checkTimeZoneText(const QString& text);
    // The number of a field, or FlokaError with the conversion message when it is none.
    static int fieldNumber(Translator& translator, const QString& text);
    // "The value for <field> must lie between lo and hi", translated.
    // technician: name the field as the service settings do (technicianTerm).
    static QString rangeMessage(Translator& translator, const ScaleParams::Range& r, bool technician = false);
    // A parameter's name as the service settings show it: in the user's language, with the
    // German name the scale's service documents use in brackets ("Deviation (Abweichung)").
    static QString technicianTerm(Translator& translator, const QString& german);

    // True when entry is the service access code of [Debug] accesscode, compared as typed; an
    // empty setting counts as none.
    static bool accessCodeMatches(const QString& entry);

Q_SIGNALS:
    void versionRead(const QString& version);
    // tz: the scale's time zone; scaleUnix: its clock; diff: seconds off the PC's clock.
    void clockRead(int tz, qint64 scaleUnix, qint64 diff);
    void clockSet(int tz, qint64 scaleUnix);
    void serialRead(const QString& serial);
    void serialWritten(bool accepted);
    void bluetoothInitialised();
    void moduleAnswered(const QString& text);
    void paramsRead(const ScaleParams& params);
    void paramsWritten();
    // The operation's answer did not come in time (or could not be read).
    void failed(ScaleMaintenance::Operation op);
    // A question to answer with answer(), or news of the scale to show (no answer needed).
    void asked(const ScaleQuestion& question);
    // Every operation ends with this, answered or not, after its own signal.
    void ended(ScaleMaintenance::Operation op, bool answered);

private:
    void begin(Operation op, const QByteArray& command, int timeoutMs = AnswerMs);
    void onAnswer(const ScaleAnswer& a);
    void onTimeout();
    void end();
    void news(const QString& text, Dialogs::MessageKind type,
              ScaleQuestion::Kind kind = ScaleQuestion::Kind::Message);
    void present(const ScaleQuestion& q);

    // About a second: what the readout window has always given every maintenance answer.
    static constexpr int AnswerMs = 1010;

    Translator& m_translator;
    Dialogs& m_dialogs;
    ScaleLink& m_link;
    DialogReadoutQuestions m_boxes;
    QueuedAnswers m_answers;
    bool m_answeredOutside = false;
    ScaleQuestion m_question;
    int m_clockTz = 0; // AskSetClock: the scale's own time zone, kept when the clock is set
    Operation m_op = Operation::None;
    bool m_snAccepted = false; // SerialAndBluetooth: the acknowledgement came within the pause
    bool m_snAnswered = false;
    QTimer m_timeout;
    QTimer m_pause;
};
