/*
 * Puts two kinds of line behind one byte-level interface: a QSerialPort for local devices, or a
 * ScalePort for network and Bluetooth addresses. OpenCom() chooses by m_address. A local device
 * opens at once and gets its line settings. A network address only starts ScalePort and returns
 * false; the constructor's connections turn its connected, failed and lost signals into opened(),
 * openFailed() and lost(), and its Failure into an OpenFailure. io() hands out whichever device is
 * open, and every read and write helper goes through it, so each answers 0, false or nothing while
 * neither is open.
 */
#include "core/scale/serialline.h"

#include "core/scale/comports.h"

#include <QAbstractSocket>
#include <QFileInfo>
#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

SerialLine::SerialLine(QObject* parent) : QObject(parent)
{
    connect(&m_serial, &QSerialPort::readyRead, this, &SerialLine::readyRead);
    connect(&m_serial, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // A vanished device shows as a resource error, or as a read error when the line hung up
        // (readable, but nothing to read); the latter would fire again and again while the port
        // stays open, so both close it.
        if ((e == QSerialPort::ResourceError || e == QSerialPort::ReadError) && m_serial.isOpen()) {
            // After a hang-up the system's error text is a stale one.
            m_errorText =
                e == QSerialPort::ReadError ? QStringLiteral("Leitung getrennt") : m_serial.errorString();
            m_serial.close();
            Q_EMIT lost();
        }
    });
    connect(&m_net, &ScalePort::readyRead, this, &SerialLine::readyRead);
    connect(&m_net, &ScalePort::connected, this, &SerialLine::opened);
    connect(&m_net, &ScalePort::failed, this, [this] {
        using F = ScalePort::Failure;
        // Refused, NotFound, TimedOut and NoAdapter have direct counterparts; every other failure
        // becomes Other.
        switch (m_net.failure()) {
        case F::Refused:
            m_failure = OpenFailure::Refused;
            break;
        case F::NotFound:
            m_failure = OpenFailure::Missing;
            break;
        case F::TimedOut:
            m_failure = OpenFailure::TimedOut;
            break;
        case F::NoAdapter:
            m_failure = OpenFailure::NoAdapter;
            break;
        default:
            m_failure = OpenFailure::Other;
            break;
        }
        m_errorText = m_net.errorText();
        Q_EMIT openFailed();
    });
    connect(&m_net, &ScalePort::lost, this, [this](const QString& why) {
        m_errorText = why;
        Q_EMIT lost();
    });
}

SerialLine::~SerialLine()
{
    CloseCom();
}

// OpenCom() returns at once on a line that is already open, so the stored value takes effect only
// at the next open after CloseCom().
void SerialLine::setBaud(int v)
{
    m_baud = v;
    if (isOpen()) OpenCom();
}

void SerialLine::setPort(int v)
{
    m_port = v;
    m_address = PortAddress::com(v);
    if (isOpen()) OpenCom();
}

void SerialLine::setAddress(const PortAddress& a)
{
    // Unlike setPort(), this does not touch an open line; m_port becomes 0 for any address that is
    // not a COM number.
    m_address = a;
    m_port = a.kind() == PortAddress::Kind::Com ? a.comNumber() : 0;
}

QIODevice* SerialLine::io()
{
    // The local serial port is preferred when both are open.
    if (m_serial.isOpen()) return &m_serial;
    if (m_net.isConnected()) return m_net.device();
    return nullptr;
}

void SerialLine::setParity(QChar v)
{
    m_parity = v;
    if (isOpen()) OpenCom();
}

void SerialLine::setBit(int v)
{
    m_bit = v;
    if (isOpen()) OpenCom();
}

QString SerialLine::devicePath() const
{
    switch (m_address.kind()) {
    case PortAddress::Kind::Com:
        return ComPorts::devicePath(m_port);
    case PortAddress::Kind::Device:
        return m_address.devicePath();
    default:
        return m_address.toString();
    }
}

QString SerialLine::deviceGroup() const
{
    struct stat st
    {
    };
    // The canonical path follows symlinks to the real device node and is empty when the device
    // does not exist. In that case, or when stat fails, "dialout" is the answer.
    const QByteArray path = QFile::encodeName(QFileInfo(devicePath()).canonicalFilePath());
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0) return QStringLiteral("dialout");
    // Both group read and group write are needed; with either one missing, membership would not
    // help, so the result is empty.
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) return QString();
    if (const group* g = ::getgrgid(st.st_gid)) return QString::fromLocal8Bit(g->gr_name);
    // A group id without a group entry is shown as its number.
    return QString::number(st.st_gid);
}

