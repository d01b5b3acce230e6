#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QStringList>

// One listed test series of the scale (header list).
struct HeaderRow
{
    qint64 id = 0;     // the scale's number plus the number offset (up to 2^32 + 65535)
    qint64 ut = 0;     // start, UNIX seconds
    int tz = 0;        // hours
    QDateTime zeit;    // local start (see Telegram::localTime)
    quint32 addr = 0;  // first memory block
    int anzahl = 0;    // number of weighings
    quint32 stall = 0; // farm * 10000 + house
};

// One weighing of the series being read (weighing list).
struct WeighingRow
{
    int nr = 0;
    quint32 addr = 0;
    int zeit = 0; // seconds since the day start
    qint64 ut = 0;
    int tz = 0;
    QDateTime stamp; // local time
    int gewicht = 0;
    quint32 data = 0;
    int multitier = 1;
    QChar geschlecht; // f, m or x
};

// Header list: columns ID, UT, TZ, Zeitstempel, Addr, Anzahl, Stall-Nr, Farm-Nr.
class HeaderListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColId, ColUt, ColTz, ColZeit, ColAddr, ColAnzahl, ColStall, ColFarm, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    static QStringList germanTitles();
    void setTitles(const QStringList& titles);

    void clear();
    void append(const HeaderRow& r);
    const QList<HeaderRow>& rows() const { return m_rows; }
    const HeaderRow& row(int i) const { return m_rows.at(i); }
    int size() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    QList<HeaderRow> m_rows;
    QStringList m_titles;
};

// Weighing list: columns Nr, Addr, Zeit, UT, TZ, Zeitstempel, Gewicht, DATA, Multitier, Gender.
class WeighingListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        ColNr,
        ColAddr,
        ColZeit,
        ColUt,
        ColTz,
        ColStamp,
        ColGewicht,
        ColData,
        ColMultitier,
        ColGeschlecht,
        ColumnCount
    };
    using QAbstractTableModel::QAbstractTableModel;

    static QStringList germanTitles();
    void setTitles(const QStringList& titles);

    void clear();
    // Rows of one block are added together, so that a view updates once per block.
    void append(const QList<WeighingRow>& rows);
    const QList<WeighingRow>& rows() const { return m_rows; }
    int size() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    QList<WeighingRow> m_rows;
    QStringList m_titles;
};
