#include "core/app/protokoll.h"

#include "core/app/clock.h"
#include "core/app/datadir.h"
#include "core/app/errors.h"
#include "core/app/username.h"

#include <QDir>
#include <QFile>

QString TProtokoll::currentFileName()
{
    if (JedenTagNeueDatei)
        return QLatin1Char('P') + Clock::instance().now().toString(QStringLiteral("yyyyMMdd")) + QLatin1String(".txt");
    if (Dateiname.isEmpty())
        return QStringLiteral("Protokoll.txt");
    if (Dateiname.size() < 4 || Dateiname.at(Dateiname.size() - 4) != QLatin1Char('.'))
        Dateiname += QLatin1String(".txt");
    return Dateiname;
}

void TProtokoll::Schreiben(const QString& text, const QString& path)
{
    const QString name = currentFileName();
    const QString user = currentUserName();
    QString base = path.isEmpty() ? DataDir::path() : path;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString folder = base + QLatin1String("Protokoll");
    if (!QDir().mkpath(folder))
        throw IoError(QStringLiteral("Cannot create the log folder %1").arg(QDir::toNativeSeparators(folder)));

    const QString line = Clock::instance().now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QLatin1Char(' ')
                         + user + QLatin1String(": ") + text + QLatin1String("\r\n");
    QFile f(folder + QLatin1Char('/') + name);
    if (!f.open(QIODevice::Append | QIODevice::WriteOnly))
        throw IoError(QStringLiteral("Cannot write the log file %1: %2")
                          .arg(QDir::toNativeSeparators(f.fileName()), f.errorString()));
    const QByteArray bytes = line.toUtf8();
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw IoError(QStringLiteral("Cannot write the log file %1: %2")
                          .arg(QDir::toNativeSeparators(f.fileName()), f.errorString()));
    f.close();
}
