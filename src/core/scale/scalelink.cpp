#include "core/scale/scalelink.h"

#include "core/app/appinfo.h"
#include "core/app/clock.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/db/datamodule.h"
#include "core/scale/comports.h"
#include "core/scale/readoutquestions.h"

#include <algorithm>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIODevice>

using namespace Telegram;

ScaleLink::ScaleLink(Tdm& dm, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dm), m_dialogs(dialogs)
{
    sb_com1.setBaud(115200);
    sb_com1.setPort(1);
    sb_com1.setParity(QLatin1Char('n'));
    sb_com1.setBit(8);
    sb_com1.setFlags(0);
    connect(&sb_com1, &Tsb_com::readyRead, this, &ScaleLink::onReadyRead);
    connect(&sb_com1, &Tsb_com::lost, this, [this] {
        // The device vanished (USB unplugged): nothing more can come, so end every wait now
        // instead of letting the countdowns run out.
        m_linkStatus = {};
        writeLog(QStringLiteral("Verbindung zur Waage verloren: ") + sb_com1.lastErrorText());
        Q_EMIT wake();
    });
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ScaleLink::Timer1Timer);
}

ScaleLink::~ScaleLink()
{
    m_timer.stop();
    sb_com1.CloseCom();
}

void ScaleLink::setDevice(QIODevice* dev)
{
    if (m_testDevice) disconnect(m_testDevice, nullptr, this, nullptr);
    m_testDevice = dev;
    if (dev) connect(dev, &QIODevice::readyRead, this, &ScaleLink::onReadyRead);
}

QIODevice* ScaleLink::io()
{
    if (m_testDevice) return m_testDevice;
    return sb_com1.isOpen() ? &sb_com1.serial() : nullptr;
}

void ScaleLink::writeLog(const QString& text)
{
    // A log that cannot be written must not break a download.
    try {
        m_dm.log(text);
    } catch (const FlokaError&) {
    }
}

void ScaleLink::startTimer()
{
    m_timer.start();
}

void ScaleLink::stopTimer()
{
    m_timer.stop();
}

void ScaleLink::setQuestions(ReadoutQuestions* questions)
{
    m_questions = questions;
}

bool ScaleLink::askSetClock(qint64 diff)
{
    if (m_questions) return m_questions->setScaleClock(diff);
    return DialogReadoutQuestions(m_dm, m_dialogs).setScaleClock(diff);
}

void ScaleLink::beginSession()
{
    m_answerCountdown = 0;
    m_portWatchCountdown = 0;
    m_linkStatus = {};
    m_newDataCount = 0;
    m_offset.clear();
    m_version.clear();
    m_referenceVersion = QStringLiteral("V1.8.0");
    clearCancel();
}

ScaleLink::PortAttempt ScaleLink::openPort(int number)
{
    sb_com1.CloseCom();
    resetFrame();
    m_linkStatus = {};
    sb_com1.setPort(number);
    m_watchedPort = number;
    PortAttempt a;
    if (ComPorts::XComPort(number)) {
        m_linkStatus = LinkListed;
        a.listed = true;
    }
    if (sb_com1.OpenCom()) {
        m_linkStatus |= LinkOpen;
        a.opened = true;
        // The system's list was just read: the port watch looks again in a second, not at
        // the next tick (listing the ports takes tens of milliseconds).
        m_portWatchCountdown = 10;
    } else {
        a.failure = sb_com1.lastFailure();
        a.devicePath = sb_com1.devicePath();
        a.errorText = sb_com1.lastErrorText();
        if (a.listed && a.failure == Tsb_com::OpenFailure::NoRights) a.deviceGroup = sb_com1.deviceGroup();
    }
    return a;
}

void ScaleLink::closePort()
{
    sb_com1.CloseCom();
    stopTimer();
    m_linkStatus = {};
}

void ScaleLink::clearLists()
{
    m_headers.clear();
    m_weighings.clear();
}

