/*
 * Reads and writes report layout files in the two variants the header describes, moving page
 * streams and kept pictures between a PageStore and bytes. DateiLaden reads the whole file,
 * empties page 1 and the store's pictures, and picks the variant from the first byte. It then
 * hands the bytes to loadBytes or loadBlocks, which fill pages from 1 upward and empty the page
 * after the last one. encode asks needsUnicodeVariant, which scans the same capped pages and
 * pictures that encode writes, so a report the one-byte variant holds whole is written in it.
 */
#include "core/report/layoutfile.h"

#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/report/pagestore.h"
#include "core/report/reportcodec.h"
#include "core/report/reportpictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

namespace LayoutFile {

namespace {

// Blocks of the second variant: a tag byte, the payload length (4 bytes, big-endian), the payload.
constexpr char PageBlock = 'P';
constexpr char PictureBlock = 'B';
constexpr char EndBlock = 'E';

// E.g. tag 'E' with a 4-byte payload gives 9 bytes: 'E', then 00 00 00 04, then the payload.
void appendBlock(QByteArray& out, char tag, const QByteArray& payload)
{
    out.append(tag);
    char len[4];
    qToBigEndian(quint32(payload.size()), len);
    out.append(len, 4);
    out.append(payload);
}

// Each UTF-16 code unit becomes two bytes, low byte first, so a character outside the BMP goes out
// as its two surrogates and fromUtf16le rebuilds both.
QByteArray utf16le(const QString& s)
{
    QByteArray b;
    b.reserve(s.size() * 2);
    for (QChar c : s) {
        const char16_t u = c.unicode();
        b.append(char(u & 0xFF)).append(char(u >> 8));
    }
    return b;
}

QString fromUtf16le(const char* data, qsizetype bytes)
{
    QString s;
    s.reserve(bytes / 2);
    for (qsizetype i = 0; i + 1 < bytes; i += 2)
        s.append(QChar(char16_t(uchar(data[i]) | (uchar(data[i + 1]) << 8))));
    return s;
}

// The picture numbers the records of the pages name, in first-use order.
QList<int> picturesNamed(const PageStore& store, int pageCount)
{
    QList<int> numbers;
    QSet<int> seen;
    for (int n = 1; n <= qMin(pageCount, PageStore::MaxPages); ++n)
        for (const ReportCodec::Record& r : ReportCodec::parse(store.page(n)))
            if (r.kind == QLatin1Char('B')) {
                // v[0] of a 'B' record is the picture number; 14 is folded into 7 as PageStore
                // does, so both count as one picture.
                const int key = r.v[0] == 14 ? 7 : r.v[0];
                if (!seen.contains(key)) {
                    seen.insert(key);
                    numbers << key;
                }
            }
    return numbers;
}

// The pictures that go into the file with the pages: those of the report's own kinds that it
// has an image for.
QMap<int, QImage> picturesToKeep(const PageStore& store, int pageCount)
{
    // Only numbers ReportPictures keeps in files and for which the store gives a non-null image
    // are kept. The QMap sorts them by number, so encode writes picture blocks in ascending
    // number, not in first-use order.
    QMap<int, QImage> out;
    for (int n : picturesNamed(store, pageCount)) {
        if (!ReportPictures::keptInFiles(n)) continue;
        const QImage img = store.picture(n);
        if (!img.isNull()) out.insert(n, img);
    }
    return out;
}

void tellDamaged(Dialogs* dialogs, const QString& path, int pages)
{
    if (!dialogs) return;
    dialogs->inform(
        dialogs
            ->tr(QStringLiteral("Die Datei %1 ist beschädigt oder unvollständig. Geladen wurden "
                                "die %2 vollständigen Seiten."))
            .arg(QDir::toNativeSeparators(path))
            .arg(pages),
        Dialogs::WarningMessage);
}

// The first variant: page streams one byte per character, each page ended by 177.
int loadBytes(PageStore& store, const QByteArray& data, const QString& path, Dialogs* dialogs)
{
    // Byte 0 is the orientation, so pages start at byte 1, and each byte becomes the character of
    // the same code. E.g. 'Q','a','b',177,'c' stores page 1 as "ab", leaves "c" unclosed, empties
    // page 2, reports the damage and returns 1.
    int pageNo = 1;
    qsizetype start = 1;
    for (qsizetype i = 1; i < data.size(); ++i) {
        if (uchar(data.at(i)) != ReportCodec::PageSeparator) continue;
        QString page;
        page.reserve(i - start);
        for (qsizetype k = start; k < i; ++k)
            page += QChar(char16_t(uchar(data.at(k))));
        store.setPage(pageNo, page);
        start = i + 1;
        // Once page MaxPages is stored, reading stops: asking for page MaxPages + 1 gives the
        // store's single refusal warning, and the remaining bytes are not looked at.
        if (pageNo + 1 > PageStore::MaxPages) {
            // Nothing beyond the store's last page can be kept: the store says so once.
            store.setPage(pageNo + 1, QString());
            return pageNo;
        }
        ++pageNo;
    }
    const int pages = pageNo - 1;
    store.setPage(pageNo, QString()); // the page after the counted ones
    // Bytes after the last separator are a page cut off: not shown as if it were whole.
    if (start < data.size()) tellDamaged(dialogs, path, pages);
    return pages;
}

// The second variant: blocks with lengths; the pages as UTF-16, so every character comes back.
int loadBlocks(PageStore& store, const QByteArray& data, const QString& path, Dialogs* dialogs)
{
    // Blocks start after the 'U' and orientation bytes. complete turns true only on an 'E' block
    // whose count matches the pages read, or when the page limit stops reading. A missing 'E', a
    // header or payload running past the end, or a wrong count all keep the pages read and report
    // damage.
    int pages = 0;
    bool complete = false;
    bool cut = false;
    qsizetype pos = 2;
    while (pos < data.size()) {
        if (data.size() - pos < 5) {
            cut = true;
            break;
        }
        const char tag = data.at(pos);
        const quint32 len = qFromBigEndian<quint32>(data.constData() + pos + 1);
        pos += 5;
        // Compared as unsigned 64-bit before pos moves past the payload, so a huge length from a
        // damaged header cannot push pos out of range.
        if (quint64(data.size() - pos) < len) {
            cut = true;
            break;
        }
        const char* payload = data.constData() + pos;
        pos += len;
        if (tag == PageBlock) {
            if (pages + 1 > PageStore::MaxPages) {
                store.setPage(pages + 1, QString()); // refused: the store says so once
                complete = true;
                break;
            }
            store.setPage(++pages, fromUtf16le(payload, len));
        } else if (tag == PictureBlock && len >= 2) {
            // Two big-endian number bytes, then the PNG; a picture that does not decode is left
            // out without making the file count as damaged.
            const int number = qFromBigEndian<quint16>(payload);
            QImage img;
            if (img.loadFromData(reinterpret_cast<const uchar*>(payload + 2), int(len - 2), "PNG"))
                store.pictures.insert(number, img);
        } else if (tag == EndBlock) {
            // E.g. after 3 'P' blocks the 'E' payload must be 00 00 00 03; if it says 4, the 3
            // pages stay and the file is reported damaged.
            complete = len >= 4 && int(qFromBigEndian<quint32>(payload)) == pages;
            cut = !complete;
            break;
        }
        // Blocks of other kinds come from later versions: skipped.
    }
    store.setPage(pages + 1, QString());
    if (cut || !complete) tellDamaged(dialogs, path, pages);
    return pages;
}

} // namespace

int DateiLaden(PageStore& store, const QString& dateiname, Dialogs* dialogs, const QString& caption)
{
    QFile f(dateiname);
    if (!f.exists())
        return 0;
    if (!f.open(QIODevice::ReadOnly))
        throw IoError(f.errorString() + QStringLiteral(": ") + dateiname);
    const QByteArray data = f.readAll();
    // clearPage(1) also resets the refusal and fromFile, so a load starts as a new report; only
    // pictures found in the file remain.
    store.clearPage(1);
    store.pictures.clear();
    // An empty file has no first byte; '\0' matches neither orientation, so it is reported as no
    // layout file and result stays 1.
    const char first = data.isEmpty() ? '\0' : data.at(0);
    const bool blocks = first == Unicode;
    const char orientation = blocks ? (data.size() > 1 ? data.at(1) : '\0') : first;
    int result = 1;
    if (orientation != Landscape && orientation != Portrait) {
        if (dialogs)
            dialogs->showMessage(dialogs->tr(QStringLiteral("Keine gültige \"%1\" -Datei!")).arg(caption));
    } else {
        result =
            blocks ? loadBlocks(store, data, dateiname, dialogs) : loadBytes(store, data, dateiname, dialogs);
        store.fromFile = true;
    }
    store.ausrichtung = orientation == Landscape ? QStringLiteral("Quer") : QStringLiteral("Hoch");
    return result;
}

bool needsUnicodeVariant(const PageStore& store, int pageCount)
{
    for (int n = 1; n <= qMin(pageCount, PageStore::MaxPages); ++n)
        for (QChar c : store.page(n))
            // Above 255 the first variant keeps the low byte only; a 177 inside a page would
            // end the page early when the file is read.
            if (c.unicode() > 255 || c.unicode() == ReportCodec::PageSeparator) return true;
    // Even when every character fits, pictures to keep need the block variant, since the first one
    // has no place for them.
    return !picturesToKeep(store, pageCount).isEmpty();
}

QByteArray encode(const PageStore& store, bool landscape, int pageCount)
{
    const int count = qMin(pageCount, PageStore::MaxPages);
    QByteArray out;
    if (!needsUnicodeVariant(store, count)) {
        out.append(landscape ? Landscape : Portrait);
        for (int n = 1; n <= count; ++n) {
            const QString s = store.page(n);
            out.reserve(out.size() + s.size() + 1);
            for (QChar c : s)
                out.append(char(c.unicode()));
            out.append(char(ReportCodec::PageSeparator));
        }
        return out;
    }
    out.append(Unicode);
    out.append(landscape ? Landscape : Portrait);
    for (int n = 1; n <= count; ++n)
        appendBlock(out, PageBlock, utf16le(store.page(n)));
    const QMap<int, QImage> pics = picturesToKeep(store, count);
    for (auto it = pics.constBegin(); it != pics.constEnd(); ++it) {
        // The buffer is opened in Append mode, so the PNG lands after the two number bytes instead
        // of over them.
        QByteArray payload(2, '\0');
        qToBigEndian(quint16(it.key()), payload.data());
        QBuffer buf(&payload);
        buf.open(QIODevice::Append);
        it.value().save(&buf, "PNG");
        appendBlock(out, PictureBlock, payload);
    }
    QByteArray end(4, '\0');
    qToBigEndian(quint32(qMax(count, 0)), end.data());
    appendBlock(out, EndBlock, end);
    return out;
}

void save(const PageStore& store, const QString& path, bool landscape, int pageCount)
{
    const QByteArray out = encode(store, landscape, pageCount);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit())
        throw IoError(f.errorString() + QStringLiteral(": ") + path);
}

QString withExtension(const QString& chosen)
{
    // The match is case-sensitive and can be anywhere: "a.qdx.bak" stays as it is, "A.QDX" becomes
    // "A.QDX.qdx".
    return chosen.contains(QLatin1String(".qdx")) ? chosen : chosen + QStringLiteral(".qdx");
}

QString userFolder(const QString& benutzer)
{
    return DataDir::path() + QLatin1Char('/') + benutzer + QStringLiteral("/DruckVorschau");
}

QString ensureUserFolder(const QString& benutzer)
{
    const QString dir = userFolder(benutzer);
    if (!QDir().mkpath(dir))
        throw IoError(QStringLiteral("mkdir: ") + dir);
    return dir;
}

} // namespace LayoutFile
