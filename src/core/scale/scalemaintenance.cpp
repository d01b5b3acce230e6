/*
 * Runs the scale's maintenance commands (version, clock, serial number, Bluetooth module,
 * parameters) over a ScaleLink. One operation is tracked in m_op: begin() records it, sends the
 * command and starts a single-shot time-out; onAnswer() takes only the answer kind that fits the
 * tracked operation, ends it and emits its result and ended(); onTimeout() ends it with failed().
 * ScaleParams converts between the scale's parameter answer, the shorter write record and the
 * range checks. Messages go through present(), where only the clock question waits for a reply.
 * Writing a serial number with Bluetooth init chains two commands through a 100 ms pause.
 */
#include "core/scale/scalemaintenance.h"

#include "core/app/clock.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/i18n/translator.h"
#include "core/scale/readoutquestions.h"
#include "core/scale/scalelink.h"
#include "core/scale/telegram.h"

#include <QPointer>

using namespace Telegram;

namespace {

// Keeps the German field name; rangeMessage() translates it only when the message is built.
ScaleParams::Range range(const char* field, int lo, int hi)
{
    return {QString::fromUtf8(field), lo, hi};
}

} // namespace

std::optional<ScaleParams> ScaleParams::fromAnswer(const QByteArray& p)
{
    // Accepts only a "P" 0x00 answer of at least 27 bytes: four 16-bit calibration values at 2 to
    // 9, five single bytes at 10 to 14, byte 15 skipped, two 32-bit values at 16 to 23, deviation
    // at 24 and minWeight at 25 and 26.
    if (p.size() < 27 || p.at(0) != 'P' || p.at(1) != 0x00) return std::nullopt;
    ScaleParams r;
    r.calXMax = u16(p, 2);
    r.calXMin = u16(p, 4);
    r.calYMax = u16(p, 6);
    r.calYMin = u16(p, 8);
    r.mode = quint8(p.at(10));
    r.debug = quint8(p.at(11));
    r.beep = quint8(p.at(12));
    r.timeout = quint8(p.at(13));
    r.tare = quint8(p.at(14));
    r.ad1kg = u32(p, 16);
    r.adTara = u32(p, 20);
    r.deviation = quint8(p.at(24));
    r.minWeight = u16(p, 25);
    return r;
}

// Holds only the settable fields, in an order unlike the answer's: deviation, timeout, mode, beep,
// debug, tare, then minWeight, 8 bytes in all; beep goes out as 0 or 1 whatever its value.
QByteArray ScaleParams::writeRecord() const
{
    QByteArray b;
    b.append(char(quint8(deviation)));
    b.append(char(quint8(timeout)));
    b.append(char(quint8(mode)));
    b.append(char(beep != 0 ? 1 : 0));
    b.append(char(quint8(debug)));
    b.append(char(quint8(tare)));
    putU16(b, quint16(minWeight));
    return b;
}

// The answer layout without its "P" 0x00 header, with a zero byte at 15 filling the gap
// fromAnswer() skips: 25 bytes, so with the header it has the 27 bytes fromAnswer() needs.
QByteArray ScaleParams::answerRecord() const
{
    QByteArray b;
    putU16(b, calXMax);
    putU16(b, calXMin);
    putU16(b, calYMax);
    putU16(b, calYMin);
    b.append(char(quint8(mode)));
    b.append(char(quint8(debug)));
    b.append(char(quint8(beep)));
    b.append(char(quint8(timeout)));
    b.append(char(quint8(tare)));
    b.append(char(0));
    putU32(b, ad1kg);
    putU32(b, adTara);
    b.append(char(quint8(deviation)));
    putU16(b, quint16(minWeight));
    return b;
}

// Checks in a fixed order and reports only the first field out of range: deviation 0 with a bad
// timeout reports Abweichung alone.
std::optional<ScaleParams::Range> ScaleParams::outOfRange() const
{
    if (deviation < 1 || deviation > MaxDeviation) return range("Abweichung", 1, MaxDeviation);
    if (timeout < 0 || timeout > MaxTimeout) return range("Timeout", 0, MaxTimeout);
    if (mode < 0 || mode > 1) return range("Betriebsart", 0, 1);
    if (debug < 0 || debug > 1) return range("DebugMode", 0, 1);
    if (tare < 0 || tare > 2) return range("Zwangstara", 0, 2);
    if (minWeight < 0 || minWeight > MaxMinWeight) return range("Mindestgewicht", 0, MaxMinWeight);
    return std::nullopt;
}