void ScaleLink::setListTitles(const QStringList& headerTitles, const QStringList& weighingTitles)
{
    m_headers.setTitles(headerTitles);
    m_weighings.setTitles(weighingTitles);
}

void ScaleLink::resetProtocol()
{
    m_parser.reset();
    m_block = BlockState();
    clearMonitors();
}

void ScaleLink::clearMonitors()
{
    m_txCount = 0;
    m_txCounter = 0;
    m_rxTelegrams = 0;
    m_tickCount = 0;
    Q_EMIT countersChanged();
}

// ---------------------------------------------------------------- sending

void ScaleLink::send_command(const QByteArray& s)
{
    const QByteArray t = frame(s);
    QString monitor;
    const bool debug = AppInfo::debugMode();
    for (const char c : t) {
        if (m_testDevice) {
            if (m_testDevice->isOpen()) m_testDevice->write(&c, 1);
        } else {
            sb_com1.write(QString(QChar(quint8(c))));
        }
        ++m_txCount;
        ++m_bytesSent;
        if (debug) {
            ++m_txCounter;
            monitor +=
                QStringLiteral("%1").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper() + QLatin1Char(' ');
        }
    }
    if (!m_testDevice) sb_com1.flush();
    m_answerCountdown = 50;
    writeLog(QStringLiteral("Sende Kommando ") + hex(t));
    if (debug) {
        ++m_txCounter;
        Q_EMIT txMonitor(QString::number(m_txCounter) + QStringLiteral(": ") + monitor.trimmed());
    }
    Q_EMIT countersChanged();
}

void ScaleLink::AktivateBluetooth(const QByteArray& eingabe)
{
    send_command(QByteArray("A") + eingabe + char(0x01));
}

void ScaleLink::setClock(int tz)
{
    // The scale answers with its clock: an earlier reading must not pass for that answer.
    m_clockAnswered = false;
    QByteArray p("U");
    p.append(char(0x01));
    p.append(char(qint8(tz)));
    putU32(p, quint32(Clock::instance().now().toSecsSinceEpoch()));
    send_command(p);
}

void ScaleLink::readClock(bool withZero)
{
    m_clockAnswered = false;
    send_command(withZero ? QByteArray("U\x00", 2) : QByteArray("U"));
}

void ScaleLink::requestParams()
{
    m_paramsReceived = false;
    m_params.clear();
    send_command(QByteArray("P\x00", 2));
}

void ScaleLink::writeParams(const QByteArray& record)
{
    m_paramsWritten = false;
    send_command(QByteArray("P\x01", 2) + record);
}

void ScaleLink::writeSerialNumber(const QString& serial)
{
    m_snAccepted = false;
    m_snRefused = false;
    const QByteArray sn = serial.toLatin1();
    QByteArray p("S\x01", 2);
    p.append(char(quint8(sn.size())));
    send_command(p + sn);
}

void ScaleLink::initBluetooth()
{
    m_btInitDone = false;
    send_command(QByteArray("B"));
}

void ScaleLink::switchBluetooth(bool on)
{
    m_moduleAnswer.clear();
    send_command(QByteArray("A\x01", 2) + char(on ? 0x00 : 0x01));
}

// ---------------------------------------------------------------- receiving

void ScaleLink::onReadyRead()
{
    if (!portReady() && !m_testDevice)
        return; // the receiver reads only on a listed, open port; the bytes stay queued
    if (QIODevice* d = io()) readFrom(*d);
}

void ScaleLink::readFrom(QIODevice& dev)
{
    // A handler that shows a modal box lets events run; bytes arriving meanwhile stay queued
    // and are read when the handler returns.
    if (m_inReceive) return;
    m_inReceive = true;
    try {
        while (dev.bytesAvailable() > 0 && portReady()) {
            const QByteArray chunk = dev.read(4096);
            if (chunk.isEmpty()) break;
            receiveBytes(chunk);
        }
    } catch (const FlokaError& e) {
        m_inReceive = false;
        writeLog(e.text());
        m_dialogs.showError(e.text());
        return;
    }
    m_inReceive = false;
}

