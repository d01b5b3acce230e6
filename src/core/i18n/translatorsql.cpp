/*
 * Gives the translator's code its shared steps for reaching the translation file. Each
 * FileConnection opens a named SQLite connection on TranslatorFile::path() for the length of one
 * operation and removes it again when destroyed. nextRow and execOrThrow turn query failures into
 * DbError.
 */
#include "core/i18n/translatorsql.h"

#include "core/app/errors.h"
#include "core/i18n/translator.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>

bool TranslatorSql::nextRow(QSqlQuery& q)
{
    if (q.next()) return true;
    if (q.lastError().isValid()) throw DbError(q.lastError().text());
    return false;
}

QString TranslatorSql::quoted(const QString& table)
{
    QString t = table;
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

TranslatorSql::FileConnection::FileConnection()
{
    static QAtomicInt counter;
    // The atomic counter gives every connection its own name, so connections open at the same time
    // never replace one another among Qt's named connections.
    m_name = QStringLiteral("floka-translator-%1").arg(counter.fetchAndAddRelaxed(1));
    const QString file = TranslatorFile::path();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (!db.open()) {
            const QString err = db.lastError().text();
            // The handle is released before removeDatabase, which otherwise warns that the
            // connection is still in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw DbError(err);
        }
    }
}

TranslatorSql::FileConnection::~FileConnection()
{
    {
        // False: the existing connection is fetched only to close it, never reopened.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    // Runs after the inner scope ends, so no QSqlDatabase handle to the connection is left.
    QSqlDatabase::removeDatabase(m_name);
}

void TranslatorSql::execOrThrow(QSqlQuery& q)
{
    if (!q.exec()) throw DbError(q.lastError().text());
}

bool TranslatorSql::fileExists()
{
    return QFileInfo(TranslatorFile::path()).isFile();
}

void TranslatorSql::requireFile()
{
    if (!fileExists())
        throw DbError(QStringLiteral("%1 not found").arg(QDir::toNativeSeparators(TranslatorFile::path())));
}
