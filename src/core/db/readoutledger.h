#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class AppContext;

// What the database knows of a scale's series for a readout: whether a number is stored and
// with which start, and the series a readout set out to store and has not stored yet. Those
// are asked for again by every later readout, whatever their start, until they are stored.
class ReadoutLedger
{
public:
    explicit ReadoutLedger(AppContext& dm) : m_dm(dm) {}

    // Every start stored under this number for this scale (kept both when the scale reused the
    // number); 0 for one stored without a start.
    QList<qint64> storedStarts(qint64 id, const QString& sn);
    // The highest number stored for this scale; nothing when none.
    std::optional<qint64> highestStored(const QString& sn);
    // The readout sets out to store these series (number, start). Throws DbError.
    void setPending(const QString& sn, const QList<std::pair<qint64, qint64>>& series);
    // The series is stored; part of the transaction that stores it. Throws DbError.
    void clearPending(const QString& sn, qint64 id);
    // The earliest start of a series set out to store and not stored; nothing when none.
    std::optional<qint64> oldestPendingStart(const QString& sn);
    // Their numbers and starts, by number.
    QList<std::pair<qint64, qint64>> pending(const QString& sn);

private:
    bool tableExists();
    void createTable();

    AppContext& m_dm;
};
