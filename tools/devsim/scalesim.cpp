/*
 * Serves a scale's command protocol over a raw pseudo-terminal or a loopback TCP connection, on a
 * thread of its own. start() or startTcp() opens the line, and begin() sets the clock origin and
 * launches loop(). loop() polls for bytes, feeds them through a FrameParser and hands each
 * complete payload to handle(). handle() builds the answer for each command letter and passes it
 * to answer(), which applies the configured faults and frames it; writePaced() then releases the
 * bytes at the baud-rate pace. m_mutex guards what other threads read while loop runs; m_answers,
 * m_hung and the line timing are touched only on the loop thread.
 */
#include "scalesim.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace Telegram;

ScaleSimulator::ScaleSimulator(ScaleScenario scenario) : m_sc(std::move(scenario))
{
    // memory() also fills m_headers with the records that point into the image; nothing later
    // changes either of them.
    m_memory = m_sc.memory(&m_headers);
    // Copied apart from the scenario, so that setFaults can replace the faults while the scenario
    // keeps its own.
    m_faults = m_sc.faults;
    // Any other size, an empty one included, is replaced by defaults, so the "P" handler below can
    // always index bytes 8 to 24.
    if (m_sc.params.size() != 25) {
        // KalXMax, KalXMin, KalYMax, KalYMin, mode, debug, beep, time-out, tare, -, AD 1 kg,
        // AD tare, deviation, minimum weight
        QByteArray p;
        // Layout: four 16-bit values (bytes 0-7), six single bytes (8-13), two 32-bit AD values
        // (14-21), the deviation byte (22) and a 16-bit minimum weight (23-24), 25 bytes in all.
        putU16(p, 52000);
        putU16(p, 1200);
        putU16(p, 20000);
        putU16(p, 0);
        p.append(char(0)).append(char(0)).append(char(1)).append(char(30)).append(char(1)).append(char(0));
        // The AD value for 1 kg lies 43000 above the AD tare value written next.
        putU32(p, 8388608 + 43000);
        putU32(p, 8388608);
        p.append(char(10));
        putU16(p, 200);
        m_sc.params = p;
    }
}

ScaleSimulator::~ScaleSimulator()
{
    stop();
}

// Monotonic seconds, unaffected when the wall clock is set; used for pacing and as the scale
// clock's time base.
double ScaleSimulator::now() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Base plus the whole seconds elapsed since m_clockStart. For example, base 1000 set 2.7 s ago
// gives 1002, because the fraction is truncated.
qint64 ScaleSimulator::clockNow() const
{
    return m_clockBase + qint64(now() - m_clockStart);
}

void ScaleSimulator::setFaults(const SimFaults& f)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = f;
}

QList<QByteArray> ScaleSimulator::commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

QString ScaleSimulator::serial() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sc.serial;
}

int ScaleSimulator::timeZone() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sc.timezone;
}

QByteArray ScaleSimulator::params() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sc.params;
}

qint64 ScaleSimulator::clock() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return clockNow();
}

ScaleScenario ScaleSimulator::scenario() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sc;
}

// Called outside m_mutex, so the callback may itself call the locking getters without deadlocking.
void ScaleSimulator::changed(const QString& what)
{
    if (m_onChange) m_onChange(what);
}

bool ScaleSimulator::start(const QString& dataDir, int comNumber, QString* error)
{
    // stop() closes whatever was opened so far, so a failed start leaves no descriptor or port
    // entry behind.
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        stop();
        return false;
    };
    // posix_openpt, grantpt and unlockpt must all succeed, in this order, before the terminal side
    // can be named and opened.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail(QStringLiteral("cannot create a pseudo-terminal: %1")
                        .arg(QString::fromLocal8Bit(strerror(errno))));
    char name[128] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0) return fail(QStringLiteral("ptsname failed"));
    m_slaveName = QString::fromLocal8Bit(name);
    // Keep one handle on the terminal side, so that the pty survives the program closing and
    // reopening the port, and make it raw: no echo, no line editing.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) return fail(QStringLiteral("cannot open %1").arg(m_slaveName));
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B115200);
    ::tcsetattr(m_slave, TCSANOW, &tio);

    // COM<n> is a symbolic link to the pty's terminal path. Any old entry of that name is removed
    // first, because the link fails on an existing file.
    const QString ports = dataDir + QStringLiteral("/ports");
    QDir().mkpath(ports);
    m_entry = ports + QStringLiteral("/COM") + QString::number(comNumber);
    QFile::remove(m_entry);
    if (!QFile::link(m_slaveName, m_entry)) return fail(QStringLiteral("cannot create %1").arg(m_entry));
    begin();
    return true;
}

