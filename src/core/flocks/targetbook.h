#pragma once

#include "core/flocks/targetcurve.h"

#include <QList>
#include <QString>
#include <optional>

class AppContext;

// The target curves kept in the database, and which one each flock is compared with. The
// tables are created on the first write, so a database that never held a curve stays as it was.
// Database errors throw DbError.
class TargetBook
{
public:
    // What a flock is compared with: the curve named like its breed, none, or a chosen curve.
    enum class ChoiceKind { ByBreed, None, Curve };
    struct Choice
    {
        ChoiceKind kind = ChoiceKind::ByBreed;
        int curveId = 0;
    };

    explicit TargetBook(AppContext& dm);

    // Stores a curve under a name; nullopt and `error` set when the name is empty or taken.
    // Curve and points are written in one transaction.
    std::optional<int> add(const QString& name, const QList<TargetPoint>& points, QString& error);
    // Reads a curve file and stores it: nothing is stored when the file has a problem, and
    // `error` then names it (with the line).
    std::optional<int> importCsv(const QString& name, const QByteArray& text, QString& error);
    // Names and ids of all curves, by name.
    QList<TargetCurve> list();
    std::optional<TargetCurve> curve(int id);
    // The curve of that name, compared without regard to case and surrounding spaces.
    std::optional<TargetCurve> curveNamed(const QString& name);
    // False with `error` set when the new name is empty or taken, or there is no such curve.
    bool rename(int id, const QString& name, QString& error);
    // Removes the curve, its points and the flocks' choice of it; false when there is none.
    bool remove(int id);

    Choice choice(int flockId);
    void setChoice(int flockId, const Choice& c);
    // The curve a flock is compared with; nullopt when none.
    std::optional<TargetCurve> curveForFlock(int flockId, const QString& breed);

    // Translated messages of add() and rename().
    static QString nameTakenText();
    static QString nameEmptyText();

private:
    bool hasTables();
    void createTables();
    AppContext& m_dm;
};
