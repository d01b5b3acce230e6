// Builds the shipped Translator.sqlite from resources/i18n/*.tsv: one table per language,
// named so that the names sort Chinese, German, English, Russian, Spanish.
//
// Usage: mktranslator OUTPUT.sqlite FILE.tsv...
//
// Faulty rows are reported and left out, so that one area's mistake does not stop the build;
// the i18n tests fail on them.

#include "core/i18n/translator.h"
#include "tsv.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QtEndian>
#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <functional>

namespace {

// A table name, and the accessor that picks that language's text from a row.
struct Language
{
    QString table;
    std::function<QString(const TranslationTsv::Row&)> text;
};

const QList<Language>& languages()
{
    static const QList<Language> l = {
        {QStringLiteral("Chinese 中文"), [](const TranslationTsv::Row& r) { return r.zh; }},
        {QStringLiteral("Deutsch"), [](const TranslationTsv::Row& r) { return r.de; }},
        {QStringLiteral("English"), [](const TranslationTsv::Row& r) { return r.en; }},
        {QStringLiteral("Russian Русский"), [](const TranslationTsv::Row& r) { return r.ru; }},
        {QStringLiteral("Spanish Español"), [](const TranslationTsv::Row& r) { return r.es; }},
    };
    return l;
}

// Quotes an SQL identifier by doubling each inner double quote. For example, a"b becomes "a""b".
QString quoted(const QString& table)
{
    QString t = table;
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Runs one statement and writes the database's message to err on failure.
bool run(QSqlDatabase& db, const QString& sql, QTextStream& err)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        err << "mktranslator: " << q.lastError().text() << Qt::endl;
        return false;
    }
    return true;
}

int build(const QString& output, const QStringList& sources)
{
    QTextStream err(stderr);
    QList<TranslationTsv::Row> rows;
    QHash<QString, QString> seen; // folded key -> where it was first given
    for (const QString& path : sources) {
        const TranslationTsv::Result r = TranslationTsv::read(path);
        for (const QString& p : r.problems)
            err << "mktranslator: warning: " << p << Qt::endl;
        for (TranslationTsv::Row row : r.rows) {
            const QString where = row.file + QLatin1Char(':') + QString::number(row.line);
            // The key is always recomputed from the German text. A stored key that differs is
            // reported and then replaced.
            const QString key = translationKey(row.de);
            if (key.isEmpty()) {
                err << "mktranslator: warning: " << where << ": the German text has no key" << Qt::endl;
                continue;
            }
            if (key != row.key)
                err << "mktranslator: warning: " << where << ": key " << row.key << " should be " << key << Qt::endl;
            row.key = key;
            // Duplicates are compared without case, and the first one wins. For example, "Abc"
            // followed later by "abc" drops the second, naming the place of the first.
            const QString folded = key.toLower();
            if (seen.contains(folded)) {
                err << "mktranslator: warning: " << where << ": key " << key << " already given in "
                    << seen.value(folded) << Qt::endl;
                continue;
            }
            seen.insert(folded, where);
            rows << row;
        }
    }

    // Built under .part, so an existing output is replaced only after the whole build has
    // succeeded.
    const QString part = output + QStringLiteral(".part");
    QFile::remove(part);
    bool ok = true;
    {
        // The named connection must be removed only after db leaves this block, which is why
        // removeDatabase comes after it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("out"));
        db.setDatabaseName(part);
        if (!db.open()) {
            err << "mktranslator: " << db.lastError().text() << Qt::endl;
            return 1;
        }
        // One transaction for all tables. Once ok turns false, the remaining tables and rows are
        // skipped.
        ok = db.transaction();
        for (const Language& lang : languages()) {
            if (!ok)
                break;
            ok = run(db,
                     QStringLiteral("CREATE TABLE ") + quoted(lang.table)
                         + QStringLiteral(" (\"Bezeichnung\" VARCHAR PRIMARY KEY NOT NULL, \"Original\" VARCHAR, "
                                          "\"Translation\" TEXT, \"Information\" VARCHAR)"),
                     err);
            // Prepared once per table and executed for each row with fresh bindings.
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO ") + quoted(lang.table)
                      + QStringLiteral(" (Bezeichnung, Original, Translation, Information) "
                                       "VALUES (:k, :o, :t, '')"));
            for (const TranslationTsv::Row& r : rows) {
                if (!ok)
                    break;
                q.bindValue(QStringLiteral(":k"), r.key);
                q.bindValue(QStringLiteral(":o"), r.de);
                q.bindValue(QStringLiteral(":t"), lang.text(r));
                if (!q.exec()) {
                    err << "mktranslator: " << q.lastError().text() << Qt::endl;
                    ok = false;
                }
            }
        }
        // A digest of every text: a data folder's copy learns from it that this one is newer
        // and takes the texts it lacks.
        QByteArray all;
        // SHA-256 over one "key, tab, text" line per row and language, in that order. The first 4
        // bytes are read big-endian and masked to 31 bits, so the value stays positive; for
        // example, a hash beginning 9A 3F 00 11 gives 0x1A3F0011. qMax turns a masked 0 into 1.
        for (const TranslationTsv::Row& r : std::as_const(rows))
            for (const Language& lang : languages())
                all += (r.key + QLatin1Char('\t') + lang.text(r) + QLatin1Char('\n')).toUtf8();
        const QByteArray sha = QCryptographicHash::hash(all, QCryptographicHash::Sha256);
        const qint64 digest = qint64(qFromBigEndian<quint32>(sha.constData()) & 0x7fffffffu);
        ok = ok && run(db, QStringLiteral("PRAGMA user_version = %1").arg(qMax<qint64>(1, digest)), err);
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("out"));
    // On failure the partial file is deleted and the existing output stays as it was.
    if (!ok) {
        QFile::remove(part);
        return 1;
    }
    // Removed first, because QFile::rename does not overwrite an existing file.
    QFile::remove(output);
    if (!QFile::rename(part, output)) {
        err << "mktranslator: cannot write " << output << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "mktranslator: " << rows.size() << " texts in " << languages().size()
                        << " languages written to " << output << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    // An output alone, with no TSV files, still builds a database whose five tables are empty.
    if (args.size() < 1) {
        QTextStream(stderr) << "Usage: mktranslator OUTPUT.sqlite FILE.tsv..." << Qt::endl;
        return 2;
    }
    const QString output = args.takeFirst();
    return build(output, args);
}