bool ScaleSimulator::startTcp(quint16 port, QString* error)
{
    m_isTcp = true;
    if (!m_tcp.listen(port, error)) return false;
    begin();
    return true;
}

void ScaleSimulator::begin()
{
    // A scenario clock of 0 or below makes the scale start from the current wall time. m_lineFree
    // starts at now, so the first answer is not held back.
    m_clockBase = m_sc.clock > 0 ? m_sc.clock : QDateTime::currentSecsSinceEpoch();
    m_clockStart = now();
    m_lineFree = now();
    m_stop = false;
    m_vanished = false;
    m_running = true;
    m_thread = std::thread([this] { loop(); });
}

void ScaleSimulator::stop()
{
    // loop() polls with a 20 ms timeout, so it sees m_stop and the join returns soon. The
    // descriptors are closed only after the join, so the thread never reads a closed handle.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    m_running = false;
    // After vanish() the entry is already gone and is not removed a second time.
    if (!m_entry.isEmpty() && !m_vanished) QFile::remove(m_entry);
    if (m_isTcp)
        m_tcp.close();
    else if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0) ::close(m_slave);
    m_master = m_slave = -1;
}

// Runs on the loop thread from handle(). Setting m_stop ends loop(), and with m_master at -1,
// answer() and writePaced() send nothing more.
void ScaleSimulator::vanish()
{
    // What a pulled USB cable looks like to the program: the device node goes away and the
    // open handle fails; a network server's connection is closed and its port with it.
    if (m_isTcp) {
        m_tcp.close();
    } else {
        QFile::remove(m_entry);
        ::close(m_master);
        ::close(m_slave);
    }
    m_master = m_slave = -1;
    m_vanished = true;
    m_stop = true;
}

void ScaleSimulator::loop()
{
    FrameParser parser;
    char buf[512];
    while (!m_stop) {
        // In TCP mode m_master holds the accepted client. client() waits up to 20 ms and returns
        // -1 while nobody has connected.
        if (m_isTcp && m_master < 0) {
            // Waiting for the PC to connect; a new connection starts a clean line.
            m_master = m_tcp.client(20);
            parser.reset();
            continue;
        }
        pollfd pfd{m_master, POLLIN, 0};
        const int r = ::poll(&pfd, 1, 20);
        // On TCP, POLLHUP also counts, so that a closed connection leads to the read of 0 below.
        if (r <= 0 || !(pfd.revents & (m_isTcp ? POLLIN | POLLHUP : POLLIN))) continue;
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        // On TCP, a read of 0, or a failure other than EINTR, means the PC left; the loop then
        // waits for the next connection. A failed pty read is simply retried.
        if (n <= 0 && m_isTcp && !(n < 0 && errno == EINTR)) {
            m_tcp.dropClient(); // the PC closed the connection
            m_master = -1;
            continue;
        }
        if (n <= 0) continue;
        // One arrival time for the whole chunk that was read.
        const double arrival = now();
        m_received += quint64(n);
        for (ssize_t i = 0; i < n && !m_stop; ++i) {
            // Each command's answer may start only after its own bytes crossed the line: the
            // payload size plus three bytes at 10 bits per byte. For example, a 4-byte "i" payload
            // gives 7 bytes, or 70/115200 s (about 0.61 ms) after arrival.
            if (parser.step(quint8(buf[i]))) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_commands.append(parser.payload());
                }
                // The command's bytes need their line time to reach the scale.
                handle(parser.payload(), arrival + double(parser.payload().size() + 3) * 10.0 / m_baud);
            }
        }
    }
}

