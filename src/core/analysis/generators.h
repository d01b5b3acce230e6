#pragma once

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <optional>

class Dialogs;
class Database;
class Translator;

// The service generators of made-up test series ("Testdaten", "Gaustest"). They ask through
// the Dialogs interface and write each series with its weighings in one transaction.
class Generators
{
public:
    Generators(Database& db, Translator& translator, Dialogs& dialogs);

    // Seeded from the clock unless a seed is set.
    std::optional<quint32> seed;

    // Each returns true when the main window should reload afterwards, false when an answer
    // was not a whole number (the error was shown and nothing was written).
    bool createTestData();
    bool createGaussTest();

    // The series the last run wrote: their _id and number of weighings, in order.
    struct Written
    {
        int id = 0;
        int weighings = 0;
    };
    QList<Written> written;

    // random(n): 0..n-1, 0 for n <= 0.
    int random(int n);
    // The difference of two draws 0..5.
    int randomTimezone() { return random(6) - random(6); }
    // A normally distributed number (polar method).
    double gauss(double mean, double sd);

    // Local date-time as seconds since 1970 as if it were UTC.
    static qint64 secondsAsUtc(const QDateTime& dt);

private:
    void reseed();
    // Whole-number answer, or the conversion error shown and nullopt.
    std::optional<int> toInt(const QString& text);
    // Inserts one series row; 0 after showing the error.
    int insertSeries(const QString& sql, const QList<std::pair<QString, QVariant>>& values);

    Database& m_db;
    Translator& m_translator;
    Dialogs& m_dialogs;
    QRandomGenerator m_rng;
};
