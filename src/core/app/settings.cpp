#include "core/app/settings.h"

#include "core/app/datadir.h"
#include "core/app/errors.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringList>

namespace {

struct Lines
{
    QStringList lines;
    QString eol = QStringLiteral("\n");
    bool bom = false; // a UTF-8 file that began with a byte-order mark keeps it
};

// Windows-1252 where it differs from Latin-1 (0x80..0x9F); 0 marks the five unassigned bytes,
// which are kept as the control characters of the same code.
constexpr char16_t Cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString fromCp1252(const QByteArray& bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (const char c : bytes) {
        const uchar b = uchar(c);
        const char16_t u =
            (b >= 0x80 && b <= 0x9F && Cp1252High[b - 0x80]) ? Cp1252High[b - 0x80] : char16_t(b);
        s.append(QChar(u));
    }
    return s;
}

// The text of an INI file. Files copied from Windows installations come in the ANSI code page
// or in UTF-16; a file that is not valid UTF-8 is read as Windows-1252, so that "Müller" stays
// "Müller" instead of turning into replacement characters that the next write would keep.
QString decodeIni(const QByteArray& bytes, bool& bom)
{
    bom = false;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                         QStringConverter::Flag::ConvertInitialBom);
        return d.decode(bytes.mid(2));
    }
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF")) {
        bom = true;
        body.remove(0, 3);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (!utf8.hasError()) return text;
    bom = false;
    return fromCp1252(body);
}

Lines readLines(const QString& path)
{
    Lines r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    const QString text = decodeIni(f.readAll(), r.bom);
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

QList<IniFile::Entry> IniFile::entries() const
{
    QList<Entry> r;
    QString section;
    for (const QString& line : readLines(m_path).lines) {
        const QString sec = sectionName(line);
        if (!sec.isNull()) {
            section = sec;
            continue;
        }
        QString k, v;
        if (!section.isNull() && splitKey(line, k, v)) r << Entry{section, k, v};
    }
    return r;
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
    // Always written as UTF-8, whatever encoding the file was read in.
    QByteArray bytes = (f.lines.join(f.eol) + f.eol).toUtf8();
    if (f.bom) bytes.prepend("\xEF\xBB\xBF");
    out.write(bytes);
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

bool Settings::contains(const SettingKey& k) const
{
    // No line of a text file holds a NUL: the marker comes back only for a missing key.
    const QString missing(1, QChar(0));
    return m_ini.read(QLatin1String(k.section), QLatin1String(k.key), missing) != missing;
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
