#pragma once

#include <QString>

class Dialogs;
class PageStore;

// Report layout files (.qdx) come in two variants, told apart by the first byte.
//
// The first: one orientation byte ('Q' landscape, 'H' portrait), then each page stream one byte
// per character, each page ended by byte 177. No header, no lengths. It holds characters up to
// 255 only, and a 177 inside a page would end the page early.
//
// The second, first byte 'U': the orientation byte, then blocks of a tag byte, a 4-byte
// big-endian length and the payload: one 'P' per page (its stream in UTF-16LE), one 'B' per
// picture the report keeps (2-byte picture number, PNG), and 'E' with the page count last. A
// file without its 'E' block was cut off.
//
// Reports the first variant holds whole are written in it, byte for byte as always; the others
// (texts beyond Latin-1, pictures of their own) in the second.
namespace LayoutFile {

inline constexpr char Landscape = 'Q';
inline constexpr char Portrait = 'H';
inline constexpr char Unicode = 'U';

// Loads a layout file of either variant into the store, with its pictures, and sets its
// orientation. Returns the number of pages, 0 when the file does not exist (nothing changed),
// 1 when it is no layout file (then page 1 is empty and a message names the caption). A file
// cut off inside a page loads its whole pages and says that it is damaged. The page after the
// last one is emptied. Pages beyond the store's limit are left out and the store says so once.
// Throws IoError when the file cannot be read.
int DateiLaden(PageStore& store, const QString& dateiname, Dialogs* dialogs, const QString& caption);

// Whether the report needs the second variant to come back whole.
bool needsUnicodeVariant(const PageStore& store, int pageCount);

// The bytes of a layout file with the orientation and pages 1..pageCount (none when
// pageCount <= 0).
QByteArray encode(const PageStore& store, bool landscape, int pageCount);
// Writes encode() to path. Throws IoError when the file cannot be written.
void save(const PageStore& store, const QString& path, bool landscape, int pageCount);

// A chosen name without ".qdx" anywhere gets it appended.
QString withExtension(const QString& chosen);

// The user report folder: <data folder>/<user>/DruckVorschau. Created (with parents) on demand;
// throws IoError when that fails.
QString userFolder(const QString& benutzer);
QString ensureUserFolder(const QString& benutzer);

} // namespace LayoutFile
