/*
 * Runs the live chick weighing on a 100 ms single-shot timer. tick checks the watchdogs and reads
 * waiting bytes into a line buffer; each complete line goes to evaluateLine, which applies the
 * balance format and the stability test and then drives the state machine in evaluateWeight. The
 * states lead from Start through CheckTare and PlaceAnimals to Weighing, where placing or removal
 * records single animals into the slot of the current series number. endSeries stores that slot
 * through ChickSeries and advances the number. FormActivate starts the timer, windowClosed stops
 * it, and the window's fields, mode and configuration arrive through setters.
 */
#include "core/chick/chicksession.h"

#include "core/app/appinfo.h"
#include "core/app/clock.h"
#include "core/app/dialogs.h"
#include "core/app/settings.h"
#include "core/chick/beeper.h"
#include "core/db/appcontext.h"
#include "core/i18n/translator.h"
#include "core/scale/comports.h"

#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>
#include <cmath>

namespace {

bool isZero(double w)
{
    // Anything within 0.1 g of 0 counts as an empty pan: -0.05 and 0.09 are zero, 0.1 is not.
    return std::fabs(w) < 0.1;
}

// A field's text as a number; false when it holds none.
bool numberOf(const QString& text, double* value)
{
    bool ok = false;
    // Both decimal separators are accepted, so " 12,5" and "12.5" both give 12.5; an empty or
    // non-numeric text gives false and leaves *value unchanged.
    const double v = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok && value) *value = v;
    return ok;
}

} // namespace

// The slots vector has kMaxSeries + 1 entries, so every series number from 0 to kMaxSeries indexes
// its own slot without an offset.
ChickSession::ChickSession(AppContext& dm, Dialogs& dialogs, Beeper& beeper, QObject* parent)
    : QObject(parent), m_dm(dm), m_dialogs(dialogs), m_beeper(beeper), m_slots(std::size_t(kMaxSeries + 1))
{
    m_port.setBaud(9600);
    m_port.setPort(7);
    m_port.setParity(QLatin1Char('n'));
    m_port.setBit(8);
    m_port.setFlags(0);
    // Single-shot: tick restarts the timer itself once its work is done, so a slow tick never
    // overlaps the next one.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &ChickSession::tick);
}

ChickSession::~ChickSession()
{
    m_timer.stop();
    m_port.CloseCom();
}

QString ChickSession::tr(const QString& german) const
{
    return m_dm.tr(german);
}

