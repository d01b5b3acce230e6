/*
 * Two Qt table models show the scale's series headers and the weighings of one series to views.
 * Their owner fills them with append() and empties them with clear(), each wrapped in the matching
 * begin/end notifications so attached views stay in step. Views read cells through data(), which
 * answers only DisplayRole and EditRole: display gives text shaped for the farmer (hex addresses,
 * locale times with seconds, house split from farm), while edit gives the stored value where the
 * two differ. Column titles come from setTitles() and fall back per column to the German ones.
 */
#include "core/scale/scalelists.h"

#include "core/scale/telegram.h"

#include <QLocale>

namespace {
// Hex text in capitals, padded with zeros to minDigits: 0x1a with minDigits 4 gives "001A", with
// the default 1 gives "1A".
QString hexUpper(quint32 v, int minDigits = 1)
{
    return QStringLiteral("%1").arg(v, minDigits, 16, QLatin1Char('0')).toUpper();
}

// A date and time as the farmer reads them: the UI language's short date and time, with the
// seconds (two weighings may fall into one minute).
QString shownTime(const QDateTime& t)
{
    const QLocale l;
    QString time = l.timeFormat(QLocale::ShortFormat);
    // Only a short time format without seconds is widened, so "HH:mm" becomes "HH:mm:ss"; a format
    // that already shows seconds is left as it is.
    if (!time.contains(QLatin1String("ss"))) time.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return l.toString(t, l.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time);
}
} // namespace

// One title per Column, in enum order; headerData() picks from this list by section, so its order
// and count must follow the enum.
QStringList HeaderListModel::germanTitles()
{
    return {QStringLiteral("ID"),          QStringLiteral("UT"),     QStringLiteral("TZ"),
            QStringLiteral("Zeitstempel"), QStringLiteral("Addr"),   QStringLiteral("Anzahl"),
            QStringLiteral("Stall-Nr"),    QStringLiteral("Farm-Nr")};
}

void HeaderListModel::setTitles(const QStringList& titles)
{
    m_titles = titles;
    // Tells views to re-read every horizontal header; the rows are untouched.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void HeaderListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void HeaderListModel::append(const HeaderRow& r)
{
    // The new row's index is the current size, announced before the append so views insert it at
    // the end.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append(r);
    endInsertRows();
}

int HeaderListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, and a valid parent (a cell) has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HeaderListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HeaderListModel::data(const QModelIndex& index, int role) const
{
    // Other roles and rows past the end get an empty QVariant.
    if (!index.isValid() || index.row() >= m_rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const HeaderRow& r = m_rows.at(index.row());
    switch (index.column()) {
    case ColId:
        return QVariant::fromValue(r.id);
    case ColUt:
        return r.ut;
    case ColTz:
        return r.tz;
    case ColZeit:
        // The edit role hands out the QDateTime itself, the display role the locale text from
        // shownTime().
        return role == Qt::EditRole ? QVariant(r.zeit) : QVariant(shownTime(r.zeit));
    case ColAddr:
        return hexUpper(r.addr);
    case ColAnzahl:
        return r.anzahl;
    case ColStall:
        // The scale keeps farm and house in one number; the farmer reads them apart, as the
        // series list shows them.
        return role == Qt::EditRole ? QVariant(r.stall) : QVariant(r.stall % 10000);
    case ColFarm:
        // Integer division gives the farm: stall 1230042 shows 123 here and 42 under Stall-Nr;
        // this column has no separate edit value.
        return r.stall / 10000;
    }
    return {};
}

QVariant HeaderListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, o, role);
    // A title list shorter than ColumnCount keeps the German title for the rest: with two titles
    // set, sections 2 to 7 stay German.
    return section < m_titles.size() ? m_titles.at(section) : germanTitles().at(section);
}

QStringList WeighingListModel::germanTitles()
{
    // Same order rule as the header list: one title per Column, in enum order.
    return {QStringLiteral("Nr"),        QStringLiteral("Addr"), QStringLiteral("Zeit"),
            QStringLiteral("UT"),        QStringLiteral("TZ"),   QStringLiteral("Zeitstempel"),
            QStringLiteral("Gewicht"),   QStringLiteral("DATA"), QStringLiteral("Multitier"),
            QStringLiteral("Geschlecht")};
}

void WeighingListModel::setTitles(const QStringList& titles)
{
    m_titles = titles;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void WeighingListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void WeighingListModel::append(const QList<WeighingRow>& rows)
{
    // An empty block returns early, since an insert range whose last row lies before its first
    // would be announced otherwise.
    if (rows.isEmpty()) return;
    // With 5 rows held and 3 appended, rows 5 to 7 are announced in one notification.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows.append(rows);
    endInsertRows();
}

int WeighingListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int WeighingListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant WeighingListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const WeighingRow& r = m_rows.at(index.row());
    switch (index.column()) {
    case ColNr:
        return r.nr;
    case ColAddr:
        return hexUpper(r.addr);
    case ColZeit:
        return r.zeit;
    case ColUt:
        return r.ut;
    case ColTz:
        return r.tz;
    case ColStamp:
        return role == Qt::EditRole ? QVariant(r.stamp) : QVariant(shownTime(r.stamp));
    case ColGewicht:
        return r.gewicht;
    case ColData:
        // At least four hex digits, so 0x2A shows as "002A".
        return hexUpper(r.data, 4);
    case ColMultitier:
        return r.multitier;
    case ColGeschlecht:
        // The one-letter code is shown as a string.
        return QString(r.geschlecht);
    }
    return {};
}

QVariant WeighingListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, o, role);
    return section < m_titles.size() ? m_titles.at(section) : germanTitles().at(section);
}