void ScaleLink::receiveBytes(const QByteArray& bytes)
{
    const bool debug = AppInfo::debugMode();
    QString monitor;
    m_bytesReceived += quint64(bytes.size());
    if (!bytes.isEmpty()) m_lastByte.start();
    int stray = 0;
    for (const char ch : bytes) {
        const quint8 b = quint8(ch);
        m_portWatchCountdown = 30;
        m_answerCountdown = 0;
        if (debug && m_parser.state() == FrameParser::Hunting && b == STX)
            monitor += QString::asprintf("%llu: ", static_cast<unsigned long long>(m_rxTelegrams + 1));
        if (m_parser.state() == FrameParser::Hunting) {
            if (b == STX)
                ++m_rxTelegrams;
            else
                ++stray;
        }
        const int droppedBefore = m_parser.dropped();
        const bool complete = m_parser.step(b);
        // Garbage on the line is no error for the farmer, but the technician wants to see it.
        if (m_parser.dropped() != droppedBefore)
            writeLog(QStringLiteral("Telegramm verworfen: Prüfsumme oder Länge falsch"));
        if (debug) monitor += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        if (complete) {
            if (debug) {
                monitor += QLatin1Char('\n');
                Q_EMIT rxMonitor(monitor);
                monitor.clear();
            }
            writeLog(QStringLiteral("Telegramm gelesen"));
            m_answerCountdown = 0;
            m_linkStatus |= LinkTelegram;
            const QByteArray payload = m_parser.payload();
            check_com_data(payload);
            m_answerCountdown = 0;
            Q_EMIT wake();
        }
    }
    if (stray > 0) writeLog(QStringLiteral("%1 Bytes außerhalb eines Telegramms verworfen").arg(stray));
    if (debug && !monitor.isEmpty()) Q_EMIT rxMonitor(monitor);
}

void ScaleLink::Timer1Timer()
{
    m_timer.stop();
    QIODevice* d = io();
    const qint64 n = d ? d->bytesAvailable() : 0;
    Q_EMIT ticked();

    if (m_answerCountdown > 0) {
        --m_answerCountdown;
        if (m_answerCountdown == 1) {
            // An answer 4.9 s overdue counts as a lost connection.
            m_linkStatus = {};
            writeLog(QStringLiteral("Keine Antwort der Waage"));
            Q_EMIT wake();
        }
    }

    if (m_portWatchCountdown > 0) --m_portWatchCountdown;
    if (m_portWatchCountdown == 0 && !m_testDevice) {
        m_portWatchCountdown = 10;
        const QStringList ports = ComPorts::systemPortList();
        const bool gone =
            m_watchedPort > 0 && !ports.contains(QStringLiteral("COM") + QString::number(m_watchedPort));
        if (int(ports.size()) != m_listedPorts || n > 2000 || gone) {
            m_linkStatus = {};
            m_listedPorts = int(ports.size());
            Q_EMIT portWatchLost();
            Q_EMIT wake();
        }
    }

    if (d && n > 0 && n < 2000 && portReady()) readFrom(*d);

    ++m_tickCount;
    Q_EMIT countersChanged();
    m_timer.start();
}

// ---------------------------------------------------------------- answers

