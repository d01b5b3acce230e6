#include "core/app/eventlog.h"

#include "core/app/clock.h"
#include "core/app/datadir.h"
#include "core/app/errors.h"
#include "core/app/username.h"

#include <QDir>
#include <sys/stat.h>
#include <utility>

QString EventLog::currentFileName()
{
    if (newFileEachDay)
        return QLatin1Char('P') + Clock::instance().now().toString(QStringLiteral("yyyyMMdd")) +
               QLatin1String(".txt");
    if (fixedFileName.isEmpty()) return QStringLiteral("Protokoll.txt");
    if (fixedFileName.size() < 4 || fixedFileName.at(fixedFileName.size() - 4) != QLatin1Char('.'))
        fixedFileName += QLatin1String(".txt");
    return fixedFileName;
}

bool EventLog::stillOpen(const QString& file) const
{
    if (!m_file.isOpen() || m_file.fileName() != file) return false;
    // A file removed meanwhile (its folder deleted, say) has no name left.
    struct stat st
    {
    };
    return ::fstat(m_file.handle(), &st) == 0 && st.st_nlink > 0;
}

void EventLog::write(const QString& text, const QString& path)
{
    const QDateTime now = Clock::instance().now();
    const QString name = newFileEachDay ? QLatin1Char('P') + now.toString(QStringLiteral("yyyyMMdd")) +
                                                 QLatin1String(".txt")
                                           : currentFileName();
    QString base = path.isEmpty() ? DataDir::path() : path;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    const QString folder = base + QLatin1String("Protokoll");
    const QString file = folder + QLatin1Char('/') + name;

    if (m_file.fileName() != file || (m_pending.isEmpty() && !stillOpen(file))) {
        flush();
        m_file.close();
        if (!QDir().mkpath(folder))
            throw IoError(
                QStringLiteral("Cannot create the log folder %1").arg(QDir::toNativeSeparators(folder)));
        m_file.setFileName(file);
        // Unbuffered: each line is one write to the system, never held back in the program.
        if (!m_file.open(QIODevice::Append | QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw IoError(QStringLiteral("Cannot write the log file %1: %2")
                              .arg(QDir::toNativeSeparators(file), m_file.errorString()));
    }

    // The time text changes once a second; a report logs many lines within one.
    // Keyed by the local date and second as shown: no conversion to UTC per line.
    const qint64 second = now.date().toJulianDay() * 86400 + now.time().msecsSinceStartOfDay() / 1000;
    if (second != m_lastSecond || m_lastStamp.isEmpty()) {
        m_lastStamp = now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        m_lastSecond = second;
    }
    m_pending += (m_lastStamp + QLatin1Char(' ') + currentUserName() + QLatin1String(": ") + text +
                  QLatin1String("\r\n"))
                     .toUtf8();
    if (m_operations == 0) flush();
}

void EventLog::flush()
{
    if (m_pending.isEmpty()) return;
    const QByteArray bytes = std::exchange(m_pending, QByteArray());
    if (!m_file.isOpen() || m_file.write(bytes) != bytes.size()) {
        const QString why = m_file.errorString();
        m_file.close();
        throw IoError(QStringLiteral("Cannot write the log file %1: %2")
                          .arg(QDir::toNativeSeparators(m_file.fileName()), why));
    }
}

EventLog::Operation::~Operation()
{
    if (--m_log.m_operations > 0) return;
    try {
        m_log.flush();
    } catch (const IoError&) {
        // Only reached when the operation ends by an exception of its own, which is what its
        // caller is told; an operation that completes flushes first and reports the failure.
    }
}

void EventLog::writeIfPossible(const QString& text)
{
    try {
        write(text);
    } catch (const FlokaError&) {
    }
}
