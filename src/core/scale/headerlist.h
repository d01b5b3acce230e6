#pragma once

#include "core/scale/scaleanswer.h"
#include "core/scale/scalelists.h"

#include <QList>
#include <functional>

class ReadoutLedger;

// The header list of one request, as it arrives: start, records, end. Only telegrams of the list
// that was asked for change it; anything else is reported to the caller, which logs and ignores
// it. Once complete the rows are a value that no later telegram touches.
class HeaderListReceiver
{
public:
    enum class Phase {
        Idle,       // nothing asked for
        Requested,  // asked for; its start has not come yet
        Receiving,  // between its start and its end
        Damaged,    // receiving, but a telegram of it was lost or cut short
        Complete,   // ended whole
        Incomplete, // ended, but cannot be trusted
    };
    // What a telegram did to the list.
    enum class Effect { Taken, Ignored, Damaged };
    // How a listed number relates to what the database holds for this scale.
    enum class Stored { No, Same, OtherStart };
    using StoredCheck = std::function<Stored(qint64 id, qint64 ut)>;
    // What the database holds for scale sn; a stored series without a start counts as the same.
    static StoredCheck storedIn(ReadoutLedger& ledger, const QString& sn);

    // A new request: everything of an earlier one is forgotten. droppedSoFar: the frame parser's
    // count of dropped telegrams now, so that a drop during this list is noticed at its end.
    void request(int droppedSoFar);
    Effect start();
    // offset: added to the scale's numbers; stored: what the database holds.
    Effect records(const ScaleAnswer& a, qint64 offset, const StoredCheck& stored);
    Effect end(int droppedSoFar);
    // The list's wait ran out: whatever came is not a list.
    void giveUp();

    Phase phase() const { return m_phase; }
    bool complete() const { return m_phase == Phase::Complete; }
    bool finished() const { return m_phase == Phase::Complete || m_phase == Phase::Incomplete; }
    bool inList() const { return m_phase == Phase::Receiving || m_phase == Phase::Damaged; }
    // Listed series, in the scale's order: those the database lacks.
    const QList<HeaderRow>& rows() const { return m_rows; }
    // Anzahl of the last row listed; 0 when none.
    int newDataCount() const { return m_rows.isEmpty() ? 0 : m_rows.last().anzahl; }
    // Numbers the scale listed with another start than the series stored (or listed) under them.
    const QList<qint64>& otherStarts() const { return m_otherStarts; }
    // Their rows as listed, for storing them beside the stored ones when the farmer wants both.
    const QList<HeaderRow>& otherRows() const { return m_otherRows; }
    // Numbers the last records telegram repeated (the same series listed again).
    const QList<qint64>& repeatedInLast() const { return m_repeats; }
    // Why the list could not be trusted, for the technician.
    QString damage() const { return m_damage; }

private:
    void damaged(const QString& why);

    Phase m_phase = Phase::Idle;
    int m_droppedBase = 0;
    QList<HeaderRow> m_rows;
    QList<qint64> m_otherStarts;
    QList<HeaderRow> m_otherRows;
    QList<qint64> m_repeats;
    QString m_damage;
};
