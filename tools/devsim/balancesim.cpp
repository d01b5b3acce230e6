/*
 * Simulates a balance that sends one weight line about every 0.1 s, either through a
 * pseudo-terminal linked as a COM entry or to one TCP client at a time. start or startTcp opens
 * the channel and runs loop on a thread of its own. Between ticks, loop reads incoming bytes and
 * treats 't' or 'T' as a tare. At each tick it calls advance to play the script steps that are
 * due, display to derive the shown weight, and send to write the formatted line. Script steps are
 * shared with append under m_mutex, counters and the current load are atomics, and stop joins the
 * thread before it closes any handle.
 */
#include "balancesim.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The spacing between two lines; advance also uses it to limit how far a late step's end may lag
// behind now.
constexpr double kLineSeconds = 0.1;
// send uses this to hold each line for the time it would take on a real line.
constexpr int kBaud = 9600;
// Lines nobody reads are lost, as on a real line: the queue is dropped beyond this.
constexpr int kUnreadLimit = 1024;

} // namespace

BalanceSimulator::BalanceSimulator(BalanceScript script, Format format)
    : m_format(format), m_steps(std::move(script.steps))
{
}

BalanceSimulator::~BalanceSimulator()
{
    stop();
}

// Monotonic seconds, so script timing does not jump when the wall clock is changed.
double BalanceSimulator::now() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

QByteArray BalanceSimulator::line(double grams, bool stable, Format format)
{
    // The magnitude with two decimals is padded on the left to eight characters and the sign is
    // sent apart from it, e.g. -12.3 becomes "   12.30".
    const QByteArray number = QByteArray::number(std::fabs(grams), 'f', 2).rightJustified(8, ' ');
    // Values between -0.004 and 0 get '+', so a reading that prints as 0.00 never shows as
    // "-0.00".
    const char sign = grams < -0.004 ? '-' : '+';
    // Example: line(-12.3, true, Format::Ewj) gives "ST,-   12.30 g\r\n".
    if (format == Format::Ewj) return QByteArray(stable ? "ST," : "US,") + sign + number + " g\r\n";
    // This kind sends its unit only with a steady reading.
    return QByteArray(1, sign) + number + (stable ? " g\r\n" : "  \r\n");
}

bool BalanceSimulator::start(const QString& dataDir, int comNumber, QString* error)
{
    // Each failure reports its reason and calls stop, which releases whatever was already opened,
    // including the port entry.
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        stop();
        return false;
    };
    // The master is nonblocking, so reads in loop and writes in send never stall the thread.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail(QStringLiteral("cannot create a pseudo-terminal: %1")
                        .arg(QString::fromLocal8Bit(strerror(errno))));
    char name[128] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0) return fail(QStringLiteral("ptsname failed"));
    m_slaveName = QString::fromLocal8Bit(name);
    // One handle on the terminal side keeps the pty alive while the program closes and reopens it.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) return fail(QStringLiteral("cannot open %1").arg(m_slaveName));
    // Raw mode sends CR LF and every other byte to the reader unchanged, with no echo or line
    // editing.
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B9600);
    ::tcsetattr(m_slave, TCSANOW, &tio);

    const QString ports = dataDir + QStringLiteral("/ports");
    QDir().mkpath(ports);
    m_entry = ports + QStringLiteral("/COM") + QString::number(comNumber);
    // Removes an entry left by an earlier run, because QFile::link fails when the name exists.
    QFile::remove(m_entry);
    if (!QFile::link(m_slaveName, m_entry)) return fail(QStringLiteral("cannot create %1").arg(m_entry));
    m_stop = false;
    // With the step end set to now, the first step plays at the first tick.
    m_stepEnd = now();
    m_thread = std::thread([this] { loop(); });
    return true;
}

bool BalanceSimulator::startTcp(quint16 port, QString* error)
{
    m_isTcp = true;
    if (!m_tcp.listen(port, error)) return false;
    m_stop = false;
    m_stepEnd = now();
    m_thread = std::thread([this] { loop(); });
    return true;
}

void BalanceSimulator::stop()
{
    // Set before the join so that loop ends at its next pass; the thread must be gone before the
    // handles it reads and writes are closed.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (!m_entry.isEmpty()) QFile::remove(m_entry);
    m_entry.clear();
    // In TCP mode m_master is the client socket, and m_tcp closes it.
    if (m_isTcp)
        m_tcp.close();
    else if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0) ::close(m_slave);
    m_master = m_slave = -1;
}

void BalanceSimulator::append(const QList<PanStep>& steps)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_steps += steps;
    // New steps reopen a finished script; advance resumes at m_next.
    m_finished = false;
}

