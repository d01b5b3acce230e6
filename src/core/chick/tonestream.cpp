#include "core/chick/tonestream.h"

#include <cstring>

ToneStream::ToneStream(int sampleRate, QObject* parent) : QIODevice(parent), m_sampleRate(sampleRate) {}

bool ToneStream::open(OpenMode mode)
{
    // The tones queued before the sink started still play, after the lead-in.
    const QByteArray leadIn(qsizetype(qint64(m_sampleRate) * kLeadInMs / 1000) * 2, '\0');
    m_pending.prepend(leadIn);
    m_silentBytes = 0;
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

void ToneStream::queue(const QByteArray& samples)
{
    m_pending += samples;
    m_silentBytes = 0;
}

qint64 ToneStream::silentMs() const
{
    return m_silentBytes / 2 * 1000 / m_sampleRate;
}

qint64 ToneStream::bytesAvailable() const
{
    // Silence is always there to read; a sink that asks gets at least a few milliseconds.
    return qMax<qint64>(m_pending.size(), qint64(m_sampleRate) / 50 * 2) + QIODevice::bytesAvailable();
}

qint64 ToneStream::readData(char* data, qint64 maxlen)
{
    // Whole samples only, so that a tone is never shifted by a byte.
    const qint64 len = maxlen & ~qint64(1);
    const qint64 fromTones = qMin<qint64>(len, m_pending.size());
    if (fromTones > 0) {
        std::memcpy(data, m_pending.constData(), size_t(fromTones));
        m_pending.remove(0, qsizetype(fromTones));
    }
    if (len > fromTones) {
        std::memset(data + fromTones, 0, size_t(len - fromTones));
        m_silentBytes += len - fromTones;
    }
    return len;
}
