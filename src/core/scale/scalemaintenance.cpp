#include "core/scale/scalemaintenance.h"

#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/datamodule.h"
#include "core/scale/scalelink.h"
#include "core/scale/telegram.h"

using namespace Telegram;

namespace {

// About a second: the polls the readout window gives every maintenance answer.
constexpr int PollMs = 10;
constexpr int Polls = 101;

ScaleParams::Range range(const char* field, int lo, int hi)
{
    return {QString::fromUtf8(field), lo, hi};
}

} // namespace

std::optional<ScaleParams> ScaleParams::fromAnswer(const QByteArray& p)
{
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

bool ScaleMaintenance::readClock()
{
    m_link.readClock(true);
    return m_link.waitUntil([this] { return m_link.clockAnswered(); }, PollMs, Polls);
}

void ScaleMaintenance::setClock(const QString& tzText)
{
    const int tz = fieldNumber(m_dm, tzText);
    if (tz < MinTimeZone || tz > MaxTimeZone)
        throw FlokaError(rangeMessage(m_dm, range("Zeitzone", MinTimeZone, MaxTimeZone)));
    m_link.setClock(tz);
}

bool ScaleMaintenance::readSerial()
{
    return m_link.ReadSN();
}

void ScaleMaintenance::writeSerial(const QString& serial)
{
    m_link.writeSerialNumber(serial);
}

std::optional<bool> ScaleMaintenance::waitSerialAnswer()
{
    m_link.waitUntil([this] { return m_link.snAccepted() || m_link.snRefused(); }, PollMs, Polls);
    if (m_link.snAccepted()) return true;
    if (m_link.snRefused()) return false;
    return std::nullopt;
}

bool ScaleMaintenance::writeSerialAndInitBluetooth(const QString& serial)
{
    m_link.writeSerialNumber(serial);
    m_link.pause(100);
    if (!m_link.snAccepted()) return false;
    m_link.initBluetooth();
    return true;
}

void ScaleMaintenance::switchBluetooth(bool on)
{
    m_link.switchBluetooth(on);
}

bool ScaleMaintenance::initBluetooth()
{
    m_link.initBluetooth();
    return m_link.waitUntil([this] { return m_link.btInitDone(); }, PollMs, Polls);
}

std::optional<ScaleParams> ScaleMaintenance::readParams()
{
    m_link.requestParams();
    m_link.waitUntil([this] { return m_link.paramsReceived(); }, PollMs, Polls);
    if (!m_link.paramsReceived()) return std::nullopt;
    return ScaleParams::fromAnswer(m_link.params());
}

bool ScaleMaintenance::writeParams(const ScaleParams& p)
{
    if (const auto r = p.outOfRange()) throw FlokaError(rangeMessage(m_dm, *r));
    m_link.writeParams(p.writeRecord());
    return m_link.waitUntil([this] { return m_link.paramsWritten(); }, PollMs, Polls);
}

QString ScaleMaintenance::checkTimeZoneText(const QString& text)
{
    bool ok = false;
    int v = text.toInt(&ok);
    if (!ok) v = 0;
    if (v < MinTimeZone || v > MaxTimeZone) return text.left(text.size() - 1);
    return text;
}

int ScaleMaintenance::fieldNumber(Tdm& dm, const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) throw FlokaError(dm.tr(QStringLiteral("'%1' ist kein gültiger ganzzahliger Wert")).arg(text));
    return v;
}

QString ScaleMaintenance::rangeMessage(Tdm& dm, const ScaleParams::Range& r)
{
    return dm.tr(QStringLiteral("Der Wert für \"%1\" muss zwischen %2 und %3 liegen."))
        .arg(dm.tr(r.field))
        .arg(r.lo)
        .arg(r.hi);
}

bool ScaleMaintenance::accessCodeMatches(const QString& entry)
{
    // A line "accesscode=" left empty must not open the service settings to an empty entry.
    QString code = Settings().value(Keys::DebugAccessCode);
    if (code.isEmpty()) code = QString::fromLatin1(Keys::DebugAccessCode.defaultValue);
    return entry == code;
}