// ---------------------------------------------------------------- operations

ScaleMaintenance::ScaleMaintenance(Translator& translator, Dialogs& dialogs, ScaleLink& link, QObject* parent)
    : QObject(parent), m_translator(translator), m_dialogs(dialogs), m_link(link),
      m_boxes(translator, dialogs), m_answers(&m_boxes, dialogs)
{
    // One deadline per operation; each begin() restarts it.
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &ScaleMaintenance::onTimeout);
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, [this] {
        // The pause after the serial number: the module is initialised only for an accepted one.
        if (m_op != Operation::SerialAndBluetooth) return;
        if (m_snAccepted) {
            // The same operation goes on: begin() sends "B" and starts a fresh time-out, so the
            // Bluetooth answer is awaited as for initBluetooth().
            begin(Operation::SerialAndBluetooth, QByteArray("B"));
        } else {
            // Also taken when no answer to the serial number came within the pause, since
            // m_snAccepted was reset to false.
            const Operation op = m_op;
            end();
            Q_EMIT failed(op);
            Q_EMIT ended(op, false);
        }
    });
    // Every answer the link decodes arrives here; onAnswer() drops those that do not fit the
    // tracked operation.
    connect(&m_link, &ScaleLink::answered, this, &ScaleMaintenance::onAnswer);
}

ScaleMaintenance::~ScaleMaintenance() = default;

void ScaleMaintenance::begin(Operation op, const QByteArray& command, int timeoutMs)
{
    // A new begin() replaces any operation still pending: the old one's answer is then ignored and
    // the time-out now runs for the new one.
    m_op = op;
    m_link.send_command(command);
    m_timeout.start(timeoutMs);
}

void ScaleMaintenance::end()
{
    // Both timers stop, so neither a late time-out nor the pause callback acts on an ended
    // operation.
    m_op = Operation::None;
    m_timeout.stop();
    m_pause.stop();
}

void ScaleMaintenance::onTimeout()
{
    // A time-out that fires after end() finds None and does nothing.
    const Operation op = m_op;
    if (op == Operation::None) return;
    end();
    Q_EMIT failed(op);
    Q_EMIT ended(op, false);
}

void ScaleMaintenance::setQuestions(ReadoutQuestions* questions)
{
    // A null pointer brings back the built-in message boxes as the source of answers.
    m_answers.setAnswers(questions ? questions : &m_boxes);
}

void ScaleMaintenance::present(const ScaleQuestion& q)
{
    // asked() goes out for every question; when m_answeredOutside is set, nothing is shown here.
    Q_EMIT asked(q);
    if (m_answeredOutside) return;
    if (q.isMessage()) {
        // News wait for nothing: scripted and printing dialogs show them as they come.
        if (q.kind == ScaleQuestion::Kind::Plain)
            m_dialogs.showMessage(q.text);
        else
            m_dialogs.inform(q.text, q.type);
        return;
    }
    // The QPointer drops a reply that comes after this object was destroyed.
    m_answers.present(q, [this, s = QPointer<ScaleMaintenance>(this)](int result, const QString&) {
        if (s) answer(result);
    });
}

void ScaleMaintenance::news(const QString& text, Dialogs::MessageKind type, ScaleQuestion::Kind kind)
{
    // Shown without waiting: the next operation may start while the box is open.
    present(ScaleQuestion::message(text, type, kind).fill(m_translator, m_dialogs));
}

void ScaleMaintenance::answer(int result)
{
    // A reply counts only while the clock question is open, so a late or second reply is ignored.
    if (m_op != Operation::AskSetClock) return;
    m_op = Operation::None;
    // Only the clock is wrong: the scale keeps its own time zone.
    if (result == m_question.yesResult()) setClock(QString::number(m_clockTz));
}

void ScaleMaintenance::readVersion()
{
    // The version read has its own deadline of 10100 ms; the other commands use begin()'s default.
    begin(Operation::ReadVersion, QByteArray("V"), 10100);
}

void ScaleMaintenance::readClock()
{
    begin(Operation::ReadClock, QByteArray("U\x00", 2));
}