void ScaleLink::check_com_data(const QByteArray& p)
{
    if (p.isEmpty()) return;
    const char letter = p.at(0);
    switch (letter) {
    case 'V':
        m_version = QString::fromLatin1(p);
        break;
    case 'S':
        if (p.size() >= 2 && p.at(1) == 0x00) {
            m_serialNumber.clear();
            m_snAccepted = false;
            const int n = p.size() >= 3 ? quint8(p.at(2)) : 0;
            if (n > 3 && p.size() >= 3 + n) m_serialNumber = QString::fromLatin1(p.mid(3, n));
            Q_EMIT serialNumberRead(m_serialNumber);
            // The scale answered; without a serial number of more than 3 characters it has none.
            m_linkStatus |= LinkSerial;
        } else if (p.size() >= 3 && p.at(1) == 0x01) {
            if (p.at(2) == 0) {
                m_snRefused = true;
                m_dialogs.MyMessageDlgOK(
                    m_dm.tr(QStringLiteral("Fehler: Serienummer wurde nicht übernommen!")),
                    Dialogs::mtConfirmation);
            } else {
                m_snAccepted = true;
                m_dialogs.MyMessageDlgOK(
                    m_dm.tr(QStringLiteral("Serienummer wurde übernommen! Bitte starten Sie die Waage neu.")),
                    Dialogs::mtConfirmation);
            }
        }
        break;
    case 'U':
        if (p.size() >= 6) {
            const int tz = s8(p, 1);
            const qint64 t = u32(p, 2);
            m_clockDiff = qAbs(Clock::instance().now().toSecsSinceEpoch() - t);
            m_scaleClock = t;
            m_scaleTz = tz;
            m_clockAnswered = true;
            Q_EMIT timeZoneRead(tz);
            if (m_clockDiff > 300 && askSetClock(m_clockDiff))
                setClock(tz); // only the clock is wrong: the scale keeps its own time zone
        }
        break;
    case 'o':
        if (p.size() >= 5) m_offset = QString::number(qint64(u32(p, 1)) + 1);
        break;
    case 'G':
        if (p.size() < 2) break;
        if (p.at(1) == 0x00) {
            if (m_headerList == HeaderList::Receiving) {
                // A second start within one list clears the rows received so far, or follows a
                // list whose end was lost: either way the list cannot be trusted.
                m_headerList = HeaderList::Lost;
                writeLog(QStringLiteral("Liste der Messreihen unvollständig: Listenanfang doppelt erhalten"));
            }
            if (m_headerList == HeaderList::Requested) m_headerList = HeaderList::Receiving;
            m_headerCountdown = 50;
            m_headers.clear();
            m_newDataCount = 0;
            Q_EMIT statusText(m_dm.tr(QStringLiteral("Waage wird ausgelesen...")));
            Q_EMIT protocolMemo(QStringLiteral("[0]"));
        } else if (p.at(1) == 0x01) {
            Q_EMIT protocolMemo(QStringLiteral("[1]"));
            m_headerCountdown = 50;
            const int n = p.size() >= 3 ? quint8(p.at(2)) : 0;
            if (p.size() != 3 + n * HeaderSize && m_headerList != HeaderList::Lost) {
                // Fewer records than announced: the missing ones would never be offered again.
                m_headerList = HeaderList::Lost;
                writeLog(QStringLiteral(
                             "Liste der Messreihen unvollständig: %1 Einträge angekündigt, %2 Bytes erhalten")
                             .arg(n)
                             .arg(p.size() - 3));
            }
            // The offset and the numbers with it in 64 bits: an offset of 4294967295 makes
            // 4294967296 + the scale's number.
            const qint64 off = offsetValue();
            for (int i = 0; i < n && 3 + (i + 1) * HeaderSize <= p.size(); ++i) {
                const HeaderRecord h = parseHeader(p, 3 + i * HeaderSize);
                const qint64 id = qint64(h.id) + off;
                if (h.anzahl == 0 || m_dm.TestseriesExists(id, m_serialNumber)) continue;
                // A record the list holds already (a repeated telegram) would store its series twice.
                bool listed = false;
                for (const HeaderRow& r : m_headers.rows())
                    listed = listed || r.id == id;
                if (listed) {
                    writeLog(QStringLiteral("Messreihe doppelt gemeldet: ") + QString::number(id));
                    continue;
                }
                HeaderRow r;
                r.id = id;
                r.ut = h.ut;
                r.tz = h.tz;
                r.zeit = localTime(h.ut, h.tz);
                r.addr = h.addr;
                r.anzahl = h.anzahl;
                r.stall = h.stall;
                m_headers.append(r);
                m_newDataCount = h.anzahl;
            }
        } else if (p.at(1) == 0x02) {
            Q_EMIT protocolMemo(QStringLiteral("[2]"));
            // A telegram dropped on the line between the request and this end was part of the
            // list: its series would go unlisted now and, being older than the newest stored
            // one, never be asked for again. Such a list is no list.
            const int lost = m_parser.dropped() - m_listDropBase;
            if (lost > 0 && m_headerList != HeaderList::Lost)
                writeLog(QStringLiteral("Liste der Messreihen unvollständig: %1 Telegramm(e) verworfen")
                             .arg(lost));
            if (lost > 0 || m_headerList == HeaderList::Lost) {
                m_headerList = HeaderList::Incomplete;
                m_headers.clear();
                m_newDataCount = 0;
                break;
            }
            m_headerList = HeaderList::Complete;
            m_headerComplete = true;
            Q_EMIT statusText(QStringLiteral("%1 %2 %3")
                                  .arg(m_dm.tr(QStringLiteral("Waage mit der Seriennummer ")), m_serialNumber,
                                       m_dm.tr(QStringLiteral(" wurde erfolgreich ausgelesen"))));
        }
        break;
    case 'i':
        if (p.size() >= 132) handleBlock(p);
        break;
    case 'P':
        if (p.size() >= 2 && p.at(1) == 0x00) {
            m_params = p;
            m_paramsReceived = true;
        } else if (p.size() >= 2 && p.at(1) == 0x01) {
            m_paramsWritten = true;
            m_dialogs.MyMessageDlgOK(m_dm.tr(QStringLiteral("Parameter übermittelt")),
                                     Dialogs::mtInformation);
        }
        break;
    case 'B':
        m_btInitDone = true;
        m_dialogs.MyMessageDlgOK(m_dm.tr(QStringLiteral("BT Init ok => Waage neustarten")),
                                 Dialogs::mtInformation);
        break;
    case 'A': {
        QString text;
        for (int i = 0; i < 3 && i < p.size(); ++i)
            text += QChar(quint8(p.at(i))) + QLatin1Char(' ');
        m_moduleAnswer = text;
        Q_EMIT moduleAnswer(text);
        m_dialogs.showMessage(text);
        break;
    }
    default:
        break;
    }
    m_answerCountdown = 0;
}

