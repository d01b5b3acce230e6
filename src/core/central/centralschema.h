#pragma once

#include "core/central/centralerror.h"

#include <QString>
#include <QStringList>

class PgConnection;

// The tables and views of the central server, in the schema "floka" of its database, versioned
// like the local file: floka.schema_version holds a row per version applied. A program creates
// them when they are missing and upgrades an older version; it refuses a newer one, whose
// tables may mean more than it knows.
namespace CentralSchema {
inline constexpr int CurrentVersion = 3;
// Other programs' lock keys stay clear of this one (the letters "flok").
inline constexpr qint64 SchemaLockKey = 0x666c6f6b;

// The statements that bring version `version` - 1 to `version`.
QStringList script(int version);

// The version on the server: 0 when it has no tables of ours yet. Throws CentralError.
int version(PgConnection& c);

struct Ensured
{
    int before = 0; // the version found
    int after = 0;  // the version now
    QString serverId;
};
// The error for a server whose schema version is newer than this program's.
CentralError newerSchema(const PgConnection& c, int version, const CentralTranslate& tr);

// Creates or upgrades the schema in one transaction, while other PCs doing the same wait.
// Throws CentralError: SchemaNewer for a newer schema, Server when the user may not create it.
Ensured ensure(PgConnection& c, const CentralTranslate& tr);
} // namespace CentralSchema
