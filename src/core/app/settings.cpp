#include "core/app/settings.h"

#include "core/app/datadir.h"
#include "core/app/errors.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

struct Lines
{
    QStringList lines;
    QString eol = QStringLiteral("\n");
};

Lines readLines(const QString& path)
{
    Lines r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    const QString text = QString::fromUtf8(f.readAll());
    if (text.contains(QLatin1String("\r\n")))
        r.eol = QStringLiteral("\r\n");
    r.lines = text.split(QLatin1Char('\n'));
    for (QString& l : r.lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // A final line break leaves an empty last element that is not a line of the file.
    if (!r.lines.isEmpty() && r.lines.last().isEmpty())
        r.lines.removeLast();
    return r;
}

// "[Name]" -> Name, else a null string.
QString sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

bool isComment(const QString& t)
{
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

bool splitKey(const QString& line, QString& key, QString& value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || isComment(t))
        return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    key = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    return true;
}

} // namespace

QString IniFile::read(const QString& section, const QString& key, const QString& def) const
{
    const Lines f = readLines(m_path);
    bool inSection = false;
    for (const QString& line : f.lines) {
        const QString sec = sectionName(line);
        if (!sec.isNull()) {
            inSection = sec.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString k, v;
        if (inSection && splitKey(line, k, v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    }
    return def;
}

void IniFile::write(const QString& section, const QString& key, const QString& value) const
{
    Lines f = readLines(m_path);
    const QString newLine = key + QLatin1Char('=') + value;
    int sectionStart = -1; // index of the section header
    int lastInSection = -1; // last non-blank line of the section
    bool inSection = false;
    bool done = false;
    for (int i = 0; i < f.lines.size() && !done; ++i) {
        const QString sec = sectionName(f.lines.at(i));
        if (!sec.isNull()) {
            if (inSection)
                break; // the section ended without the key
            inSection = sec.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                sectionStart = i;
                lastInSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!f.lines.at(i).trimmed().isEmpty())
            lastInSection = i;
        QString k, v;
        if (splitKey(f.lines.at(i), k, v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            f.lines[i] = k + QLatin1Char('=') + value;
            done = true;
        }
    }
    if (!done) {
        if (sectionStart >= 0) {
            f.lines.insert(lastInSection + 1, newLine);
        } else {
            if (!f.lines.isEmpty() && !f.lines.last().trimmed().isEmpty())
                f.lines.append(QString());
            f.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            f.lines.append(newLine);
        }
    }

    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        throw IoError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_path), out.errorString()));
    out.write((f.lines.join(f.eol) + f.eol).toUtf8());
    if (!out.commit())
        throw IoError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_path), out.errorString()));
}

Settings::Settings() : m_ini(DataDir::file(QStringLiteral("settings.ini"))) {}

Settings::Settings(const QString& iniPath) : m_ini(iniPath) {}

QString Settings::value(const SettingKey& k) const
{
    return m_ini.read(QLatin1String(k.section), QLatin1String(k.key), QString::fromUtf8(k.defaultValue));
}

QString Settings::value(const SettingKey& k, const QString& def) const
{
    return m_ini.read(QLatin1String(k.section), QLatin1String(k.key), def);
}

void Settings::setValue(const SettingKey& k, const QString& value) const
{
    m_ini.write(QLatin1String(k.section), QLatin1String(k.key), value);
}

QString Settings::read(const QString& section, const QString& key, const QString& def) const
{
    return m_ini.read(section, key, def);
}

void Settings::write(const QString& section, const QString& key, const QString& value) const
{
    m_ini.write(section, key, value);
}