void ScaleLink::handleBlock(const QByteArray& p)
{
    const quint32 address = u24(p, 1);
    if (m_block.mode != 255 && address != m_block.nextAddr) {
        // Not the block asked for (a repeated or late answer): taken as the next one it would
        // put weighings twice into the series.
        writeLog(QStringLiteral("Block verworfen: Adresse %1 statt %2")
                     .arg(QString::number(address, 16).toUpper(),
                          QString::number(m_block.nextAddr, 16).toUpper()));
        return;
    }
    m_blockCountdown = 50;
    const QByteArray D = p.mid(4, 128);
    int pos = 0;
    int m = m_block.m;
    int g = m_block.g;
    ++m_block.blocks;

    if (m_block.mode == 0) {
        const quint8 first = quint8(D.at(0));
        writeLog(QString::number(first));
        Q_EMIT debugMemo(QStringLiteral("ORD: ") + QString::number(first));
        if (first == 0xF0) {
            m_seriesComplete = false;
            const quint16 id = u16(D, 2);
            Q_EMIT debugMemo(QString::number(id) + QStringLiteral(" TestseriesID = ") +
                             QString::number(m_block.expectedId));
            if (id == m_block.expectedId) {
                m_block.mode = 1;
                pos = 4;
                m_block.m = m = 1;
                m_block.g = g = 3;
                m_weighings.clear();
            } else {
                m_dialogs.MyMessageDlgOK(
                    m_dm.tr(QStringLiteral("Fehler: Messreihen-ID des Startblocks falsch")),
                    Dialogs::mtConfirmation);
                return;
            }
        } else {
            m_dialogs.MyMessageDlgOK(m_dm.tr(QStringLiteral("Fehler: Startblock nicht gefunden")),
                                     Dialogs::mtConfirmation);
            return;
        }
    }
    if (m_block.mode != 1) return;

    bool done = false;
    QList<WeighingRow> rows;
    while (pos < 128) {
        if (quint8(D.at(pos)) == 0xF2) {
            m = quint8(D.at(pos + 1));
            pos += 4;
        } else {
            m = m_block.m;
        }
        if (pos < 128 && quint8(D.at(pos)) == 0xFE) {
            g = quint8(D.at(pos + 1));
            pos += 4;
        } else if (pos < 128) {
            g = m_block.g;
        }
        if (pos >= 128) {
            // A marker in the last word: it applies to the first weighing of the next block.
            m_block.m = m;
            m_block.g = g;
            break;
        }
        const quint8 kind = quint8(D.at(pos));
        const quint32 v = u32(D, pos);
        if (kind == 0xF0 || v == 0) {
            done = true;
            break;
        }
        if (v == 0xFFFFFFFFu) {
            pos += 4;
            continue;
        }
        if (kind == 0xF1) {
            m_block.dayStart = qint64(u16(D, pos + 2)) * 86400;
            m_block.tz = s8(D, pos + 1);
            pos += 4;
            continue;
        }
        ++m_block.parsed;
        WeighingRow r;
        r.nr = m_block.parsed;
        r.addr = address + quint32(pos);
        r.zeit = int(v >> 16) * 2;
        r.gewicht = int(v & 0xFFFF);
        r.ut = m_block.dayStart + r.zeit;
        r.tz = m_block.tz;
        r.stamp = localTime(r.ut, r.tz);
        r.data = v;
        r.multitier = m == 0 ? 1 : m;
        r.geschlecht = m > 1    ? QLatin1Char('x')
                       : g == 1 ? QLatin1Char('f')
                       : g == 2 ? QLatin1Char('m')
                                : QLatin1Char('x');
        rows.append(r);
        m_block.m = m;
        m_block.g = g;
        pos += 4;
    }
    m_weighings.append(rows);

    if (!done && m_block.parsed < m_block.expected) {
        m_block.nextAddr += 128;
        QByteArray cmd("i");
        putU24(cmd, m_block.nextAddr);
        send_command(cmd);
        Q_EMIT blockRead();
    } else {
        m_block.mode = 255;
        m_seriesComplete = true;
        Q_EMIT blockRead();
        Q_EMIT seriesFinished();
    }
}

