#pragma once

#include <QByteArray>
#include <QIODevice>

// What the sound card plays: the queued tones, and silence whenever none is queued. The audio
// sink pulls from it and never runs dry, so it never stops between tones and restarts late,
// which clipped the start of the next tone (a 10 ms tick went unheard). A stream opened anew
// begins with a short silence that the device's start-up may swallow instead of a tone.
class ToneStream : public QIODevice
{
    Q_OBJECT
public:
    static constexpr int kLeadInMs = 60;

    explicit ToneStream(int sampleRate, QObject* parent = nullptr);

    // Starts a run: the lead-in of silence, then whatever is queued.
    bool open(OpenMode mode) override;
    // Appends a tone (16-bit signed mono samples) behind those still queued.
    void queue(const QByteArray& samples);
    // Bytes of tones not yet played.
    qsizetype pending() const { return m_pending.size(); }
    // Milliseconds of silence played since the last tone ended.
    qint64 silentMs() const;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxlen) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int m_sampleRate;
    QByteArray m_pending;
    qint64 m_silentBytes = 0;
};