void ScaleSimulator::handle(const QByteArray& c, double arrival)
{
    // A snapshot taken under the lock, so one command sees one consistent fault set even while
    // setFaults runs.
    SimFaults f;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        f = m_faults;
    }
    if (f.silent || c.isEmpty()) return;
    // m_blocks counts the "i" answers given so far, so the scale falls silent once that many
    // blocks have gone out.
    if (f.silentAfterBlocks > 0 && m_blocks >= f.silentAfterBlocks) return;
    const char cmd = c.at(0);
    // While hung, only a serial-number read ("S" 0x00) is taken, and it is then answered normally.
    if (m_hung) {
        if (cmd != 'S' || c.size() < 2 || c.at(1) != 0x00) return;
        m_hung = false;
    }
    // Only the answer is shifted; the line time that follows it is counted from the later start.
    if (f.lateMs > 0 && f.lateLetters.contains(cmd)) arrival += f.lateMs / 1000.0;
    QByteArray a;
    a.append(cmd);
    switch (cmd) {
    case 'V':
        // The version goes out without the command letter in front.
        answer(m_sc.version.toLatin1(), arrival);
        return;
    case 'S':
        if (c.size() >= 2 && c.at(1) == 0x01) {
            // n is the length byte. The serial is accepted when it has more than 3 characters and
            // all n bytes are present. For example, "S" 0x01 0x08 followed by 8 characters is
            // accepted, and the answer is "S" 0x01 0x01.
            const int n = c.size() >= 3 ? quint8(c.at(2)) : 0;
            const bool okSn = !f.refuseSerial && n > 3 && c.size() >= 3 + n;
            if (okSn) {
                const QString sn = QString::fromLatin1(c.mid(3, n));
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_sc.serial = sn;
                }
                changed(QStringLiteral("serial number set to %1").arg(sn));
            } else {
                changed(QStringLiteral("serial number %1 refused").arg(QString::fromLatin1(c.mid(3))));
            }
            a.append(char(0x01)).append(char(okSn ? 1 : 0));
        } else {
            // Cut to 250 bytes, so the length fits the single byte before it.
            const QByteArray sn = serial().toLatin1().left(250);
            a.append(char(0x00)).append(char(sn.size())).append(sn);
        }
        break;
    case 'U':
        // Setting needs 7 bytes: the letter, 0x01, a signed time-zone byte and a 32-bit time. Any
        // "U" command is then answered with the current zone and clock.
        if (c.size() >= 7 && c.at(1) == 0x01) {
            const int tz = qint8(c.at(2));
            const qint64 t = u32(c, 3);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_sc.timezone = tz;
                m_clockBase = t;
                m_clockStart = now();
            }
            changed(QStringLiteral("clock set to %1 UTC, time zone %2")
                        .arg(QDateTime::fromSecsSinceEpoch(t, Qt::UTC)
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                        .arg(tz));
        }
        a.append(char(qint8(timeZone())));
        putU32(a, quint32(clock()));
        break;
    case 'o':
        putU32(a, m_sc.offset);
        break;
    case 'G': {
        // The four bytes after the letter give the earliest series start to list; without them, 0
        // lists every series. The value is kept so that listAgainAfterBlocks can repeat the same
        // list.
        m_lastListSince = c.size() >= 5 ? qint64(u32(c, 1)) : 0;
        sendList(m_lastListSince, arrival);
        return;
    }
    case 'i': {
        // Shorter reads go unanswered.
        if (c.size() < 4) return;
        const quint32 addr = u24(c, 1);
        putU24(a, addr);
        quint32 from = addr;
        // Fires only for the foreignBlockAt-th block. It takes the last series' address, or the
        // first series' address when the requested address is at or beyond the last.
        if (f.foreignBlockAt > 0 && m_blocks + 1 == f.foreignBlockAt && !m_headers.isEmpty()) {
            // The first block of another series, under the address asked for.
            from = m_headers.last().addr;
            if (addr >= from) from = m_headers.first().addr;
        }
        // Always 128 bytes; past the end of memory the block is padded with zeros, and an address
        // beyond memory gives all zeros.
        QByteArray data = m_memory.mid(int(from), 128);
        data.append(QByteArray(128 - data.size(), '\0'));
        a.append(data);
        // m_blocks + 1 numbers this block. With every 3, block 3 gives 3/3 = 1 (odd) and sends the
        // start byte alone; block 6 gives 2 (even) and sends it with the length 0xC8.
        if (f.falseStartEveryBlock > 0 && (m_blocks + 1) % f.falseStartEveryBlock == 0) {
            // A start byte in the line noise: alone, or with a length byte that swallows the
            // real answer.
            const bool withLength = ((m_blocks + 1) / f.falseStartEveryBlock) % 2 == 0;
            // Written first with the same earliest time; writePaced moves m_lineFree forward, so
            // the real answer follows right behind.
            writePaced(withLength ? QByteArray("\x02\xC8", 2) : QByteArray("\x02", 1), arrival);
        }
        answer(a, arrival);
        // Counted even when answer() dropped or mangled the block.
        ++m_blocks;
        // Some scales repeat their list, or only its start, unasked in the middle of a download.
        if (f.listAgainAfterBlocks > 0 && m_blocks == f.listAgainAfterBlocks)
            sendList(m_lastListSince, arrival);
        if (f.listStartAfterBlocks > 0 && m_blocks == f.listStartAfterBlocks)
            answer(QByteArray("G\x00", 2), arrival);
        if (f.vanishAfterBlocks > 0 && m_blocks >= f.vanishAfterBlocks) vanish();
        // m_hangDone lets the hang happen once, even though the >= test stays true for every later
        // block.
        if (f.hangAfterBlocks > 0 && m_blocks >= f.hangAfterBlocks && !m_hangDone) m_hung = m_hangDone = true;
        return;
    }
    case 'P':
        // A write needs 10 bytes. A shorter one is still acknowledged with 0x01, but nothing
        // changes.
        if (c.size() >= 2 && c.at(1) == 0x01) {
            if (c.size() >= 10) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // deviation, time-out, mode, beep, debug, tare, minimum weight
                    m_sc.params[22] = c.at(2);
                    m_sc.params[11] = c.at(3);
                    m_sc.params[8] = c.at(4);
                    m_sc.params[10] = c.at(5);
                    m_sc.params[9] = c.at(6);
                    m_sc.params[12] = c.at(7);
                    m_sc.params[23] = c.at(8);
                    m_sc.params[24] = c.at(9);
                }
                changed(QStringLiteral("parameters: deviation %1%, time-out %2, mode %3, beep %4, debug %5, "
                                       "forced tare %6, minimum weight %7")
                            .arg(quint8(c.at(2)))
                            .arg(quint8(c.at(3)))
                            .arg(quint8(c.at(4)))
                            .arg(quint8(c.at(5)))
                            .arg(quint8(c.at(6)))
                            .arg(quint8(c.at(7)))
                            .arg(u16(c, 8)));
            }
            a.append(char(0x01));
        } else {
            // Only a read of the parameters is suppressed; writes are still acknowledged.
            if (f.noParamsAnswer) return;
            a.append(char(0x00)).append(params());
        }
        break;
    case 'B':
        changed(QStringLiteral("Bluetooth module initialised"));
        break;
    case 'A':
        // Only 0x01 followed by 0 or 1 is reported, but every "A" command gets "A" "OK" as its
        // answer.
        if (c.size() >= 3 && c.at(1) == 0x01 && (c.at(2) == 0x00 || c.at(2) == 0x01))
            changed(c.at(2) == 0x00 ? QStringLiteral("Bluetooth on") : QStringLiteral("Bluetooth off"));
        a.append("OK");
        break;
    default:
        return; // unknown commands go unanswered
    }
    answer(a, arrival);
}

