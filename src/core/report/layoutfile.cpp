#include "core/report/layoutfile.h"

#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/report/pagestore.h"
#include "core/report/reportcodec.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace LayoutFile {

int DateiLaden(TPageStore& store, const QString& dateiname, Dialogs* dialogs, const QString& caption)
{
    QFile f(dateiname);
    if (!f.exists())
        return 0;
    if (!f.open(QIODevice::ReadOnly))
        throw IoError(f.errorString() + QStringLiteral(": ") + dateiname);
    const QByteArray data = f.readAll();
    store.clearPage(1);
    const char first = data.isEmpty() ? '\0' : data.at(0);
    int result = 1;
    if (first != Landscape && first != Portrait) {
        if (dialogs)
            dialogs->showMessage(dialogs->tr(QStringLiteral("Keine gültige \"%1\" -Datei!")).arg(caption));
    } else {
        int pageNo = 1;
        QString current;
        bool stopped = false;
        for (qsizetype i = 1; i < data.size() && !stopped; ++i) {
            const uchar b = uchar(data.at(i));
            if (b == ReportCodec::PageSeparator) {
                store.setPage(pageNo, current);
                current.clear();
                if (pageNo + 1 > TPageStore::MaxPages) {
                    // Nothing beyond the store's last page can be kept: say so and stop.
                    store.setPage(pageNo + 1, QString());
                    stopped = true;
                    result = pageNo;
                    continue;
                }
                ++pageNo;
            } else {
                current += QChar(char16_t(b));
            }
        }
        if (!stopped) {
            store.setPage(pageNo, current); // the page after the counted ones
            result = pageNo - 1;
        }
    }
    store.ausrichtung = first == Landscape ? QStringLiteral("Quer") : QStringLiteral("Hoch");
    return result;
}

bool wouldLoseCharacters(const TPageStore& store, int pageCount)
{
    for (int n = 1; n <= qMin(pageCount, TPageStore::MaxPages); ++n) {
        const QString s = store.page(n);
        for (QChar c : s)
            if (c.unicode() > 255)
                return true;
    }
    return false;
}

void save(const TPageStore& store, const QString& path, bool landscape, int pageCount)
{
    QByteArray out;
    out.append(landscape ? Landscape : Portrait);
    for (int n = 1; n <= qMin(pageCount, TPageStore::MaxPages); ++n) {
        const QString s = store.page(n);
        out.reserve(out.size() + s.size() + 1);
        for (QChar c : s)
            out.append(char(c.unicode() & 0xFF));
        out.append(char(ReportCodec::PageSeparator));
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit())
        throw IoError(f.errorString() + QStringLiteral(": ") + path);
}

QString withExtension(const QString& chosen)
{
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
