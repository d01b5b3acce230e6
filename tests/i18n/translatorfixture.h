/*
 * Builds and inspects SQLite translation files for tests. writeTranslatorFile creates one table
 * per map key, with the columns Bezeichnung, Original, Translation and Information, and fills the
 * first three from the FixtureRow values while Information stays empty. readStoredRow and
 * storedRowCount read one row or a row count back from such a file. Each helper opens its own
 * named connection inside an inner block and removes it after that block ends, so no QSqlDatabase
 * handle is alive when removeDatabase runs and the next call can reuse the name. Table names pass
 * through fixtureQuoted; row values go in as bound parameters.
 */
#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTest>

// Writes language tables into a translation file, as the shipped file and older installations
// hold them. Rows are {Bezeichnung, Original, Translation}.
struct FixtureRow
{
    QString key, original, translation;
};
using FixtureTables = QMap<QString, QList<FixtureRow>>;

inline QString fixtureQuoted(QString t)
{
    // Doubling each double quote escapes it inside an SQL quoted identifier, so a table named a"b
    // is written as "a""b".
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

inline void writeTranslatorFile(const QString& path, const FixtureTables& tables)
{
    const QString name = QStringLiteral("fixture-writer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // A failing QVERIFY2 returns from this function at once and fails the calling test.
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
            QSqlQuery q(db);
            QVERIFY2(q.exec(QStringLiteral("CREATE TABLE ") + fixtureQuoted(it.key())
                            + QStringLiteral(" (\"Bezeichnung\" VARCHAR PRIMARY KEY NOT NULL, \"Original\" VARCHAR, "
                                             "\"Translation\" TEXT, \"Information\" VARCHAR)")),
                     qPrintable(q.lastError().text()));
            for (const FixtureRow& r : it.value()) {
                // The insert is prepared again for each row. Bezeichnung is the primary key, so
                // two rows with one key in a table make exec fail and fail the test.
                q.prepare(QStringLiteral("INSERT INTO ") + fixtureQuoted(it.key())
                          + QStringLiteral(" VALUES (:k, :o, :t, '')"));
                q.bindValue(QStringLiteral(":k"), r.key);
                q.bindValue(QStringLiteral(":o"), r.original);
                q.bindValue(QStringLiteral(":t"), r.translation);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// One stored row of a table: {Original, Translation}, or empty strings and found=false.
struct StoredRow
{
    bool found = false;
    QString original, translation, information;
};

inline StoredRow readStoredRow(const QString& path, const QString& table, const QString& key)
{
    StoredRow r;
    const QString name = QStringLiteral("fixture-reader");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // If the file cannot be opened, the query fails or no row has the key, r keeps found=false
        // and its empty strings.
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT Original, Translation, Information FROM ") + fixtureQuoted(table)
                      + QStringLiteral(" WHERE Bezeichnung = :k"));
            q.bindValue(QStringLiteral(":k"), key);
            if (q.exec() && q.next()) {
                r.found = true;
                r.original = q.value(0).toString();
                r.translation = q.value(1).toString();
                r.information = q.value(2).toString();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return r;
}

inline int storedRowCount(const QString& path, const QString& table)
{
    // -1 stands for a file that cannot be opened or a table that cannot be counted, which keeps it
    // apart from a table with 0 rows.
    int n = -1;
    const QString name = QStringLiteral("fixture-counter");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM ") + fixtureQuoted(table)) && q.next())
                n = q.value(0).toInt();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}