// The list is the start packet "G" 0x00, then packets of at most 15 headers each behind a count
// byte, then the end packet "G" 0x02. For example, 32 headers go out as 15, 15 and 2. With no
// series listed, only the start and end packets are sent.
void ScaleSimulator::sendList(qint64 since, double arrival)
{
    answer(QByteArray("G\x00", 2), arrival);
    QList<HeaderRecord> listed;
    for (const HeaderRecord& h : m_headers)
        if (qint64(h.ut) >= since) listed << h;
    for (int i = 0; i < listed.size(); i += 15) {
        QByteArray p("G\x01", 2);
        const int n = int(qMin<qsizetype>(15, listed.size() - i));
        p.append(char(n));
        for (int k = 0; k < n; ++k)
            p.append(encodeHeader(listed.at(i + k)));
        answer(p, arrival);
    }
    answer(QByteArray("G\x02", 2), arrival);
}

void ScaleSimulator::answer(const QByteArray& payload, double notBefore)
{
    // With no line open, nothing is counted, so the "n-th answer" faults number only answers given
    // on an open line.
    if (m_master < 0) return;
    SimFaults f;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        f = m_faults;
    }
    // Every packet counts, list packets included, and the fault settings below compare against
    // this count.
    ++m_answers;
    if (f.dropAnswerAt > 0 && m_answers == f.dropAnswerAt)
        return; // lost on the line: not a byte of it arrives
    QByteArray t;
    // The noise bytes step from 0x55 by 0x22, truncated to a byte: 0x55, 0x77, 0x99 and so on.
    for (int i = 0; i < f.strayBytes; ++i)
        t.append(char(0x55 + i * 0x22 == 0x02 ? 0x03 : quint8(0x55 + i * 0x22)));
    QByteArray fr = frame(payload);
    // The last byte of the frame is raised by one, wrapping at 0xFF. When the same answer is also
    // halved, the halving below cuts this byte away.
    if (f.badChecksumAt > 0 && m_answers == f.badChecksumAt)
        fr[fr.size() - 1] = char(quint8(fr.at(fr.size() - 1)) + 1);
    if (f.halfAnswerAt > 0 && m_answers == f.halfAnswerAt)
        fr.truncate(fr.size() / 2); // the scale breaks off in the middle of its answer
    t.append(fr);
    // The stray bytes are repeated along with the frame.
    if (f.repeatAnswerAt > 0 && m_answers == f.repeatAnswerAt) t.append(t); // the scale says it twice
    writePaced(t, notBefore);
}