QSerialPort::Parity SerialLine::parityOf(QChar letter)
{
    if (letter == QLatin1Char('n')) return QSerialPort::NoParity;
    if (letter == QLatin1Char('e')) return QSerialPort::EvenParity;
    return QSerialPort::MarkParity;
}

bool SerialLine::OpenCom()
{
    if (isOpen()) return true;
    if (m_address.isNetwork()) {
        // Only a closed ScalePort is started again; a connection still being made is left running,
        // so repeated calls do not restart it.
        if (m_net.state() == ScalePort::State::Closed) {
            m_failure = OpenFailure::None;
            m_errorText.clear();
            m_net.connectTo(m_address);
        }
        return false;
    }
    m_failure = OpenFailure::None;
    m_errorText.clear();
    const QString dev = devicePath();
    const QFileInfo fi(dev);
    if (dev.isEmpty() || !fi.exists()) {
        m_failure = OpenFailure::Missing;
        m_errorText = QStringLiteral("no such device: ") + dev;
        return false;
    }
    m_serial.setPortName(fi.canonicalFilePath());
    if (!m_serial.open(QIODevice::ReadWrite)) {
        m_errorText = m_serial.errorString();
        const QByteArray path = QFile::encodeName(fi.canonicalFilePath());
        // The rights check comes first: a device the user cannot read and write gives NoRights. A
        // PermissionError on a device that does grant access means another program holds it.
        if (::access(path.constData(), R_OK | W_OK) != 0)
            m_failure = OpenFailure::NoRights;
        else if (m_serial.error() == QSerialPort::PermissionError)
            m_failure = OpenFailure::Busy; // readable and writable, but locked by another program
        else if (m_serial.error() == QSerialPort::DeviceNotFoundError)
            m_failure = OpenFailure::Missing;
        else
            m_failure = OpenFailure::Other;
        return false;
    }
    // Line settings; a device that refuses one (a pty ignores most) keeps its own, as the
    // port's control block write would.
    m_serial.setBaudRate(m_baud);
    // Only the low byte counts, and anything outside 5..8 falls back to 8: 7 and 0x107 both give
    // Data7, while 9 gives Data8.
    const int bits = m_bit & 0xFF;
    m_serial.setDataBits(bits >= 5 && bits <= 8 ? QSerialPort::DataBits(bits) : QSerialPort::Data8);
    m_serial.setParity(parityOf(m_parity));
    m_serial.setStopBits(QSerialPort::OneStop);
    m_serial.setFlowControl(QSerialPort::NoFlowControl);
    // Errors from settings a device refused are cleared, so they do not show up later in error().
    m_serial.clearError();
    return true;
}

void SerialLine::CloseCom()
{
    if (m_serial.isOpen()) m_serial.close();
    // Both lines are closed, whichever was in use; closing an already closed ScalePort only stops
    // its timer and resets its state.
    m_net.close();
}

bool SerialLine::write(const QString& sData)
{
    QByteArray b;
    b.reserve(sData.size());
    // Each character keeps only its low byte: U+00E4 gives 0xE4, and U+20AC gives 0xAC.
    for (const QChar c : sData)
        b.append(char(c.unicode() & 0xFF));
    return writeBytes(b);
}

bool SerialLine::writeBytes(const QByteArray& bytes)
{
    QIODevice* d = io();
    if (!d) return false;
    // A partial or failed write, where write() returns less or -1, counts as failure.
    return d->write(bytes) == bytes.size();
}

int SerialLine::GetInCount()
{
    QIODevice* d = io();
    if (!d) return 0;
    // Clearing the error on each poll keeps a stale serial error from lingering between reads.
    if (d == &m_serial) m_serial.clearError();
    return int(d->bytesAvailable());
}

int SerialLine::ReadChar()
{
    QIODevice* d = io();
    // A real zero byte and "nothing queued" both return 0, so callers rely on GetInCount() to tell
    // them apart.
    if (!d || d->bytesAvailable() <= 0) return 0;
    char c = 0;
    if (d->getChar(&c)) return quint8(c);
    return 0;
}

void SerialLine::discardInput()
{
    QIODevice* d = io();
    if (!d) return;
    // clear(Input) drops what the driver holds, and readAll() drops what Qt has already buffered.
    if (d == &m_serial) m_serial.clear(QSerialPort::Input);
    d->readAll();
}

void SerialLine::flush()
{
    // A local port is flushed directly; otherwise only a socket device can be flushed.
    if (m_serial.isOpen())
        m_serial.flush();
    else if (auto* s = qobject_cast<QAbstractSocket*>(io()))
        s->flush();
}
