#pragma once

#include "core/flocks/dailystatistics.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Dialogs;
class AppContext;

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

// A row of the table statistic: one day of one flock.
struct StatisticRow
{
    int id = 0;
    QDate date;
    int house = 0;
    int flock = 0; // 0 for a row no flock owns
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
    // The house's flock is still in: change its master data?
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
// overview. A house has at most one flock in (its newest, not checked out) and any number of
// flocks that were checked out before; each keeps its own series, days and figures. Messages go
// through the data module's dialogs; database errors throw DbError.
class FlockBook
{
public:
    enum class SaveResult { NoHouse, MissingField, BadDates, CheckedIn, Updated, Declined, Failed };
    enum class CheckOutResult { Done, NoFlock, BeforeCheckIn, AfterNextCheckIn };

    explicit FlockBook(AppContext& dm);

    // The save button: a house without a flock in checks a new flock in (its earlier flocks stay
    // as they are); the flock still in is updated after the question. A hatch date after the
    // check-in, a check-out before it, or a check-in before the previous flock's check-out is
    // refused with a message.
    SaveResult save(const FlockInput& in, FlockQuestions& questions);

    // Ties the house's series since `checkin` (up to the check-out) to the house's newest flock,
    // computes that flock's statistic rows, one per day of weighing, and checks the flock out
    // when a date is given. Series of an earlier flock of the house stay with it. All or nothing.
    void InsertStats(int houseID, const QDate& checkin, const std::optional<QDate>& checkout = std::nullopt);

    // The newest flock of a house, in or checked out; 0 when it has none.
    int newestFlock(int house);
    QList<FlockRow> flocks();
    // The flocks of one house, the newest first.
    QList<FlockRow> flocksOfHouse(int house);
    std::optional<FlockRow> flock(int id);
    // Sets the check-out date of one flock and counts its days up to that date. Refused before
    // its check-in, and after the check-in of the house's next flock.
    CheckOutResult checkOut(int flockId, const QDate& date);
    // Why checkOut() refused, in the user's language.
    QString checkOutRefusal(int flockId, CheckOutResult r);

    // The flock's statistic rows, oldest first (rows of one day in the order they were written).
    QList<StatisticRow> statisticRows(int flockId);
    std::optional<StatisticRow> newestRow(int flockId);
    // The largest smax of the flock; 0 without rows.
    int maxSmax(int flockId);

private:
    // Ties the series of the flock's house in [from, to] to it (none of an earlier or later flock
    // of the house whose stay covers their day), unties its series outside, and writes its
    // statistic rows again. Runs inside the caller's transaction.
    void recompute(int flockId, int house, const QDate& from, const std::optional<QDate>& to);
    void setCheckOut(int flockId, const QDate& date);
    // The refusal message of a check-in before the previous flock's check-out, or empty.
    QString checkInAfterPrevious(const FlockInput& in, const std::optional<FlockRow>& previous);

    AppContext& m_dm;
};
