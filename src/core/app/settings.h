#pragma once

#include <QList>
#include <QString>

// One key of settings.ini with its default.
struct SettingKey
{
    const char* section;
    const char* key;
    const char* defaultValue;
};

// The complete table of settings.ini keys and their defaults. Every read of a key goes through
// one of these, so the defaults live here and nowhere else.
namespace Keys {
inline constexpr SettingKey Lang{"General", "lang", "en"};
inline constexpr SettingKey LangChick{"General", "lang", "de"}; // the chick window's own default
inline constexpr SettingKey Distributor{"General", "distributor", "tamsel"};
inline constexpr SettingKey ScaleName{"General", "scalename", "tamsel"};
inline constexpr SettingKey Gender{"General", "geschlecht", "3"};
inline constexpr SettingKey Unit{"General", "unit", "g"};
// The histogram's interval item as the user chose it last: 0..8 a fixed range, 9 "Automatisch",
// which fits any flock from day-old chicks on.
inline constexpr SettingKey HistoInterval{"General", "interval", "9"};
// The scale's port: a COM number ("7" or "COM7"), a device path, tcp://HOST:PORT or bt://ADDRESS.
inline constexpr SettingKey Comport{"General", "comport", "COM1"};
// The network serial servers the port search also tries, in this order, separated by blanks.
inline constexpr SettingKey NetServers{"General", "netservers", ""};
inline constexpr SettingKey Png{"General", "png", ""};
// The printout header lines; a missing key stands for the selected brand's line
// (Branding::headerLines), so these table defaults are never shown.
inline constexpr SettingKey HeaderLine1{"General", "txt1", ""};
inline constexpr SettingKey HeaderLine2{"General", "txt2", ""};
inline constexpr SettingKey HeaderLine3{"General", "txt3", ""};
inline constexpr SettingKey HeaderLine4{"General", "txt4", ""};
// "1" once the program has offered the print header window on a first print.
inline constexpr SettingKey HeaderOffered{"General", "header_offered", "0"};
// The paper of saved PDF files: "A4" or "Letter"; empty: what the system's locale uses.
inline constexpr SettingKey PdfPaper{"Print", "paper", ""};
// The size a window was left at ("1100x680", or "max" for maximised); empty: its own size.
inline constexpr SettingKey WindowPreview{"Windows", "preview", ""};
inline constexpr SettingKey WindowChick{"Windows", "chick", ""};
// The portal opened after an upload; empty: the host of the service address.
inline constexpr SettingKey CloudUrl{"Cloud", "url", ""};
// The service's own password; the user's own is kept apart, readable by its owner only
// (CloudSettings::storePassword). A pw line from older installs is still read.
inline constexpr SettingKey CloudPw{"Cloud", "pw", "HsgoRkeTnW"};
inline constexpr SettingKey CloudMode{"Cloud", "mode", "0"};
// Where the cloud requests go. No address is made up: until one is set in the upload settings,
// an upload says that it is missing before anything goes out.
inline constexpr SettingKey CloudEndpoint{"Cloud", "endpoint", ""};
// "1" lets the upload use a plain http:// endpoint, which carries the password in the clear.
inline constexpr SettingKey CloudAllowInsecure{"Cloud", "allow_insecure", "0"};
// The central PostgreSQL server that upload mode "2" pushes to. Empty values leave the choice to
// libpq (PGHOST, PGPORT, PGUSER, the local socket). The password is never kept here: it comes
// from `passfile` (a file in the .pgpass format that only its owner may read) or from libpq's
// own PGPASSWORD, PGPASSFILE or ~/.pgpass.
inline constexpr SettingKey CentralHost{"Central", "host", ""};
inline constexpr SettingKey CentralPort{"Central", "port", ""};
inline constexpr SettingKey CentralDatabase{"Central", "database", "floka"};
inline constexpr SettingKey CentralUser{"Central", "user", ""};
// Empty: verify-full for a host reached over the network, libpq's default for a local socket.
inline constexpr SettingKey CentralSslmode{"Central", "sslmode", ""};
// The certificate of the authority that signed the server's certificate; empty: libpq's default
// (~/.postgresql/root.crt or PGSSLROOTCERT).
inline constexpr SettingKey CentralSslrootcert{"Central", "sslrootcert", ""};
// The name this PC's series carry on the server; empty: the machine's host name.
inline constexpr SettingKey CentralSite{"Central", "site", ""};
inline constexpr SettingKey CentralPassfile{"Central", "passfile", ""};
// Seconds a push waits for a table another connection holds locked, and seconds one statement
// may run, before the push stops and says so: a scheduled push never piles up behind a lock.
inline constexpr SettingKey CentralLockTimeout{"Central", "lock_timeout", "30"};
inline constexpr SettingKey CentralStatementTimeout{"Central", "statement_timeout", "600"};
inline constexpr SettingKey DbPath{"DB", "path", ""};
// The folder the last export was saved in; empty: the user's documents folder.
inline constexpr SettingKey ExportDir{"Export", "dir", ""};
// Set by older versions once their repair of the file had run; every opening for writing now
// brings the file up to date, so the key is no longer read, and a stored one does no harm.
inline constexpr SettingKey DbUpdate{"DB", "update", "0"};
// The code that opens the scale's service settings (weighing parameters, calibration values).
inline constexpr SettingKey DebugAccessCode{"Debug", "accesscode", "kolbenwerk"};
// The chick balance's port, in the same forms as [General] comport.
inline constexpr SettingKey BalanceComport{"kern", "comport", "1"};
inline constexpr SettingKey BalanceStability{"kern", "stabilkonst", "10"};
inline constexpr SettingKey BalanceModel{"kern", "scale", "ds8"};
inline constexpr SettingKey BalanceMode{"kern", "mode", "1"};
// Growth against a target curve: the band drawn around it and the alert limits, in percent;
// days with fewer birds than small_sample are marked as a small sample.
inline constexpr SettingKey GrowthBand{"Growth", "band", "5"};
inline constexpr SettingKey GrowthSmallSample{"Growth", "small_sample", "100"};
inline constexpr SettingKey GrowthAlertBelow{"Growth", "alert_below", "5"};
inline constexpr SettingKey GrowthAlertCv{"Growth", "alert_cv", "10"};
inline constexpr SettingKey GrowthUniformity15{"Growth", "uniformity15", "0"};
// Houses side by side: a house more than lag_points below the median deviation of the houses
// within similar_age days of its age is lagging; two scales of a house whose day means differ
// by more than scale_diff percent give a scale alert. forecast_weight: the weight last asked for.
inline constexpr SettingKey GrowthLagPoints{"Growth", "lag_points", "5"};
inline constexpr SettingKey GrowthSimilarAge{"Growth", "similar_age", "3"};
inline constexpr SettingKey GrowthScaleDiff{"Growth", "scale_diff", "5"};
inline constexpr SettingKey GrowthForecastWeight{"Growth", "forecast_weight", "2500"};
// The pages for phones and tablets on the farm's network: off until switched on. An empty
// address is the PC's first private-network address. The access code, part of every link, is
// kept apart (WebSettings::tokenFile).
inline constexpr SettingKey WebEnabled{"Web", "enabled", "0"};
inline constexpr SettingKey WebAddress{"Web", "address", ""};
inline constexpr SettingKey WebPort{"Web", "port", "8087"};
} // namespace Keys