QLocale ChickSession::uiLocale() const
{
    // Numbers and dates the user reads follow the window's language, whatever the system says.
    static const QLocale::Language kLanguages[] = {QLocale::Chinese, QLocale::German, QLocale::English,
                                                   QLocale::Russian, QLocale::Spanish};
    // m_langPos indexes kLanguages; a position outside 0 to 4 falls back to German.
    QLocale locale(m_langPos >= 0 && m_langPos < 5 ? QLocale(kLanguages[m_langPos])
                                                   : QLocale(QLocale::German));
    // Without a group separator, 1234.5 shows as "1234,50" in German, with no thousands dot.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString ChickSession::weightText(double grams, int decimals) const
{
    return uiLocale().toString(grams, 'f', decimals);
}

QString ChickSession::gramsText(double grams) const
{
    return tr(QStringLiteral("%1 g")).arg(weightText(grams, kWeightDecimals));
}

void ChickSession::FormActivate()
{
    m_dataReceived = false;
    const Settings s;
    m_port.setAddress(PortAddress::parse(s.value(Keys::BalanceComport)));
    bool ok = false;
    m_konst = s.value(Keys::BalanceStability).trimmed().toInt(&ok);
    // The configuration window lets 0 to 32 in; anything else (an edited file) is the default.
    if (!ok || m_konst < 0 || m_konst > StabilityRing::kSize) m_konst = 10;
    // An unknown model gives a null format. readPort then keeps no characters and evaluateLine
    // accepts nothing, so after this one message nothing is weighed until the setting changes.
    m_format = BalanceLine::formatNamed(s.value(Keys::BalanceModel));
    if (!m_format)
        m_dialogs.showError(
            tr(QStringLiteral("Die Einstellung [kern] scale nennt die Waage \"%1\", die das Programm "
                              "nicht kennt (bekannt: %2). Es wird nichts gewogen."))
                .arg(s.value(Keys::BalanceModel), BalanceLine::formatNames().join(QStringLiteral(", "))));
    m_mode = ChickModes::fromSetting(s.value(Keys::BalanceMode));
    m_langPos = m_dm.translator().startLanguage(s.value(Keys::LangChick));
    Q_EMIT seriesListChanged();
    Q_EMIT modeChanged(m_mode);
    // The watchdog starts full, so "not found" appears only after kWatchdog ticks (5 s) without a
    // character.
    m_watchdog = kWatchdog;
    // The ring restarts with the constant just read, so readings from an earlier opening do not
    // count toward stability.
    m_ring.restart(m_konst);
    // Numbering restarts at 1 on each opening; storeSeries moves past numbers the house already
    // holds.
    m_seriesNumber = 1;
    m_lastStored = 0;
    m_sessionFull = false;
    // This runs after the number is reset, so it clears slot 1.
    slot().clear();
    m_count = 0;
    m_startSet = false;
    m_removalSeen = false;
    m_restartRequested = false;
    m_tolerance = 5.0;
    m_maxAnimal = 60.0;
    m_line.clear();
    // A window opened again starts its procedure from the beginning.
    setState(ChickState::Start);
    Q_EMIT versionLine(AppInfo::versionLine(tr(QStringLiteral("Version")), tr(QStringLiteral("vom"))));
    // m_active is what lets tick restart the timer; windowClosed clears it, and the timer then
    // stays off.
    m_active = true;
    m_timer.start();
}

void ChickSession::windowClosed()
{
    m_active = false;
    m_timer.stop();
    m_port.CloseCom();
    setState(ChickState::Halted);
}

void ChickSession::setState(ChickState s)
{
    m_state = s;
}

void ChickSession::setStatus(const QString& text)
{
    m_status = text;
    Q_EMIT statusChanged(text);
}

void ChickSession::beep(int hz, int ms)
{
    m_beeper.beep(hz, ms);
}

void ChickSession::setSeriesNumber(int n)
{
    // Bounded to 0..kMaxSeries, the indices m_slots holds, so slot() stays inside the vector.
    m_seriesNumber = qBound(0, n, kMaxSeries);
}

void ChickSession::applyConfiguration(int konst, int port, bool restartStability)
{
    applyConfiguration(konst, PortAddress::com(port), restartStability);
}

void ChickSession::applyConfiguration(int konst, const PortAddress& port, bool restartStability)
{
    // Same range as in FormActivate: 0 to StabilityRing::kSize, otherwise 10.
    m_konst = (konst < 0 || konst > StabilityRing::kSize) ? 10 : konst;
    // The ring is not restarted here but at the next accepted line in evaluateLine, which then
    // uses the new constant.
    if (restartStability) m_restartRequested = true;
    m_port.CloseCom();
    m_port.setAddress(port);
    // Bytes that arrived before the reopen are dropped, so only lines sent from now on are read.
    if (m_port.OpenCom()) m_port.discardInput();
}

bool ChickSession::portListed() const
{
    const PortAddress a = m_port.address();
    switch (a.kind()) {
    case PortAddress::Kind::Com:
        return ComPorts::XComPort(a.comNumber());
    case PortAddress::Kind::Device:
        return QFileInfo::exists(a.devicePath());
    case PortAddress::Kind::Tcp:
    case PortAddress::Kind::Bluetooth:
        // A network or Bluetooth address has nothing to look up, so an open connection is what
        // counts.
        return m_port.isOpen();
    case PortAddress::Kind::None:
        break;
    }
    return false;
}

void ChickSession::reopenPort()
{
    m_port.CloseCom();
    if (m_port.OpenCom()) m_port.discardInput();
    m_line.clear();
    m_dataReceived = false;
}

// --- the tick ---

void ChickSession::tick()
{
    // Stopped first; it is started again at the end only while the session is active.
    m_timer.stop();
    m_dataReceived = false;
    const int waiting = m_port.GetInCount();
    checkWatchdogs();
    // A count of 1 to 1999 is read; 0 means nothing arrived, and kBacklog or more is discarded
    // below.
    if (waiting > 0 && waiting < kBacklog && m_watchdog != 0) {
        readPort(waiting);
    } else {
        // A backlog this long piled up while nobody read: old readings, not the live weight.
        if (waiting >= kBacklog) m_port.discardInput();
        const bool wasOpen = m_port.isOpen();
        // OpenCom is tried on every tick that does not read; wasOpen shows a fresh open, whose
        // buffered bytes are then dropped.
        const bool open = m_port.OpenCom();
        if (open && !wasOpen) m_port.discardInput();
        // A network or Bluetooth line still connecting is not yet missing.
        if ((!open && !m_port.connecting()) || m_watchdog == 0)
            setStatus(tr(QStringLiteral("Comport nicht gefunden")));
    }
    if (m_active) m_timer.start();
}

void ChickSession::checkWatchdogs()
{
    // Both counters run down once per tick and stop at 0; m_countdown is the procedure's time
    // limit, where 50 ticks are 5 s.
    m_countdown = qMax(0, m_countdown - 1);
    m_watchdog = qMax(0, m_watchdog - 1);
    if (m_watchdog != 0) return;
    m_dataReceived = false;
    // After the message the watchdog restarts at 10, so the status is set again every 10 ticks (1
    // s) while the balance stays silent.
    m_watchdog = 10;
    if (portListed())
        setStatus(tr(QStringLiteral("Waage nicht gefunden")));
    else
        setStatus(tr(QStringLiteral("Comport nicht gefunden")));
}

void ChickSession::readPort(int waiting)
{
    Q_UNUSED(waiting);
    // The loop drains everything waiting, including bytes that arrive during it; every character
    // resets the watchdog, even one the format does not keep.
    while (m_port.GetInCount() > 0) {
        const char c = char(m_port.ReadChar());
        m_watchdog = kWatchdog;
        if (c == '\n') {
            // A line stops growing at kMaxKept + 1 bytes and is then dropped at its newline rather
            // than evaluated as a truncated reading.
            if (m_line.size() <= BalanceLine::kMaxKept) evaluateLine(m_line);
            m_line.clear();
        } else if (m_format && m_format->keeps(c) && m_line.size() <= BalanceLine::kMaxKept) {
            m_line.append(c);
        }
    }
}

void ChickSession::evaluateLine(const QByteArray& kept)
{
    if (!m_format) return;
    const BalanceLine::Reading r = m_format->evaluate(kept);
    if (!r.accepted) return;
    double weight = r.weight;
    // A restart asked for by applyConfiguration happens before this reading is tested, so the
    // reading already counts under the new constant.
    if (m_restartRequested) {
        m_ring.restart(m_konst);
        m_restartRequested = false;
    }
    // With constant 0 the line's own marks decide, and only marks equal to 1 count as stable;
    // otherwise the ring decides from its recent readings.
    m_stable = m_konst != 0 ? m_ring.isStable(weight) : r.marks == 1;
    // The reading in the window's number format, like every other weight it shows.
    const QString text = weightText(r.weight, kWeightDecimals);
    // The unit is appended only to a stable reading, so a bare number shows that the weight is
    // still moving.
    Q_EMIT liveWeight(m_stable ? tr(QStringLiteral("%1 g")).arg(text) : text);
    evaluateWeight(weight, m_stable);
    Q_EMIT stateShown(m_state);
    // Set only after an accepted line; tick clears it when it starts, so it tells whether the
    // latest tick read an accepted line.
    m_dataReceived = true;
}

// --- the procedure ---

void ChickSession::evaluateWeight(double weight, bool stabil)
{
    const bool zero = isZero(weight);
    switch (m_state) {
    case ChickState::Start:
        // Start lasts for one reading: it sets a 50-tick limit for the tare check and clears the
        // animal count.
        m_countdown = 50;
        setState(ChickState::CheckTare);
        setStatus(tr(QStringLiteral("Warten. Tara überprüfen")));
        m_count = 0;
        break;
    case ChickState::CheckTare:
        // If no stable empty pan came within those 50 ticks, the procedure starts over.
        if (m_countdown == 0) {
            setState(ChickState::Start);
        } else if (stabil && zero) {
            setState(ChickState::PlaceAnimals);
            m_countdown = 50;
            m_placedBeep = false;
            setStatus(tr(QStringLiteral("Legen Sie die Tiere auf die Waage")));
        }
        if (m_watchdog == 0) setState(ChickState::Start);
        break;
    case ChickState::PlaceAnimals:
        if (m_countdown == 0) setState(ChickState::Start);
        if (stabil) {
            // m_placedBeep makes the double beep and the flag reset happen once per entry into
            // this state.
            if (!m_placedBeep) {
                beep(1000, 80);
                beep(1000, 80);
                m_placedBeep = true;
                setStatus(tr(QStringLiteral("Legen Sie die Tiere auf die Waage")));
                m_started = false;
                m_promptBeeped = false;
                if (m_countdown == 0) setState(ChickState::Start);
            }
            // An empty pan keeps setting the limit back to 50; a stable nonzero load spends one
            // more step per reading, on top of the drop per tick in checkWatchdogs.
            m_countdown = zero ? 50 : qMax(0, m_countdown - 1);
            if (!fieldsValid()) {
                setStatus(tr(QStringLiteral("Bitte Einstellungen ausfüllen")));
                m_countdown = 50;
            } else {
                setStatus(tr(QStringLiteral("Legen Sie die Tiere auf die Waage")));
                readFields();
                if (!zero) {
                    setState(ChickState::Weighing);
                    m_countdown = 50;
                    // The first stable nonzero load becomes the reference, the load from which
                    // removal measures each chick as a drop.
                    m_reference = weight;
                    Q_EMIT brutto(gramsText(weight));
                } else if (m_countdown == 0) {
                    setState(ChickState::Start);
                }
            }
        }
        if (m_watchdog == 0) setState(ChickState::Start);
        break;
    case ChickState::Weighing:
        if (fieldsValid()) {
            readFields();
            if (m_mode == ChickMode::Placing) {
                // Placing: the chicks go onto the pan one by one, none is lifted off a crate.
                setStatus(m_started ? tr(QStringLiteral("Bitte legen Sie das nächste Küken auf die Waage"))
                                    : tr(QStringLiteral("Bitte legen Sie ein Küken auf die Waage, um die "
                                                        "Wiegung zu starten")));
                // The two-tone prompt sounds once before the first chick; m_promptBeeped is reset
                // on each entry into PlaceAnimals.
                if (!m_started && !m_promptBeeped) {
                    beep(800, 50);
                    beep(1200, 150);
                    m_promptBeeped = true;
                }
            } else if (!m_started) {
                setStatus(tr(QStringLiteral("Bitte heben Sie ein Tier an um die Wiegung zu starten")));
                if (!m_promptBeeped) {
                    beep(800, 50);
                    beep(1200, 150);
                    m_promptBeeped = true;
                }
            } else {
                setStatus(tr(QStringLiteral("Bitte heben Sie ein Tier an, um die Wiegung fortzusetzen")));
            }
            showStandardLines();
            // A weight within the tolerance of empty is an empty pan, not an animal, and a
            // negative one is a tared bowl lifted off.
            if (m_mode == ChickMode::Placing && stabil && weight >= m_tolerance) followProcedure(weight);
            // Removal gets every nonzero reading, stable or not: weighInMode reacts to a drop
            // below the tare at once but checks stability before it records.
            if (m_mode == ChickMode::Removal && weight != 0) weighInMode(weight, m_mode);
        } else {
            setStatus(tr(QStringLiteral("Bitte Einstellungen ausfüllen")));
        }
        if (m_watchdog == 0) setState(ChickState::Start);
        break;
    case ChickState::Recorded:
        // In mode "0" the animal just recorded still lies on the pan: the next one counts only
        // once the pan was cleared. Mode "1" weighs by removal and compares with the rest.
        if (!m_removalSeen &&
            (m_mode == ChickMode::Placing ? std::fabs(weight) < m_tolerance
                                          : std::fabs(weight - m_reference) < m_tolerance)) {
            // The short beep says the pan was cleared, or the load settled back at the reference,
            // so the next animal may count.
            beep(700, 10);
            setState(ChickState::Weighing);
        }
        break;
    case ChickState::SeriesStored:
        m_watchdog = kWatchdog;
        // Storing is done; a stable reading within 5 g of zero starts the tare check of the next
        // series.
        if (stabil && std::fabs(weight) < 5.0) setState(ChickState::CheckTare);
        break;
    case ChickState::SeriesComplete:
        // Once the load is within tolerance of the last reference, the series ends; m_removalSeen
        // keeps that decision for later readings.
        if (std::fabs(weight - m_reference) < m_tolerance) m_removalSeen = true;
        if (m_removalSeen) {
            if (slot().recorded == 1) slot().recordedCount = m_count;
            // With no animal counted, nothing is stored and the procedure restarts.
            if (m_count > 0)
                endSeries();
            else
                setState(ChickState::Start);
        }
        break;
    case ChickState::Halted:
        break;
    }
}

bool ChickSession::fieldsValid() const
{
    // A field that holds no number counts as not filled in.
    return !m_tareText.trimmed().isEmpty() && !m_houseText.trimmed().isEmpty() &&
           numberOf(m_tareText, nullptr) && numberOf(m_houseText, nullptr);
}

void ChickSession::readFields()
{
    numberOf(m_tareText, &m_tare);
    double house = 0;
    numberOf(m_houseText, &house);
    // The house number is truncated: a field reading 12.9 gives house 12.
    slot().house = int(house);
}

void ChickSession::showStandardLines()
{
    ChickSlot& s = slot();
    // The tare the end test of mode "1" compares with is the series' own, which stays 0.
    m_tare = s.tare;
    // The net weight is what the recorded animals weigh together, in both modes.
    double sum = 0;
    for (double w : s.weights)
        sum += w;
    s.net = sum;
    // Two weighings of 41.5 and 42.5 give a net of 84 and an average of 42; a series without
    // weighings shows 0.
    s.average = s.weights.isEmpty() ? 0 : s.net / s.weights.size();
    Q_EMIT results(gramsText(s.average), gramsText(s.net));
}

void ChickSession::markStart(bool setSlotStart)
{
    if (m_startSet) return;
    m_startSet = true;
    const QDateTime now = Clock::instance().now();
    // With setSlotStart the start is the first weighing's time; m_startSet limits this to once per
    // series, until endSeries or discardSeries clears it.
    if (setSlotStart || !slot().start.isValid()) slot().start = now;
    Q_EMIT logLine(tr(QStringLiteral("Startdatum: %1")).arg(uiLocale().toString(now, QLocale::ShortFormat)));
}

void ChickSession::record(double weight)
{
    const QDateTime now = Clock::instance().now();
    m_started = true;
    ChickSlot& s = slot();
    s.recorded = 1;
    beep(1000, 200);
    s.weights.append(weight);
    s.times.append(now);
    s.last = now;
    ++m_count;
    Q_EMIT logLine(QString::number(m_count) + QLatin1Char('.') + QLatin1Char(' ') +
                   weightText(weight, kWeightDecimals));
    showStandardLines();
    // Placing one chick at a time, what went onto the pan in all is the series' gross weight:
    // never less than the net of the chicks recorded.
    if (m_mode == ChickMode::Placing) Q_EMIT brutto(gramsText(s.net));
}

void ChickSession::followProcedure(double gewicht)
{
    markStart(true);
    // In placing mode the stable weight itself is the animal; Recorded then waits for the pan to
    // read below the tolerance.
    record(gewicht);
    setStatus(tr(QStringLiteral("Küken Nr. %1 gewogen")).arg(m_count));
    slot().recordedCount = m_count;
    setState(ChickState::Recorded);
    // At kMaxWeighings (1001) weighings the series is stored at once.
    if (slot().full()) seriesFull();
}

void ChickSession::weighInMode(double weight, ChickMode modus)
{
    if (modus != ChickMode::Removal) return;
    // With the tare at 0, a reading of -5 g or less means the crate was lifted off: the series
    // ends, or nothing happens if no animal was counted.
    if (weight <= m_tare - 5.0) {
        if (m_count > 0) {
            if (slot().recorded == 1) slot().recordedCount = m_count;
            endSeries();
        }
        return;
    }
    if (!m_stable || !fieldsValid()) return;
    // The drop from the reference is the chick: a reference of 850.0 and a reading of 808.4 give
    // 41.6 g, recorded only when it lies above the tolerance (5) and below m_maxAnimal (60).
    const double d = m_reference - weight;
    if (!(d > m_tolerance && d < m_maxAnimal)) return;
    markStart(true);
    record(d);
    // The new reading becomes the reference, so each chick is measured against the load left after
    // the one before it.
    m_reference = weight;
    if (m_count < slot().recordedCount) {
        setState(ChickState::Recorded);
    } else {
        if (slot().recorded == 1) slot().recordedCount = m_count;
        setStatus(tr(QStringLiteral("%1. Fertig")).arg(m_status));
        setState(ChickState::SeriesComplete);
        beep(1000, 100);
        beep(1000, 100);
    }
    if (slot().full()) seriesFull();
}

void ChickSession::seriesFull()
{
    endSeries();
    // The end of the session says more than the end of its last series.
    if (m_sessionFull) return;
    setStatus(tr(QStringLiteral("Die Messreihe ist voll und wurde gespeichert. Maximale Anzahl Wägungen: %1"))
                  .arg(ChickSlot::kMaxWeighings));
}

bool ChickSession::endSeries()
{
    // The last series number is used up: "Abschließen" must not store that series again.
    if (m_sessionFull) {
        setStatus(sessionFullText());
        return true;
    }
    // SeriesStored is set before the store; if storing fails, the slot keeps its weighings while
    // the state already waits for an empty pan.
    setState(ChickState::SeriesStored);
    // A series without a weighing has nothing to store: it would only be an empty row.
    if (slot().weights.isEmpty()) {
        setStatus(tr(QStringLiteral("Keine Wägung in dieser Messreihe: nichts gespeichert")));
        m_removalSeen = false;
        m_startSet = false;
        m_count = 0;
        return true;
    }
    // A series the database refused stays in the window: "Abschließen" tries again, and
    // closing still asks about it.
    if (!storeSeries()) return false;
    Q_EMIT seriesListChanged();
    m_removalSeen = false;
    m_startSet = false;
    m_count = 0;
    // Storing series 1000 uses up the session: the slot is cleared, the procedure halts, and any
    // later endSeries only repeats the message.
    if (m_seriesNumber >= kMaxSeries) {
        m_sessionFull = true;
        slot().clear();
        setState(ChickState::Halted);
        setStatus(sessionFullText());
        return true;
    }
    // The number advances only after a successful store, so a refused series keeps its number for
    // the next try.
    ++m_seriesNumber;
    slot().clear();
    return true;
}

bool ChickSession::hasUnstoredWeighings() const
{
    // A full session has no unstored weighings, because its last slot was cleared after storing.
    return !m_sessionFull && !currentSlot().weights.isEmpty();
}

void ChickSession::discardSeries()
{
    QStringList weights;
    for (double w : currentSlot().weights)
        weights << QString::number(w, 'f', 2);
    // The weights are logged with two decimals before the slot is cleared, in the same form
    // storeSeries uses on failure.
    m_dm.logIfPossible(QStringLiteral("Kükenserie verworfen: %1").arg(weights.join(QLatin1Char(' '))));
    slot().clear();
    m_count = 0;
    m_startSet = false;
    m_removalSeen = false;
    setState(ChickState::Start);
}

QString ChickSession::sessionFullText() const
{
    return tr(QStringLiteral("Diese Sitzung hat die höchste Zahl an Messreihen erreicht. Bitte das "
                             "Fenster schließen und neu öffnen."));
}

bool ChickSession::storeSeries()
{
    int stored = 0;
    QString error;
    if (!ChickSeries::storeSeries(m_dm, m_dm.eventLog(), slot(), m_seriesNumber, &stored, &error)) {
        // Shown once the balance's telegram is handled: no box opens inside the line's handling.
        QMetaObject::invokeMethod(
            this, [this, error] { m_dialogs.showError(error); }, Qt::QueuedConnection);
        return false;
    }
    // This can differ from m_seriesNumber when the house already held that number.
    m_lastStored = stored;
    return true;
}

ChickMode ChickSession::nextMode(ChickMode current)
{
    const ChickMode next = ChickModes::next(current);
    // Written before it is announced, so the next FormActivate reads the new mode back.
    Settings().setValue(Keys::BalanceMode, ChickModes::toSetting(next));
    m_mode = next;
    Q_EMIT modeChanged(next);
    return next;
}

bool ChickSession::sendTare()
{
    // A single "t" is written and flushed at once; the result is what write returned.
    const bool ok = m_port.write(QStringLiteral("t"));
    m_port.flush();
    return ok;
}

QString ChickSession::timeZoneMessage() const
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid()) return tr(QStringLiteral("unbekannt"));
    const QDateTime now = Clock::instance().now();
    // In daylight time the result is the negated daylight offset in minutes (3600 s gives "-60");
    // otherwise it is the long standard name, or "unknown" when that name is empty.
    if (zone.isDaylightTime(now)) return QString::number(-zone.daylightTimeOffset(now) / 60);
    const QString name = zone.displayName(QTimeZone::StandardTime, QTimeZone::LongName);
    return name.isEmpty() ? tr(QStringLiteral("unbekannt")) : name;
}

void ChickSession::generateTestData(int count)
{
    // Seeded from the current time, so each run gives different values.
    QRandomGenerator rng(quint32(Clock::instance().now().toMSecsSinceEpoch()));
    // At most kMaxSeries series, one in each slot from 1 to n, each stored under its own number.
    const int n = qMin(count, kMaxSeries);
    for (int k = 1; k <= n; ++k) {
        ChickSlot& s = m_slots[std::size_t(k)];
        // Averages lie between 41.00 and 90.98: bounded(50) gives 0..49, plus 40, plus 1.00..1.98
        // from the second term.
        s.average = rng.bounded(50) + 40 + (rng.bounded(99) + 100) / 100.0;
        s.tare = rng.bounded(100) + 150;
        s.last = Clock::instance().now();
        s.net = s.recordedCount * s.average;
        m_seriesNumber = k;
        storeSeries();
    }
    Q_EMIT seriesListChanged();
    // The number is left at 0, so until FormActivate or setSeriesNumber changes it, slot() refers
    // to slot 0.
    m_seriesNumber = 0;
}
