/*
 * Plays tones by rendering a sine wave into 16-bit mono samples and queuing them on a ToneStream
 * that a QAudioSink pulls from. The default output is checked and the sink made on the first beep;
 * without an output every beep returns at once. The first beep of a run opens the stream and
 * starts the sink, and a one-second timer then stops both once nothing is queued and enough
 * silence has played.
 */
#include "core/chick/sinebeeper.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <QtEndian>
#include <cmath>
#include <numbers>

namespace {

constexpr int kSampleRate = 44100;
constexpr double kAmplitude = 0.4 * 32767;
// Rise and fall of a tone; short enough that a 10 ms tone is still heard as a tick.
constexpr double kEdgeMs = 2.0;

// One notice per process: every window has its own beeper, the missing device is one fact.
bool g_silenceReported = false;

} // namespace

SineBeeper::SineBeeper(std::function<void(const QString&)> log, QObject* parent)
    : QObject(parent), m_log(std::move(log)), m_stream(kSampleRate)
{
    m_format.setSampleRate(kSampleRate);
    m_format.setChannelCount(1);
    m_format.setSampleFormat(QAudioFormat::Int16);
    m_idle.setInterval(1000);
    connect(&m_idle, &QTimer::timeout, this, &SineBeeper::stopWhenIdle);
}

SineBeeper::~SineBeeper()
{
    m_idle.stop();
    if (m_sink) m_sink->stop();
}

QByteArray SineBeeper::render(int hz, int ms, int sampleRate)
{
    // Samples of the tone itself, counted in 64 bits so the product cannot overflow int: 10 ms at
    // 44100 Hz gives 441 samples; a negative length gives none, leaving only the pause.
    const qsizetype tone = qsizetype(qint64(sampleRate) * qMax(ms, 0) / 1000);
    const qsizetype pause = qsizetype(qint64(sampleRate) * kPauseMs / 1000);
    // Two bytes per sample; the pause needs no loop because the array starts as zeros.
    QByteArray out((tone + pause) * 2, '\0');
    const double edge = sampleRate * kEdgeMs / 1000.0;
    auto* samples = reinterpret_cast<qint16*>(out.data());
    for (qsizetype i = 0; i < tone; ++i) {
        // A linear ramp of `edge` samples at each end, 88.2 at 44100 Hz: for 441 samples, samples
        // 0 and 440 are silent and 89 through 351 play at full amplitude.
        const double envelope = qMin(1.0, qMin(double(i) / edge, double(tone - 1 - i) / edge));
        const double v = std::sin(2.0 * std::numbers::pi * hz * double(i) / sampleRate);
        samples[i] = qToLittleEndian(qint16(std::lround(kAmplitude * envelope * v)));
    }
    return out;
}

bool SineBeeper::ensureSink()
{
    // The device is looked up only once per beeper, so an output connected later is not picked up.
    if (m_checked) return m_hasOutput;
    m_checked = true;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    m_hasOutput = !device.isNull() && device.isFormatSupported(m_format);
    if (!m_hasOutput) {
        if (!g_silenceReported && m_log)
            m_log(QStringLiteral("Kein Audioausgang gefunden: die Töne der Kükenwiegung bleiben stumm"));
        // Set even without a log function, so no later beeper reports it either.
        g_silenceReported = true;
        return false;
    }
    m_sink = std::make_unique<QAudioSink>(device, m_format);
    return true;
}

void SineBeeper::beep(int hz, int ms)
{
    if (!ensureSink()) return;
    m_stream.queue(render(hz, ms, kSampleRate));
    // A stream already open keeps playing, and the new tone queues behind the pending ones; only a
    // new run gets the lead-in.
    if (!m_stream.isOpen()) {
        m_stream.open(QIODevice::ReadOnly);
        m_sink->start(&m_stream);
        m_idle.start();
    }
}

void SineBeeper::stopWhenIdle()
{
    // The timer fires every second, so with kIdleMs at 10000 the sink stops between 10 and 11
    // seconds after the last tone.
    if (m_stream.pending() > 0 || m_stream.silentMs() < kIdleMs) return;
    m_idle.stop();
    m_sink->stop();
    m_stream.close();
}