ssize_t ScaleSimulator::put(const char* data, size_t size)
{
    return m_isTcp ? m_tcp.write(data, size) : ::write(m_master, data, size);
}

// Sends 16-byte chunks; each one waits until the line would have finished carrying it. At 115200
// baud a byte takes about 86.8 µs, so a chunk takes about 1.39 ms.
void ScaleSimulator::writePaced(const QByteArray& bytes, double notBefore)
{
    // Each chunk leaves when the line would have carried it: 10 bits per byte at the baud rate.
    const double perByte = 10.0 / m_baud;
    // Starts when the earlier answer has left, or at notBefore if that is later, so answers queue
    // behind each other.
    double t = std::max(m_lineFree, notBefore);
    int pos = 0;
    while (pos < bytes.size() && m_master >= 0) {
        const int n = qMin(16, int(bytes.size()) - pos);
        t += n * perByte;
        const double wait = t - now();
        if (wait > 0) {
            timespec ts{};
            ts.tv_sec = time_t(wait);
            ts.tv_nsec = long((wait - double(ts.tv_sec)) * 1e9);
            ::nanosleep(&ts, nullptr);
        }
        const ssize_t w = put(bytes.constData() + pos, size_t(n));
        if (w <= 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return;
        }
        pos += int(w);
        m_sent += quint64(w);
    }
    // Recorded even when a write failed, so later answers still queue behind this one.
    m_lineFree = t;
}