void ScaleMaintenance::setClock(const QString& tzText)
{
    // A non-numeric or out-of-range zone throws here, before anything is sent, so any operation in
    // progress stays as it was.
    const int tz = fieldNumber(m_translator, tzText);
    if (tz < MinTimeZone || tz > MaxTimeZone)
        throw FlokaError(rangeMessage(m_translator, range("Zeitzone", MinTimeZone, MaxTimeZone)));
    QByteArray p("U\x01", 2);
    // "U" 0x01, one signed byte with the zone in hours, then the app clock's UNIX seconds as 32
    // bits.
    p.append(char(qint8(tz)));
    putU32(p, quint32(Clock::instance().now().toSecsSinceEpoch()));
    begin(Operation::SetClock, p);
}

void ScaleMaintenance::readSerial()
{
    // The link's stored serial number is cleared before the request, so it can only be filled by
    // what comes back now.
    m_link.forgetSerialNumber();
    begin(Operation::ReadSerial, QByteArray("S\x00", 2));
}

namespace {

QByteArray serialCommand(const QString& serial)
{
    const QByteArray sn = serial.toLatin1();
    QByteArray p("S\x01", 2);
    // "S" 0x01, a length byte, then the Latin-1 bytes: "AB12" is sent with length 4.
    p.append(char(quint8(sn.size())));
    return p + sn;
}

} // namespace

void ScaleMaintenance::writeSerial(const QString& serial)
{
    begin(Operation::WriteSerial, serialCommand(serial));
}

void ScaleMaintenance::writeSerialAndInitBluetooth(const QString& serial)
{
    // Reset so that an answer from an earlier write cannot decide this run.
    m_snAccepted = false;
    m_snAnswered = false;
    begin(Operation::SerialAndBluetooth, serialCommand(serial));
    // No time-out runs during the pause: the 100 ms pause alone decides the next step.
    m_timeout.stop();
    m_pause.start(100);
}

void ScaleMaintenance::switchBluetooth(bool on)
{
    // "A" 0x01 followed by 0x00 switches the module on and by 0x01 switches it off.
    begin(Operation::SwitchBluetooth, QByteArray("A\x01", 2) + char(on ? 0x00 : 0x01));
}

void ScaleMaintenance::sendModuleCommand(const QByteArray& bytes)
{
    begin(Operation::ModuleCommand, QByteArray("A") + bytes);
}

void ScaleMaintenance::initBluetooth()
{
    begin(Operation::InitBluetooth, QByteArray("B"));
}

void ScaleMaintenance::readParams()
{
    begin(Operation::ReadParams, QByteArray("P\x00", 2));
}

void ScaleMaintenance::writeParams(const ScaleParams& p)
{
    if (const auto r = p.outOfRange()) throw FlokaError(rangeMessage(m_translator, *r, true));
    // Out-of-range parameters throw, naming the field in the technician's terms, before any byte
    // is sent.
    begin(Operation::WriteParams, QByteArray("P\x01", 2) + p.writeRecord());
}

