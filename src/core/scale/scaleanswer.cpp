/*
 * Turns one telegram payload into a ScaleAnswer. decode() reads the first byte as the kind's
 * letter, and for S, G and P it also reads the second byte as a sub-kind. It checks that the
 * payload is long enough for that kind, then fills only that kind's fields, always keeping the
 * whole payload. kindName() gives the log names for these same letter and sub-byte pairs, and
 * readable() serves only module answers.
 */
#include "core/scale/scaleanswer.h"

using namespace Telegram;

namespace {

// A module answer is shown as its first three characters, each followed by a blank. It may
// carry any byte: the printable ones are shown as they are, the others by their code, never a
// NUL in the middle of a line.
QString readable(const QByteArray& bytes)
{
    QString text;
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        // Bytes from 0x20 to 0x7E are shown as themselves; every other byte is shown as two
        // upper-case hex digits. Example: 'O', 'K', 0x0D gives "O K 0x0D ", with a trailing blank.
        text += (b >= 0x20 && b < 0x7F ? QString(QChar(b))
                                       : QStringLiteral("0x") +
                                             QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper()) +
                QLatin1Char(' ');
    }
    return text;
}

} // namespace

std::optional<ScaleAnswer> ScaleAnswer::decode(const QByteArray& p)
{
    // The switch below reads p.at(0), so an empty payload is turned away first.
    if (p.isEmpty()) return std::nullopt;
    ScaleAnswer a;
    a.payload = p;
    using K = Kind;
    switch (p.at(0)) {
    case 'V':
        a.kind = K::Version;
        a.text = QString::fromLatin1(p);
        return a;
    case 'S':
        // The length byte is at index 2, and the text is taken only when it is above 3 and all n
        // bytes are present. Example: 'S', 0x00, 5 followed by five bytes gives a five-character
        // text. A length of 3, or fewer bytes than announced, still counts as a Serial answer, but
        // with an empty text.
        if (p.size() >= 2 && p.at(1) == 0x00) {
            a.kind = K::Serial;
            const int n = p.size() >= 3 ? quint8(p.at(2)) : 0;
            // Three characters or fewer: the scale has no serial number.
            if (n > 3 && p.size() >= 3 + n) a.text = QString::fromLatin1(p.mid(3, n));
            return a;
        }
        if (p.size() >= 3 && p.at(1) == 0x01) {
            a.kind = K::SerialWritten;
            // Any nonzero third byte counts as accepted.
            a.accepted = p.at(2) != 0;
            return a;
        }
        return std::nullopt;
    case 'U':
        // Six bytes are needed: the letter, a signed byte for tz at index 1, and a 32-bit value
        // for seconds at indexes 2 to 5.
        if (p.size() < 6) return std::nullopt;
        a.kind = K::Clock;
        a.tz = s8(p, 1);
        a.seconds = qint64(u32(p, 2));
        return a;
    case 'o':
        if (p.size() < 5) return std::nullopt;
        a.kind = K::Offset;
        // In 64 bits: an offset of 4294967295 makes 4294967296.
        a.offset = qint64(u32(p, 1)) + 1;
        return a;
    case 'G':
        if (p.size() < 2) return std::nullopt;
        if (p.at(1) == 0x00) {
            a.kind = K::ListStart;
        } else if (p.at(1) == 0x01) {
            a.kind = K::ListRecords;
            a.announced = p.size() >= 3 ? quint8(p.at(2)) : 0;
            // Only whole records are read, and never more than announced. Example: announced 3
            // with two and a half records of bytes gives two records. complete is false whenever
            // the length differs from 3 plus announced times HeaderSize, including when there are
            // extra bytes.
            for (int i = 0; i < a.announced && 3 + (i + 1) * HeaderSize <= p.size(); ++i)
                a.records << parseHeader(p, 3 + i * HeaderSize);
            a.complete = p.size() == 3 + a.announced * HeaderSize;
        } else if (p.at(1) == 0x02) {
            a.kind = K::ListEnd;
        } else {
            return std::nullopt;
        }
        return a;
    case 'i':
        // 132 bytes are the letter, a 24-bit address and 128 data bytes; anything after these is
        // left unread.
        if (p.size() < 132) return std::nullopt;
        a.kind = K::Block;
        a.address = u24(p, 1);
        a.data = p.mid(4, 128);
        return a;
    case 'P':
        if (p.size() >= 2 && p.at(1) == 0x00) {
            a.kind = K::Params;
            return a;
        }
        if (p.size() >= 2 && p.at(1) == 0x01) {
            a.kind = K::ParamsWritten;
            return a;
        }
        return std::nullopt;
    case 'B':
        a.kind = K::BluetoothInit;
        return a;
    case 'A':
        a.kind = K::ModuleAnswer;
        // The three bytes include the letter 'A' itself. A shorter payload gives fewer characters.
        a.text = readable(p.left(3));
        return a;
    default:
        return std::nullopt;
    }
}

QString ScaleAnswer::kindName(Kind k)
{
    // Each name is the letter, followed for sub-kinds by the second byte in two hex digits,
    // matching decode(). A value outside the switch gives an empty string.
    switch (k) {
    case Kind::Version:
        return QStringLiteral("V");
    case Kind::Serial:
        return QStringLiteral("S 00");
    case Kind::SerialWritten:
        return QStringLiteral("S 01");
    case Kind::Clock:
        return QStringLiteral("U");
    case Kind::Offset:
        return QStringLiteral("o");
    case Kind::ListStart:
        return QStringLiteral("G 00");
    case Kind::ListRecords:
        return QStringLiteral("G 01");
    case Kind::ListEnd:
        return QStringLiteral("G 02");
    case Kind::Block:
        return QStringLiteral("i");
    case Kind::Params:
        return QStringLiteral("P 00");
    case Kind::ParamsWritten:
        return QStringLiteral("P 01");
    case Kind::BluetoothInit:
        return QStringLiteral("B");
    case Kind::ModuleAnswer:
        return QStringLiteral("A");
    }
    return QString();
}
