#pragma once

#include "core/chick/beeper.h"
#include "core/chick/tonestream.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class QAudioSink;

// Tones as a generated sine wave through the default audio output. The sink pulls them from a
// ToneStream, which plays silence between them. A machine without an audio
// output stays silent: that is said once per process through the log function.
class SineBeeper : public QObject, public Beeper
{
    Q_OBJECT
public:
    explicit SineBeeper(std::function<void(const QString&)> log, QObject* parent = nullptr);
    ~SineBeeper() override;

    void beep(int hz, int ms) override;
    // Whether an audio output was found.
    bool hasOutput() const { return m_hasOutput; }

    // The samples of one tone: 16-bit signed mono at `sampleRate`, softened at both ends so that
    // it does not click, followed by a short pause that keeps successive tones apart.
    static QByteArray render(int hz, int ms, int sampleRate);
    static constexpr int kPauseMs = 30;

    // Seconds of silence after which the sound card is let go; the next tone starts it again.
    static constexpr int kIdleMs = 10000;

private:
    void stopWhenIdle();
    bool ensureSink();

    std::function<void(const QString&)> m_log;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSink> m_sink;
    ToneStream m_stream;
    QTimer m_idle;
    bool m_hasOutput = false;
    bool m_checked = false;
};
