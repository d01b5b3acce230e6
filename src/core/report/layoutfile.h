#pragma once

#include <QString>

class Dialogs;
class TPageStore;

// Report layout files (.qdx): one orientation byte ('Q' landscape, 'H' portrait), then each
// page stream one byte per character, each page ended by byte 177. No header, no lengths.
namespace LayoutFile {

inline constexpr char Landscape = 'Q';
inline constexpr char Portrait = 'H';

// Loads a layout file into the store and sets its orientation. Returns the number of pages
// (the 177 bytes read), 0 when the file does not exist (nothing changed), 1 when its first
// byte is neither 'Q' nor 'H' (then page 1 is empty and a message names the caption).
// Bytes after the last 177 go to the page after the counted ones. Pages beyond the store's
// limit are left out and the store says so once. Throws IoError when the file cannot be read.
int DateiLaden(TPageStore& store, const QString& dateiname, Dialogs* dialogs, const QString& caption);

// Whether writing the store would lose characters (code above 255 in a page stream).
bool wouldLoseCharacters(const TPageStore& store, int pageCount);

// Writes the orientation byte and pages 1..pageCount (none when pageCount <= 0). Each
// character is stored as its low byte. Throws IoError when the file cannot be written.
void save(const TPageStore& store, const QString& path, bool landscape, int pageCount);

// A chosen name without ".qdx" anywhere gets it appended.
QString withExtension(const QString& chosen);

// The user report folder: <data folder>/<user>/DruckVorschau. Created (with parents) on demand;
// throws IoError when that fails.
QString userFolder(const QString& benutzer);
QString ensureUserFolder(const QString& benutzer);

} // namespace LayoutFile
