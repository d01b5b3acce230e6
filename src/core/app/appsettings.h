#pragma once

#include "core/app/settings.h"

#include <QHash>
#include <QString>

// The program's settings, settings.ini of the data folder, made once by the program at its start
// and handed to what needs them. The file is read when the object is made and read again only
// when it changed on disk (another program, or code that still writes it itself); every set
// writes through at once. Keys and defaults are those of Keys; nothing else is stored.
class AppSettings
{
public:
    AppSettings(); // settings.ini of DataDir::path()
    explicit AppSettings(const QString& iniPath);

    QString path() const { return m_ini.path(); }

    // The language code of the interface ("de", "en", "cn", "ru", "es").
    QString language() const { return value(Keys::Lang); }
    void setLanguage(const QString& code) { setValue(Keys::Lang, code); }
    // True when a language was ever stored (an empty value counts).
    bool hasLanguage() const { return contains(Keys::Lang); }
    // The product name the windows show where no brand gives one.
    QString scaleName() const { return value(Keys::ScaleName); }
    QString distributor() const { return value(Keys::Distributor); }
    QString weightUnit() const { return value(Keys::Unit); }
    // The database file; empty: floka.db in the data folder.
    QString databasePath() const { return value(Keys::DbPath); }
    void setDatabasePath(const QString& path) { setValue(Keys::DbPath, path); }

    // Growth against a target curve and houses side by side; a value that is no number, or a
    // negative one, reads as the key's default.
    double growthBandPct() const { return number(Keys::GrowthBand); }
    void setGrowthBandPct(double v) { setNumber(Keys::GrowthBand, v); }
    int growthSmallSample() const { return int(number(Keys::GrowthSmallSample)); }
    void setGrowthSmallSample(int v) { setNumber(Keys::GrowthSmallSample, v); }
    double growthAlertBelowPct() const { return number(Keys::GrowthAlertBelow); }
    void setGrowthAlertBelowPct(double v) { setNumber(Keys::GrowthAlertBelow, v); }
    double growthAlertCvPct() const { return number(Keys::GrowthAlertCv); }
    void setGrowthAlertCvPct(double v) { setNumber(Keys::GrowthAlertCv, v); }
    bool growthUniformity15() const
    {
        return value(Keys::GrowthUniformity15).trimmed() == QLatin1String("1");
    }
    void setGrowthUniformity15(bool on)
    {
        setValue(Keys::GrowthUniformity15, on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    double growthLagPoints() const { return number(Keys::GrowthLagPoints); }
    int growthSimilarAgeDays() const { return int(number(Keys::GrowthSimilarAge)); }
    double growthScaleDiffPct() const { return number(Keys::GrowthScaleDiff); }
    // The weight the forecast was last asked for, in grams; the default when none usable is stored.
    int forecastWeight() const;
    void setForecastWeight(int grams) { setValue(Keys::GrowthForecastWeight, QString::number(grams)); }

    // Any key of the table, for the keys that have no typed access yet.
    QString value(const SettingKey& k) const;
    bool contains(const SettingKey& k) const;
    // Writes the key at once; throws IoError naming the file when it cannot be written.
    void setValue(const SettingKey& k, const QString& value);

private:
    double number(const SettingKey& k) const;
    void setNumber(const SettingKey& k, double v) { setValue(k, QString::number(v)); }
    // Reads the file again when it is not the one read last.
    void refresh() const;

    IniFile m_ini;
    mutable QHash<QString, QString> m_values; // "section/key" in lower case -> value
    mutable QString m_stamp;                  // what identified the file when it was read
};
