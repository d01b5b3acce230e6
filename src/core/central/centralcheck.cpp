/*
 * Connects once with the given settings and turns the outcome into text for the user: on success
 * the encryption, the table version and any TLS note; on failure the CentralError's text and kind.
 */
#include "core/central/centralcheck.h"

#include "core/central/centralschema.h"

Task<CentralCheck> CentralCheck::probe(CentralConfig config, CentralTranslate tr)
{
    CentralCheck r;
    try {
        const std::unique_ptr<PgConnection> connection = co_await PgConnection::open(config, tr);
        PgConnection& c = *connection;
        const int version = CentralSchema::version(c);
        r.text = (c.sslInUse() ? tr(QStringLiteral("Verbunden mit %1, verschlüsselt."))
                               : tr(QStringLiteral("Verbunden mit %1, nicht verschlüsselt.")))
                     .arg(c.target());
        r.text += QLatin1Char('\n');
        // Version 0 stands for tables not created yet; a version above CurrentVersion means a
        // newer program made them.
        if (version == 0)
            r.text += tr(QStringLiteral("Die Tabellen werden beim ersten Hochladen angelegt."));
        else if (version > CentralSchema::CurrentVersion)
            r.text += tr(QStringLiteral("Die Tabellen sind von einer neueren Programmversion (Version %1)."))
                          .arg(version);
        else
            r.text += tr(QStringLiteral("Tabellen: Version %1.")).arg(version);
        // tlsNote is empty for verify-full or a local socket, so only a weaker TLS setup adds a
        // line.
        const QString note = config.tlsNote(tr, c.target(), c.sslInUse());
        if (!note.isEmpty()) r.text += QLatin1Char('\n') + note;
        r.ok = true;
    } catch (const CentralError& e) {
        r.text = e.text();
        r.failure = e.kind();
    }
    co_return r;
}
