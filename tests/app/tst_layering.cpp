// Where code may live: the windows and the commands reach the database only through the data
// module and the data classes of the core, never with their own queries.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

class TestLayering : public QObject
{
    Q_OBJECT
private:
    static QString sourceDir() { return qEnvironmentVariable("FLOKA_SOURCE_DIR"); }

    // The sources of a folder (or one file), by their full paths.
    static QStringList sources(const QString& place)
    {
        const QString full = sourceDir() + QLatin1Char('/') + place;
        if (QFileInfo(full).isFile()) return {full};
        QStringList r;
        QDirIterator it(full, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            r << it.next();
        return r;
    }

    // "file:line: text" for every line of the place's sources that matches.
    static QStringList findings(const QString& place, const QRegularExpression& forbidden)
    {
        QStringList found;
        for (const QString& path : sources(place)) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                found << path + QStringLiteral(": unreadable");
                continue;
            }
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                if (forbidden.match(lines.at(i)).hasMatch())
                    found << QStringLiteral("%1:%2: %3").arg(path.mid(sourceDir().size() + 1)).arg(i + 1).arg(lines.at(i).trimmed());
        }
        return found;
    }

private Q_SLOTS:
    void noQueriesOutsideTheCore_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("windows") << QStringLiteral("src/ui");
        QTest::newRow("commands") << QStringLiteral("src/cli");
        QTest::newRow("start-up") << QStringLiteral("src/main.cpp");
    }
    void noQueriesOutsideTheCore()
    {
        QFETCH(QString, folder);
        QVERIFY2(QFileInfo::exists(sourceDir() + QLatin1Char('/') + folder), qPrintable(folder));
        static const QRegularExpression forbidden(
            QStringLiteral(R"(\bQSqlQuery\b|\bQSqlDatabase\b|[.>]connection\(\)|#include\s*<QtSql)"));
        const QStringList found = findings(folder, forbidden);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
