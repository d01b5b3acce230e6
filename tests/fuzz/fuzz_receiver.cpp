// The scale's byte stream into the scale link's receiver while it waits for a header list:
// every answer handler runs on whatever the line delivers. Properties: a list that ends
// complete lists no series twice, and the same bytes after a session reset give the same list
// (nothing of the previous session leaks into the next).
#include "core/app/datadir.h"
#include "core/db/datamodule.h"
#include "core/scale/scalelink.h"
#include "fakedialogs.h"
#include "fuzzcheck.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>

namespace {

struct Listed
{
    ScaleLink::HeaderList state;
    QStringList ids;
};

Listed feed(ScaleLink& link, QBuffer& device, const QByteArray& bytes)
{
    link.beginSession();
    link.resetProtocol();
    device.buffer().clear();
    device.seek(0);
    link.requestHeaders(0);
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    link.readFrom(in);
    Listed l{link.headerList(), {}};
    QAbstractItemModel* m = link.headerItemModel();
    for (int r = 0; r < m->rowCount(); ++r)
        l.ids << m->index(r, 0).data().toString();
    return l;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_receiver";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    static QTemporaryDir dir;
    static bool init = (DataDir::setPath(dir.path()), true);
    (void)init;
    static FakeDialogs dialogs;
    static Tdm dm(dialogs);
    static ScaleLink link(dm, dialogs);
    static QBuffer device;
    if (!device.isOpen()) {
        device.open(QIODevice::ReadWrite);
        link.setDevice(&device);
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Listed first = feed(link, device, bytes);
    if (first.state == ScaleLink::HeaderList::Complete)
        FUZZ_CHECK(QSet<QString>(first.ids.begin(), first.ids.end()).size() == first.ids.size());
    const Listed second = feed(link, device, bytes);
    FUZZ_CHECK(second.state == first.state && second.ids == first.ids);
    return 0;
}