void BalanceSimulator::advance(double t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Plays every step whose time has come, so several short steps can play within one tick.
    while (t >= m_stepEnd && m_next < m_steps.size()) {
        const PanStep s = m_steps.at(m_next++);
        const double before = m_load;
        switch (s.kind) {
        case PanStep::Put:
            m_load += s.grams;
            break;
        case PanStep::Lift:
            // Lifting never drives the load below zero, e.g. lifting 50 g from 30 g leaves 0.
            m_load = std::max(0.0, m_load - s.grams);
            break;
        case PanStep::Clear:
            m_load = 0;
            break;
        case PanStep::Loop:
            // Loop restarts at the first step; its own seconds still count below.
            m_next = 0;
            break;
        case PanStep::Settle:
            m_settle = s.grams;
            break;
        case PanStep::Noise:
            m_noise = s.grams;
            break;
        case PanStep::Hold:
            break;
        }
        // Only a real load change starts a new swing, beginning from the last displayed value.
        if (m_load != before) {
            m_from = m_shown;
            m_changedAt = t;
        }
        // Counts from at most one tick ago, so after a stall the next steps are not replayed in a
        // burst: stepEnd 5.0, t 7.0 and 1 s give 7.9 rather than 6.0.
        m_stepEnd = std::max(m_stepEnd, t - kLineSeconds) + s.seconds;
        // Without this, a script holding only a Loop step that takes no time would repeat it
        // within this call without end.
        if (s.kind == PanStep::Loop && m_steps.size() == 1) break;
    }
    m_loadNow = m_load;
    // Turns true once the last step's time has passed; a Loop step resets m_next, so a looping
    // script never gets here.
    m_finished = m_next >= m_steps.size() && t >= m_stepEnd;
}

double BalanceSimulator::display(double t, bool* stable)
{
    const double since = t - m_changedAt;
    double v;
    // Example: from 0 g to 100 g with settle 0.6, at 0.3 s rest = e^-2 ≈ 0.135, and the swing term
    // -100·0.135·cos(2.7) ≈ +12.2 gives about 112.2 g, plus jitter of up to ±0.77.
    if (since < m_settle) {
        // Swinging in: the distance to the new load shrinks, with noise that shrinks with it.
        const double rest = std::exp(-4.0 * since / m_settle);
        std::uniform_real_distribution<double> jitter(-1.0, 1.0);
        v = m_load + (m_from - m_load) * rest * std::cos(9.0 * since) + jitter(m_rng) * (0.5 + 2.0 * rest);
        *stable = false;
    } else {
        // Once settled, the reading is the load or one noise step off it, e.g. 99.99, 100.00 or
        // 100.01 for 100 g with noise 0.01.
        std::uniform_int_distribution<int> digit(-1, 1);
        v = m_load + digit(m_rng) * m_noise;
        *stable = true;
    }
    // The untared value is kept as the starting point of the next swing; the tare is subtracted
    // only from the output.
    m_shown = v;
    return v - m_offset;
}

void BalanceSimulator::send(const QByteArray& bytes)
{
    if (m_master < 0) return; // nobody connected: the reading is lost
    int unread = 0;
    // More than kUnreadLimit bytes waiting on the terminal side are discarded, so a reader that
    // returns late does not get a backlog of old lines.
    if (::ioctl(m_slave, FIONREAD, &unread) == 0 && unread > kUnreadLimit) ::tcflush(m_slave, TCIFLUSH);
    qsizetype pos = 0;
    // Partial writes continue from pos until the whole line is out.
    while (pos < bytes.size() && m_master >= 0) {
        const ssize_t w = m_isTcp ? m_tcp.write(bytes.constData() + pos, size_t(bytes.size() - pos))
                                  : ::write(m_master, bytes.constData() + pos, size_t(bytes.size() - pos));
        if (w <= 0) return; // nobody reads and the line is full: the reading is lost
        pos += w;
    }
    // Counted only once the whole line has been written.
    ++m_lines;
    // The line occupies the wire for 10 bits a byte.
    ::usleep(useconds_t(bytes.size() * 10 * 1000000LL / kBaud));
}

void BalanceSimulator::loop()
{
    double next = now();
    while (!m_stop) {
        // Milliseconds until the next line is due; used as the wait both for a client and for
        // input.
        const int wait = int(std::max(0.0, (next - now()) * 1000));
        // With no TCP client, waits up to that long for one to connect.
        if (m_isTcp && m_master < 0) m_master = m_tcp.client(wait);
        pollfd pfd{m_master, POLLIN, 0};
        if (m_master >= 0 && ::poll(&pfd, 1, wait) > 0 &&
            (pfd.revents & (m_isTcp ? POLLIN | POLLHUP : POLLIN))) {
            char buf[64];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0 && m_isTcp) {
                m_tcp.dropClient(); // the PC closed the connection
                m_master = -1;
                continue;
            }
            for (ssize_t i = 0; i < n; ++i)
                if (buf[i] == 't' || buf[i] == 'T') {
                    // The tare: what lies there now reads as zero.
                    m_offset = m_load;
                    m_from = m_load;
                    ++m_tares;
                }
            // Recomputes the wait after input, so bytes that arrive early do not delay the line
            // that is due.
            continue;
        }
        const double t = now();
        if (t < next) continue;
        next += kLineSeconds;
        // If the thread fell more than a tick behind, the schedule restarts from now rather than
        // sending catch-up lines.
        if (next < t) next = t + kLineSeconds;
        advance(t);
        bool stable = false;
        const double shown = display(t, &stable);
        send(line(shown, stable, m_format));
    }
}