// ---------------------------------------------------------------- waits

void ScaleLink::pause(int ms)
{
    if (m_cancelled) return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void ScaleLink::settle(int quietMs, int maxMs)
{
    QElapsedTimer t;
    t.start();
    while (!m_cancelled) {
        // A short pause first, so that bytes already waiting at the port are read.
        pause(int(std::clamp<qint64>(qint64(maxMs) - t.elapsed(), 1, 5)));
        const bool quiet = m_parser.state() == FrameParser::Hunting &&
                           (!m_lastByte.isValid() || m_lastByte.elapsed() >= quietMs);
        if (quiet || t.elapsed() >= maxMs) return;
    }
}

void ScaleLink::cancelWaits()
{
    m_cancelled = true;
    Q_EMIT wake();
}

bool ScaleLink::waitUntil(const std::function<bool()>& done, int pollMs, int maxPolls,
                          const std::function<bool()>& perPoll)
{
    for (int i = 0; (maxPolls < 0 || i < maxPolls) && !m_cancelled; ++i) {
        QElapsedTimer t;
        t.start();
        while (!done() && !m_cancelled) {
            const qint64 left = pollMs - t.elapsed();
            if (left <= 0) break;
            QEventLoop loop;
            QTimer timer;
            timer.setSingleShot(true);
            connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            connect(this, &ScaleLink::wake, &loop, &QEventLoop::quit);
            timer.start(int(left));
            loop.exec();
        }
        if (done()) return true;
        if (perPoll && !perPoll()) return done();
    }
    return done();
}

bool ScaleLink::ReadSN()
{
    m_serialNumber.clear();
    Q_EMIT serialNumberRead(QString());
    send_command(QByteArray("S\x00", 2));
    waitUntil([this] { return !m_serialNumber.isEmpty(); }, 10, 101);
    writeLog(QStringLiteral("Lese Seriennummer ") + m_serialNumber);
    return !m_serialNumber.isEmpty();
}

bool ScaleLink::GetVersion()
{
    if (!portReady()) return false;
    m_version.clear();
    send_command(QByteArray("V"));
    return waitUntil([this] { return !m_version.isEmpty(); }, 100, 101);
}

bool ScaleLink::getoffset1()
{
    if (!portReady()) return false;
    m_offset.clear();
    send_command(QByteArray("o"));
    const bool ok = waitUntil([this] { return !m_offset.isEmpty(); }, 100, 16);
    if (!ok) m_offset = QStringLiteral("0");
    return ok;
}

void ScaleLink::requestHeaders(qint64 sinceUnix)
{
    m_headerComplete = false;
    m_weighings.clear();
    // The list's start ("G" 0x00) clears it too; should that telegram be lost on a noisy line,
    // the rows and count of an earlier request must not pass for the answer to this one.
    m_headers.clear();
    m_newDataCount = 0;
    m_headerList = HeaderList::Requested;
    m_listDropBase = m_parser.dropped();
    m_headerCountdown = 50;
    m_answerCountdown = 50;
    settle(20, 100);
    writeLog(QStringLiteral("G Anfordern"));
    QByteArray cmd("G");
    putU32(cmd, quint32(sinceUnix));
    send_command(cmd);
}

bool ScaleLink::headerWait()
{
    m_headerCountdown = 50;
    // A list that lost a telegram is still read to its end, so that its rest cannot be taken
    // for the answer to the next command.
    return waitUntil([this] { return m_headerComplete || m_headerList == HeaderList::Incomplete; }, 100, -1,
                     [this] { return --m_headerCountdown > 0; }) &&
           m_headerComplete;
}

void ScaleLink::GetMessdaten(int row)
{
    if (row < 0 || row >= m_headers.size()) return;
    const HeaderRow& h = m_headers.row(row);
    m_block = BlockState();
    m_block.expected = h.anzahl;
    m_block.expectedId = quint16(h.id - offsetValue());
    m_block.dayStart = h.ut - (h.ut % 86400);
    m_block.tz = h.tz;
    m_block.nextAddr = h.addr;
    m_seriesComplete = false;
    // The wait for this series starts fresh; a countdown left from the last series would
    // otherwise end it before the first block could arrive.
    m_blockCountdown = 50;
    writeLog(QStringLiteral("i Anfordern"));
    QByteArray cmd("i");
    putU24(cmd, m_block.nextAddr);
    send_command(cmd);
    Q_EMIT seriesText(QStringLiteral("%1: %2, %3: %4")
                          .arg(m_dm.tr(QStringLiteral("Messreihen-ID")))
                          .arg(m_block.expectedId)
                          .arg(m_dm.tr(QStringLiteral("Anzahl")))
                          .arg(m_block.expected));
}

bool ScaleLink::blockWait()
{
    return waitUntil([this] { return m_seriesComplete || !portReady(); }, 100, -1,
                     [this] { return --m_blockCountdown > 0; }) &&
           m_seriesComplete;
}
