/*
 * Appends time-stamped lines to a text file in the Protokoll folder and keeps that file open
 * between calls. Schreiben builds the target path, reopens whenever stillOpen says the open file
 * is not the one now at that path, and records the device and inode of each newly opened file.
 * That lets a file deleted, renamed or replaced under the same name be detected and opened anew.
 */
#include "core/app/protokoll.h"

#include "core/app/clock.h"
#include "core/app/datadir.h"
#include "core/app/errors.h"
#include "core/app/username.h"

#include <QDir>
#include <sys/stat.h>

QString TProtokoll::currentFileName()
{
    if (JedenTagNeueDatei)
        return QLatin1Char('P') + Clock::instance().now().toString(QStringLiteral("yyyyMMdd")) +
               QLatin1String(".txt");
    if (Dateiname.isEmpty()) return QStringLiteral("Protokoll.txt");
    // This changes Dateiname itself, so the suffix is added once: "log" becomes "log.txt", "a.b"
    // (shorter than four) becomes "a.b.txt", "x.log" is kept.
    if (Dateiname.size() < 4 || Dateiname.at(Dateiname.size() - 4) != QLatin1Char('.'))
        Dateiname += QLatin1String(".txt");
    return Dateiname;
}

bool TProtokoll::stillOpen(const QString& file) const
{
    if (!m_file.isOpen() || m_file.fileName() != file) return false;
    struct stat st
    {
    };
    // The path is looked up by name and compared with the ids taken at open: a removed file fails
    // stat, a replaced one has another inode.
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino;
}

void TProtokoll::Schreiben(const QString& text, const QString& path)
{
    const QDateTime now = Clock::instance().now();
    const QString name = JedenTagNeueDatei ? QLatin1Char('P') + now.toString(QStringLiteral("yyyyMMdd")) +
                                                 QLatin1String(".txt")
                                           : currentFileName();
    QString base = path.isEmpty() ? DataDir::path() : path;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    const QString folder = base + QLatin1String("Protokoll");
    const QString file = folder + QLatin1Char('/') + name;

    // Also taken on the first call, on a new day's file name and after a failed write closed the
    // file.
    if (!stillOpen(file)) {
        m_file.close();
        if (!QDir().mkpath(folder))
            throw IoError(
                QStringLiteral("Cannot create the log folder %1").arg(QDir::toNativeSeparators(folder)));
        m_file.setFileName(file);
        // Unbuffered: each line is one write to the system, never held back in the program.
        if (!m_file.open(QIODevice::Append | QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw IoError(QStringLiteral("Cannot write the log file %1: %2")
                              .arg(QDir::toNativeSeparators(file), m_file.errorString()));
        struct stat st
        {
        };
        if (::fstat(m_file.handle(), &st) == 0) {
            m_dev = st.st_dev;
            m_ino = st.st_ino;
        }
    }

    const QString line = now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QLatin1Char(' ') +
                         currentUserName() + QLatin1String(": ") + text + QLatin1String("\r\n");
    const QByteArray bytes = line.toUtf8();
    // Closing on a short write makes the next call open the file again.
    if (m_file.write(bytes) != bytes.size()) {
        const QString why = m_file.errorString();
        m_file.close();
        throw IoError(
            QStringLiteral("Cannot write the log file %1: %2").arg(QDir::toNativeSeparators(file), why));
    }
}
