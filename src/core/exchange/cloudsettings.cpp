/*
 * Reads and writes the upload destination and service addresses through Settings, keeps the
 * service password apart in a secret file of the data folder, and probes the service. load and
 * save mirror each other on the mode key: "1" and "2" give Cloud and OwnDatabase, and save writes
 * the enum's number back. password prefers the stored file, then the settings value, then the
 * key's default. probe posts an empty weighing list and turns each way the reply can fail into a
 * translated text in a CloudCheck.
 */
#include "core/exchange/cloudsettings.h"

#include "core/app/datadir.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/exchange/cloudclient.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

CloudSettings CloudSettings::load(const Settings& s)
{
    CloudSettings c;
    // Trimmed so that " 1" still counts; "3", "0" or an empty value leave NotChosen.
    const QString mode = s.value(Keys::CloudMode).trimmed();
    if (mode == QLatin1String("1"))
        c.destination = Destination::Cloud;
    else if (mode == QLatin1String("2"))
        c.destination = Destination::OwnDatabase;
    c.endpoint = s.value(Keys::CloudEndpoint).trimmed();
    c.portal = s.value(Keys::CloudUrl).trimmed();
    c.allowInsecure = s.value(Keys::CloudAllowInsecure).trimmed() == QLatin1String("1");
    return c;
}

void CloudSettings::save(const Settings& s) const
{
    // The enum values are 0, 1 and 2, so this writes what load reads back; Cloud writes "1".
    s.setValue(Keys::CloudMode, QString::number(int(destination)));
    s.setValue(Keys::CloudEndpoint, endpoint.trimmed());
    s.setValue(Keys::CloudUrl, portal.trimmed());
}

QString CloudSettings::passwordFile()
{
    return DataDir::file(QStringLiteral("cloud.password"));
}

bool CloudSettings::hasStoredPassword()
{
    return QFile::exists(passwordFile());
}

void CloudSettings::storePassword(const QString& password, const std::function<QString(const QString&)>& tr)
{
    const QString failed = tr(QStringLiteral("Das Passwort konnte nicht in %1 gespeichert werden: %2"));
    const QString path = passwordFile();
    // An empty password deletes the file rather than writing an empty secret; a file that is
    // already gone is no error.
    if (password.isEmpty()) {
        QFile old(path);
        if (old.exists() && !old.remove())
            throw IoError(failed.arg(QDir::toNativeSeparators(path), old.errorString()));
        return;
    }
    QString why;
    if (!DataDir::writeSecret(path, password.toUtf8(), &why))
        throw IoError(failed.arg(QDir::toNativeSeparators(path), why));
}

QString CloudSettings::storedPassword()
{
    return DataDir::readSecret(passwordFile());
}

QString CloudSettings::password(const Settings& s)
{
    const QString stored = storedPassword();
    // An empty result, whether no file or a file holding nothing, falls through to settings.ini.
    if (!stored.isEmpty()) return stored;
    const QString pw = s.value(Keys::CloudPw);
    return pw.isEmpty() ? QString::fromLatin1(Keys::CloudPw.defaultValue) : pw;
}

Task<CloudCheck> CloudCheck::probe(QString endpoint, QString password, bool allowInsecure,
                                   std::function<QString(const QString&)> tr, int timeoutMs)
{
    CloudCheck c;
    if (endpoint.trimmed().isEmpty()) {
        c.text = tr(QStringLiteral("Die Adresse des Clouddienstes ist nicht eingestellt."));
        co_return c;
    }
    CloudClient client(endpoint.trimmed(), tr);
    client.setAllowInsecure(allowInsecure);
    client.setTimeoutMs(timeoutMs);
    c.text = client.refusal();
    // A non-empty refusal means the client will not post to this address, so sent stays false.
    if (!c.text.isEmpty()) co_return c;
    c.sent = true;
    const CloudClient::Reply r =
        co_await client.post(password, QStringLiteral("insert_measurements_array"), QStringLiteral("[]"));
    if (!r.ok) {
        c.text = r.error;
        co_return c;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    const QJsonValue success = doc.object().value(QStringLiteral("success"));
    // A reply that is not an object, or has no success key, means what answered is not the
    // service.
    if (!doc.isObject() || success.isUndefined()) {
        c.text = tr(QStringLiteral("Unter %1 antwortet kein Clouddienst (die Antwort ist unverständlich)."))
                     .arg(client.endpoint());
        co_return c;
    }
    // Only JSON true or the number 1 counts as accepted; false, 0 or any other value is a refused
    // login.
    if (!(success.toBool() || success.toInt() == 1)) {
        c.text = tr(QStringLiteral("Der Clouddienst unter %1 antwortet, hat die Anmeldung aber abgelehnt. "
                                   "Stimmt das Passwort?"))
                     .arg(client.endpoint());
        co_return c;
    }
    c.ok = true;
    c.text = tr(QStringLiteral("Der Clouddienst unter %1 antwortet und nimmt das Passwort an.")).arg(client.endpoint());
    co_return c;
}
