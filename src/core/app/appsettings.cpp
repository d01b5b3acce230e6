#include "core/app/appsettings.h"

#include "core/app/datadir.h"

#include <QFile>
#include <sys/stat.h>

namespace {

QString keyOf(const QString& section, const QString& key)
{
    return section.toLower() + QLatin1Char('/') + key.toLower();
}

QString keyOf(const SettingKey& k)
{
    return keyOf(QLatin1String(k.section), QLatin1String(k.key));
}

// The file as the system knows it. A write replaces the file (a new inode), and a change in place
// by another program moves its time or size, so a file with the same stamp is the one read.
QString stampOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("missing");
    return QStringLiteral("%1:%2:%3.%4:%5")
        .arg(qulonglong(st.st_dev))
        .arg(qulonglong(st.st_ino))
        .arg(qlonglong(st.st_mtim.tv_sec))
        .arg(qlonglong(st.st_mtim.tv_nsec))
        .arg(qlonglong(st.st_size));
}

} // namespace

AppSettings::AppSettings() : AppSettings(DataDir::file(QStringLiteral("settings.ini"))) {}

AppSettings::AppSettings(const QString& iniPath) : m_ini(iniPath)
{
    refresh();
}

void AppSettings::refresh() const
{
    const QString stamp = stampOf(m_ini.path());
    if (stamp == m_stamp && !m_stamp.isEmpty()) return;
    m_stamp = stamp;
    m_values.clear();
    for (const IniFile::Entry& e : m_ini.entries())
        // The first of two equal keys is the one that counts, as for a single read.
        if (!m_values.contains(keyOf(e.section, e.key))) m_values.insert(keyOf(e.section, e.key), e.value);
}

QString AppSettings::value(const SettingKey& k) const
{
    refresh();
    return m_values.value(keyOf(k), QString::fromUtf8(k.defaultValue));
}

bool AppSettings::contains(const SettingKey& k) const
{
    refresh();
    return m_values.contains(keyOf(k));
}

void AppSettings::setValue(const SettingKey& k, const QString& value)
{
    m_ini.write(QLatin1String(k.section), QLatin1String(k.key), value);
    m_stamp.clear(); // read back at the next access, with what else the file holds now
}

double AppSettings::number(const SettingKey& k) const
{
    bool ok = false;
    const double v = value(k).trimmed().toDouble(&ok);
    return ok && v >= 0 ? v : QString::fromUtf8(k.defaultValue).toDouble();
}

int AppSettings::forecastWeight() const
{
    bool ok = false;
    const int v = value(Keys::GrowthForecastWeight).trimmed().toInt(&ok);
    return ok && v > 0 ? v : QString::fromLatin1(Keys::GrowthForecastWeight.defaultValue).toInt();
}
