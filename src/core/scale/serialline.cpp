#include "core/scale/serialline.h"

#include "core/scale/comports.h"

#include <QFileInfo>
#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

Tsb_com::Tsb_com(QObject* parent) : QObject(parent)
{
    connect(&m_serial, &QSerialPort::readyRead, this, &Tsb_com::readyRead);
    connect(&m_serial, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // A vanished device shows as a resource error, or as a read error when the line hung up
        // (readable, but nothing to read); the latter would fire again and again while the port
        // stays open, so both close it.
        if ((e == QSerialPort::ResourceError || e == QSerialPort::ReadError) && m_serial.isOpen()) {
            // After a hang-up the system's error text is a stale one.
            m_errorText = e == QSerialPort::ReadError ? QStringLiteral("Leitung getrennt") : m_serial.errorString();
            m_serial.close();
            Q_EMIT lost();
        }
    });
}

Tsb_com::~Tsb_com()
{
    CloseCom();
}

void Tsb_com::setBaud(int v)
{
    m_baud = v;
    if (isOpen())
        OpenCom();
}

void Tsb_com::setPort(int v)
{
    m_port = v;
    if (isOpen())
        OpenCom();
}

void Tsb_com::setParity(QChar v)
{
    m_parity = v;
    if (isOpen())
        OpenCom();
}

void Tsb_com::setBit(int v)
{
    m_bit = v;
    if (isOpen())
        OpenCom();
}

QString Tsb_com::devicePath() const
{
    return ComPorts::devicePath(m_port);
}

QString Tsb_com::deviceGroup() const
{
    struct stat st{};
    const QByteArray path = QFile::encodeName(QFileInfo(devicePath()).canonicalFilePath());
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
        return QStringLiteral("dialout");
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return QString();
    if (const group* g = ::getgrgid(st.st_gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(st.st_gid);
}

QSerialPort::Parity Tsb_com::parityOf(QChar letter)
{
    if (letter == QLatin1Char('n'))
        return QSerialPort::NoParity;
    if (letter == QLatin1Char('e'))
        return QSerialPort::EvenParity;
    return QSerialPort::MarkParity;
}

bool Tsb_com::OpenCom()
{
    if (isOpen())
        return true;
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
    const int bits = m_bit & 0xFF;
    m_serial.setDataBits(bits >= 5 && bits <= 8 ? QSerialPort::DataBits(bits) : QSerialPort::Data8);
    m_serial.setParity(parityOf(m_parity));
    m_serial.setStopBits(QSerialPort::OneStop);
    m_serial.setFlowControl(QSerialPort::NoFlowControl);
    m_serial.clearError();
    return true;
}

void Tsb_com::CloseCom()
{
    if (m_serial.isOpen())
        m_serial.close();
}

bool Tsb_com::write(const QString& sData)
{
    QByteArray b;
    b.reserve(sData.size());
    for (const QChar c : sData)
        b.append(char(c.unicode() & 0xFF));
    return writeBytes(b);
}

bool Tsb_com::writeBytes(const QByteArray& bytes)
{
    if (!isOpen())
        return false;
    return m_serial.write(bytes) == bytes.size();
}

int Tsb_com::GetInCount()
{
    if (!isOpen())
        return 0;
    m_serial.clearError();
    return int(m_serial.bytesAvailable());
}

int Tsb_com::ReadChar()
{
    if (!isOpen() || m_serial.bytesAvailable() <= 0)
        return 0;
    char c = 0;
    if (m_serial.getChar(&c))
        return quint8(c);
    return 0;
}

void Tsb_com::discardInput()
{
    if (!isOpen())
        return;
    m_serial.clear(QSerialPort::Input);
    m_serial.readAll();
}

void Tsb_com::flush()
{
    if (isOpen())
        m_serial.flush();
}
