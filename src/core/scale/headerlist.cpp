/*
 * Follows one header list through Requested, then Receiving or Damaged, and finally Complete or
 * Incomplete. request resets everything. start opens the list. records sorts each listed series
 * into new rows, series stored or listed under another start, or repeats. end or giveUp closes the
 * list, and any damage empties the rows, so only a whole list yields rows. The dropped-telegram
 * count taken at request is compared at end to catch losses in between.
 */
#include "core/scale/headerlist.h"

#include "core/db/readoutledger.h"

using namespace Telegram;

HeaderListReceiver::StoredCheck HeaderListReceiver::storedIn(ReadoutLedger& ledger, const QString& sn)
{
    // The ledger is captured by reference, so it must outlive the returned check. Example: stored
    // starts {0} give Same, {1700} with ut 1800 give OtherStart, and no starts give No.
    return [&ledger, sn](qint64 id, qint64 ut) {
        const QList<qint64> starts = ledger.storedStarts(id, sn);
        if (starts.isEmpty()) return Stored::No;
        return starts.contains(0) || starts.contains(ut) ? Stored::Same : Stored::OtherStart;
    };
}

void HeaderListReceiver::request(int droppedSoFar)
{
    m_phase = Phase::Requested;
    m_droppedBase = droppedSoFar;
    m_rows.clear();
    m_otherStarts.clear();
    m_otherRows.clear();
    m_damage.clear();
}

void HeaderListReceiver::damaged(const QString& why)
{
    // Only the first damage is recorded; a list that is already Damaged keeps its first reason,
    // and damage outside a list is ignored.
    if (m_phase == Phase::Receiving) {
        m_phase = Phase::Damaged;
        m_damage = why;
    }
}

HeaderListReceiver::Effect HeaderListReceiver::start()
{
    // A start while nothing is requested, or after the list has ended, leaves the phase alone.
    if (m_phase == Phase::Requested) {
        m_phase = Phase::Receiving;
        return Effect::Taken;
    }
    if (inList()) {
        // A second start inside one list: its end or part of it went missing.
        damaged(QStringLiteral("Listenanfang doppelt erhalten"));
        return Effect::Damaged;
    }
    return Effect::Ignored;
}

HeaderListReceiver::Effect HeaderListReceiver::records(const ScaleAnswer& a, qint64 offset,
                                                       const StoredCheck& stored)
{
    // Cleared before the phase check, so repeatedInLast always describes only the latest records
    // telegram.
    m_repeats.clear();
    if (!inList()) return Effect::Ignored;
    Effect effect = Effect::Taken;
    // A short telegram still has its records taken; the damage only decides the outcome at end.
    if (!a.complete) {
        // Fewer records than announced: the missing ones would never be offered again.
        damaged(QStringLiteral("%1 Einträge angekündigt, %2 Bytes erhalten")
                    .arg(a.announced)
                    .arg(a.payload.size() - 3));
        effect = Effect::Damaged;
    }
    for (const HeaderRecord& h : a.records) {
        const qint64 id = qint64(h.id) + offset;
        // A series with no entries is never listed.
        if (h.anzahl == 0) continue;
        // Without a check, every series counts as not stored.
        const Stored s = stored ? stored(id, qint64(h.ut)) : Stored::No;
        if (s == Stored::Same) continue;
        const HeaderRow* same = nullptr;
        for (const HeaderRow& r : m_rows)
            if (r.id == id) same = &r;
        HeaderRow r;
        r.id = id;
        r.ut = h.ut;
        r.tz = h.tz;
        r.zeit = localTime(h.ut, h.tz);
        r.addr = h.addr;
        r.anzahl = h.anzahl;
        r.stall = h.stall;
        // Example: id 5 was listed with ut 100 and now arrives with ut 200. It joins otherStarts,
        // and otherRows once per (id, ut), while the first row stays in m_rows.
        if (s == Stored::OtherStart || (same && same->ut != qint64(h.ut))) {
            if (!m_otherStarts.contains(id)) m_otherStarts << id;
            bool known = false;
            for (const HeaderRow& o : m_otherRows)
                known = known || (o.id == id && o.ut == r.ut);
            if (!known) m_otherRows << r;
            continue;
        }
        if (same) {
            m_repeats << id; // the same record again: listed once
            continue;
        }
        m_rows.append(r);
    }
    return effect;
}

HeaderListReceiver::Effect HeaderListReceiver::end(int droppedSoFar)
{
    if (!inList()) return Effect::Ignored;
    // A telegram dropped on the line between the request and this end was part of the list:
    // its series would go unlisted. Such a list is no list.
    const int lost = droppedSoFar - m_droppedBase;
    // Only a list still Receiving takes this reason, so an earlier, more specific one is kept.
    if (lost > 0 && m_phase == Phase::Receiving)
        damaged(QStringLiteral("%1 Telegramm(e) verworfen").arg(lost));
    if (m_phase == Phase::Damaged) {
        m_phase = Phase::Incomplete;
        // Only the rows are dropped; otherStarts, otherRows and the damage text stay readable.
        m_rows.clear();
        return Effect::Damaged;
    }
    m_phase = Phase::Complete;
    return Effect::Taken;
}

void HeaderListReceiver::giveUp()
{
    // A complete list is final; a late time-out does not undo it.
    if (m_phase == Phase::Complete) return;
    // An earlier reason is kept. Otherwise the reason depends on whether the start ever came.
    if (m_damage.isEmpty())
        m_damage = m_phase == Phase::Requested ? QStringLiteral("keine Antwort")
                                               : QStringLiteral("Listenende fehlt");
    m_phase = Phase::Incomplete;
    m_rows.clear();
}
