// The scale's byte stream into the scale link's receiver and decoder, with a header list asked
// for: every answer the line delivers reaches the list. Properties: a list that ends complete
// lists no series twice, and the same bytes after a reset give the same list (nothing of the
// previous run leaks into the next).
#include "core/app/datadir.h"
#include "core/db/appcontext.h"
#include "core/scale/headerlist.h"
#include "core/scale/scalelink.h"
#include "fakedialogs.h"
#include "fuzzcheck.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>

namespace {

struct Listed
{
    HeaderListReceiver::Phase phase;
    QList<qint64> ids;
};

Listed feed(ScaleLink& link, const QByteArray& bytes)
{
    link.resetProtocol();
    HeaderListReceiver list;
    list.request(link.droppedTelegrams());
    const auto c = QObject::connect(&link, &ScaleLink::answered, [&](const ScaleAnswer& a) {
        switch (a.kind) {
        case ScaleAnswer::Kind::ListStart:
            list.start();
            break;
        case ScaleAnswer::Kind::ListRecords:
            list.records(a, 0, {});
            break;
        case ScaleAnswer::Kind::ListEnd:
            list.end(link.droppedTelegrams());
            break;
        default:
            break;
        }
    });
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    link.readFrom(in);
    QObject::disconnect(c);
    Listed l{list.phase(), {}};
    for (const HeaderRow& r : list.rows())
        l.ids << r.id;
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
    static AppContext dm(dialogs);
    static ScaleLink link(dm.eventLog());
    static QBuffer device;
    if (!device.isOpen()) {
        device.open(QIODevice::ReadWrite);
        link.setDevice(&device);
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Listed first = feed(link, bytes);
    if (first.phase == HeaderListReceiver::Phase::Complete)
        FUZZ_CHECK(QSet<qint64>(first.ids.begin(), first.ids.end()).size() == first.ids.size());
    const Listed second = feed(link, bytes);
    FUZZ_CHECK(second.phase == first.phase && second.ids == first.ids);
    return 0;
}
