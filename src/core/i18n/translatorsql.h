#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// What the translator's code shares for reaching the translation file; not for use elsewhere.
namespace TranslatorSql {

// The next row; a failed step (a damaged page) throws instead of passing for the end of the rows.
bool nextRow(QSqlQuery& q);
// Table names come from the file: quoted as identifiers, never pasted in raw.
QString quoted(const QString& table);
void execOrThrow(QSqlQuery& q);
// Keys hold ASCII only, so lower-casing is the ASCII case fold.
inline QString foldKey(const QString& key)
{
    return key.toLower();
}
// The file must exist before a connection is opened on it: opening would create it empty.
bool fileExists();
// Throws DbError naming the file when it is not there.
void requireFile();

// One connection to the translation file for the length of one operation.
class FileConnection
{
public:
    FileConnection();
    ~FileConnection();
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

} // namespace TranslatorSql