// Text access to an INI file. The file is opened, read or written, and closed for each access.
// Section and key names match without regard to case; a present but empty value reads as empty.
// Writing keeps every other line of the file (comments, order, unknown keys) as it was.
class IniFile
{
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    QString path() const { return m_path; }
    QString read(const QString& section, const QString& key, const QString& def) const;
    // Every key line of the file, in file order, read at once.
    struct Entry
    {
        QString section, key, value;
    };
    QList<Entry> entries() const;
    // Throws IoError naming the file when it cannot be written.
    void write(const QString& section, const QString& key, const QString& value) const;

private:
    QString m_path;
};

// settings.ini in the data folder.
class Settings
{
public:
    Settings(); // settings.ini of DataDir::path()
    explicit Settings(const QString& iniPath);

    QString value(const SettingKey& k) const;
    QString value(const SettingKey& k, const QString& def) const;
    void setValue(const SettingKey& k, const QString& value) const;
    // True when settings.ini holds the key, even with an empty value.
    bool contains(const SettingKey& k) const;

    // Raw access for keys outside the table (there should be none in the program).
    QString read(const QString& section, const QString& key, const QString& def) const;
    void write(const QString& section, const QString& key, const QString& value) const;

    QString path() const { return m_ini.path(); }

private:
    IniFile m_ini;
};