void ScaleMaintenance::onAnswer(const ScaleAnswer& a)
{
    using K = ScaleAnswer::Kind;
    // Kept before end() resets m_op, so the signals name the operation that was answered.
    const Operation op = m_op;
    switch (a.kind) {
    case K::Clock: {
        // An answer that fits no running operation is dropped and leaves that operation and its
        // time-out running.
        if (op != Operation::ReadClock && op != Operation::SetClock) return;
        end();
        const qint64 diff = qAbs(Clock::instance().now().toSecsSinceEpoch() - a.seconds);
        if (op == Operation::SetClock) {
            Q_EMIT clockSet(a.tz, a.seconds);
            Q_EMIT ended(op, true);
            return;
        }
        Q_EMIT clockRead(a.tz, a.seconds, diff);
        Q_EMIT ended(op, true);
        // Only a clock read off by more than 300 s asks: 301 s asks, 300 s does not. The m_op
        // check skips the question when a slot on ended() has already begun another operation.
        if (diff > 300 && m_op == Operation::None) {
            // Waits for answer(); no time-out runs meanwhile.
            m_op = Operation::AskSetClock;
            m_clockTz = a.tz;
            m_question = ScaleQuestion();
            m_question.kind = ScaleQuestion::Kind::SetScaleClock;
            m_question.clockDiff = diff;
            m_question.fill(m_translator, m_dialogs);
            present(m_question);
        }
        return;
    }
    case K::Version:
        if (op != Operation::ReadVersion) return;
        end();
        Q_EMIT versionRead(a.text);
        Q_EMIT ended(op, true);
        return;
    case K::Serial:
        if (op != Operation::ReadSerial) return;
        end();
        Q_EMIT serialRead(a.text);
        Q_EMIT ended(op, true);
        return;
    case K::SerialWritten:
        if (op != Operation::WriteSerial && op != Operation::SerialAndBluetooth) return;
        // The combined operation stays open; the pause callback reads m_snAccepted to choose
        // between "B" and failure.
        if (op == Operation::WriteSerial) end();
        m_snAnswered = true;
        m_snAccepted = a.accepted;
        Q_EMIT serialWritten(a.accepted);
        if (op == Operation::WriteSerial) Q_EMIT ended(op, true);
        news(a.accepted
                 ? m_translator.translate(
                       QStringLiteral("Seriennummer wurde übernommen! Bitte starten Sie die Waage neu."))
                 : m_translator.translate(QStringLiteral("Fehler: Seriennummer wurde nicht übernommen!")),
             Dialogs::ConfirmationMessage);
        return;
    case K::BluetoothInit:
        if (op != Operation::InitBluetooth && op != Operation::SerialAndBluetooth) return;
        // During the pause "B" has not been sent yet, so an answer of this kind then is not the
        // one awaited.
        if (op == Operation::SerialAndBluetooth && m_pause.isActive()) return; // not asked for yet
        end();
        Q_EMIT bluetoothInitialised();
        Q_EMIT ended(op, true);
        news(m_translator.translate(QStringLiteral("BT Init ok => Waage neustarten")),
             Dialogs::InformationMessage);
        return;
    case K::ModuleAnswer:
        if (op != Operation::SwitchBluetooth && op != Operation::ModuleCommand) return;
        end();
        Q_EMIT moduleAnswered(a.text);
        Q_EMIT ended(op, true);
        news(a.text, Dialogs::InformationMessage, ScaleQuestion::Kind::Plain);
        return;
    case K::Params: {
        if (op != Operation::ReadParams) return;
        end();
        const std::optional<ScaleParams> p = ScaleParams::fromAnswer(a.payload);
        // A Params answer that is too short or has the wrong header counts as failed, and ended()
        // reports false.
        if (p)
            Q_EMIT paramsRead(*p);
        else
            Q_EMIT failed(op);
        Q_EMIT ended(op, p.has_value());
        return;
    }
    case K::ParamsWritten:
        if (op != Operation::WriteParams) return;
        end();
        Q_EMIT paramsWritten();
        Q_EMIT ended(op, true);
        news(m_translator.translate(QStringLiteral("Parameter übermittelt")), Dialogs::InformationMessage);
        return;
    default:
        return;
    }
}

QString ScaleMaintenance::checkTimeZoneText(const QString& text)
{
    bool ok = false;
    int v = text.toInt(&ok);
    if (!ok) v = 0;
    // Out-of-range text comes back without its last character; text that is not a number is judged
    // as 0, so it stays whenever 0 lies in the range.
    if (v < MinTimeZone || v > MaxTimeZone) return text.left(text.size() - 1);
    return text;
}

int ScaleMaintenance::fieldNumber(Translator& translator, const QString& text)
{
    bool ok = false;
    // Spaces around the number are allowed; the error quotes the text as it was entered.
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw FlokaError(
            translator.translate(QStringLiteral("'%1' ist kein gültiger ganzzahliger Wert")).arg(text));
    return v;
}

QString ScaleMaintenance::rangeMessage(Translator& translator, const ScaleParams::Range& r, bool technician)
{
    return translator.translate(QStringLiteral("Der Wert für \"%1\" muss zwischen %2 und %3 liegen."))
        .arg(technician ? technicianTerm(translator, r.field) : translator.translate(r.field))
        .arg(r.lo)
        .arg(r.hi);
}

QString ScaleMaintenance::technicianTerm(Translator& translator, const QString& german)
{
    const QString own = translator.translate(german);
    // With no translation the German term stands alone; otherwise it reads "own (deutsch:
    // german)", so a technician can match either name.
    return own == german ? german : translator.translate(QStringLiteral("%1 (deutsch: %2)")).arg(own, german);
}

bool ScaleMaintenance::accessCodeMatches(const QString& entry)
{
    // A line "accesscode=" left empty must not open the service settings to an empty entry.
    QString code = Settings().value(Keys::DebugAccessCode);
    if (code.isEmpty()) code = QString::fromLatin1(Keys::DebugAccessCode.defaultValue);
    return entry == code;
}
