#pragma once

#include "core/flocks/dailystatistics.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Dialogs;
class Tdm;

// What the farmer typed into the check-in window.
struct FlockInput
{
    int house = 0;
    QString name;   // description
    QString origin; // origin
    QString breed;  // race
    QDate hatch;
    QDate checkIn;
    std::optional<QDate> checkOut; // set when "Check-Out" is ticked
};

// A row of the table flocks.
struct FlockRow
{
    int id = 0;
    QString name;
    int house = 0;
    QDate hatch;
    QString origin;
    QString breed;
    QDate checkIn;
    QDate checkOut; // invalid while the flock is in the house
};

// A row of the table statistic.
struct StatisticRow
{
    int id = 0;
    QDate date;
    int house = 0;
    int smin = 0;
    int smax = 0;
    double savg = 0;
    int scount = 0;
    // None where the day's figures give none: a single bird has no spread, group weighings say
    // nothing about how even the birds are. Stored as NULL, never as a 0 that reads as measured.
    std::optional<double> sdeviation;
    std::optional<double> scv; // percent
    std::optional<double> suniformity;
    int sumUp = 0;

    // A day whose series hold no weighing: it has no figures at all.
    bool empty() const { return scount <= 0; }
};

// The questions the flock windows ask. The windows ask through Dialogs, floka-cli answers from
// its options, tests script the dialogs.
class FlockQuestions
{
public:
    virtual ~FlockQuestions() = default;
    // The house already has a flock: overwrite its master data?
    virtual bool confirmUpdate() = 0;
    // The check-out date as typed, preset with `preset`; nullopt when cancelled.
    virtual std::optional<QString> checkOutDate(const QString& preset) = 0;
};

// The questions as message and input boxes.
class DialogFlockQuestions : public FlockQuestions
{
public:
    explicit DialogFlockQuestions(Dialogs& dialogs) : m_dialogs(dialogs) {}
    bool confirmUpdate() override;
    std::optional<QString> checkOutDate(const QString& preset) override;

private:
    Dialogs& m_dialogs;
};

// Flocks and their daily statistics: check-in, update, check-out, and the reads of the
// overview. Messages go through the data module's dialogs; database errors throw DbError.
class FlockBook
{
public:
    enum class SaveResult { NoHouse, MissingField, BadDates, CheckedIn, Updated, Declined, Failed };

    explicit FlockBook(Tdm& dm);

    // The save button: check-in of a new flock or update of the house's flock. A hatch date
    // after the check-in, or a check-out before it, is refused with a message.
    SaveResult save(const FlockInput& in, FlockQuestions& questions);

    // Ties the house's series since check-in to its newest flock, computes one statistic row
    // per day of weighing (a day computed again replaces its row), and checks the open flock
    // out when a date is given. All or nothing.
    void InsertStats(int houseID, const QDate& checkin, const std::optional<QDate>& checkout = std::nullopt);

    // The newest flock of a house; 0 when it has none.
    int newestFlock(int house);
    int flockCount(int house);
    int openFlockCount(int house);
    QList<FlockRow> flocks();
    std::optional<FlockRow> flock(int id);
    // Sets the check-out date of one flock; false when there is no such flock.
    bool checkOut(int flockId, const QDate& date);

    // The house's statistic rows, oldest first (rows of one day in the order they were written).
    QList<StatisticRow> statisticRows(int house);
    std::optional<StatisticRow> newestRow(int house);
    // The largest smax of the house; 0 without rows.
    int maxSmax(int house);

private:
    Tdm& m_dm;
};
