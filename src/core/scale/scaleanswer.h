#pragma once

#include "core/scale/telegram.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One telegram of the scale, read into what it says. The decoder knows nothing of the database,
// the session or the person at the scale: it turns payloads into values.
struct ScaleAnswer
{
    enum class Kind {
        Version,       // text
        Serial,        // text: the serial number; empty when the scale has none
        SerialWritten, // accepted
        Clock,         // tz, seconds
        Offset,        // offset: the number offset the PC adds (k + 1)
        ListStart,
        ListRecords, // records; complete false when fewer bytes came than announced
        ListEnd,
        Block,  // address, data (128 bytes)
        Params, // payload holds the record
        ParamsWritten,
        BluetoothInit,
        ModuleAnswer, // text: the module's answer as readable text
    };

    Kind kind = Kind::Version;
    QByteArray payload;
    QString text;
    bool accepted = false;
    int tz = 0;
    qint64 seconds = 0; // UNIX seconds
    qint64 offset = 0;
    QList<Telegram::HeaderRecord> records;
    int announced = 0;
    bool complete = true;
    quint32 address = 0;
    QByteArray data;

    // A payload read as an answer; nothing for a letter the PC does not know or a payload too
    // short to carry what its letter promises (such a telegram is no answer at all).
    static std::optional<ScaleAnswer> decode(const QByteArray& payload);
    // The kind's name for the technician's log.
    static QString kindName(Kind k);
};
