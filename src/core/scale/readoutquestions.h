#pragma once

#include "core/app/dialogs.h"

#include <QString>

class Tdm;

// What a readout asks the person at the scale, one call per question, so that whoever answers
// (the readout window, floka-cli, a test) decides by the question and never by its wording.
class ReadoutQuestions
{
public:
    enum class NewScaleChoice { All, FromDate, Cancel };

    virtual ~ReadoutQuestions() = default;

    // The scale was not found at any of triedPorts; portProblem says why the last port did not
    // open (may be empty). True: try again.
    virtual bool retryNotFound(const QString& portProblem, const QStringList& triedPorts) = 0;
    // Before every port is searched for the scale. True: search.
    virtual bool searchPorts() = 0;
    // The scale sent no serial number. True: search the ports and try again.
    virtual bool retryWithoutSerial() = 0;
    // An old firmware: only the last two weeks are read. True: read them.
    virtual bool readOldScale() = 0;
    // A known scale has new series. True: store them.
    virtual bool storeNewSeries() = 0;
    // A new scale has series: store all, those from a date on, or none.
    virtual NewScaleChoice storeFromNewScale() = 0;
    // The date from which a new scale's series are stored; value holds the preset and gets the
    // entry. False: cancelled.
    virtual bool startDate(QString& value) = 0;
    // The scale's clock is diffSeconds off the PC's. True: set it.
    virtual bool setScaleClock(qint64 diffSeconds) = 0;
    // The download was interrupted. True: start over.
    virtual bool retryAfterInterruption() = 0;
};

// The questions as the readout window shows them: message boxes through Dialogs, translated.
class DialogReadoutQuestions : public ReadoutQuestions
{
public:
    enum class Question {
        NotFound,
        SearchPorts,
        NoSerial,
        OldScale,
        StoreNew,
        NewScale,
        StartDate,
        SetClock,
        Interrupted
    };

    DialogReadoutQuestions(Tdm& dm, Dialogs& dialogs) : m_dm(dm), m_dialogs(dialogs) {}

    bool retryNotFound(const QString& portProblem, const QStringList& triedPorts) override;
    bool searchPorts() override;
    bool retryWithoutSerial() override;
    bool readOldScale() override;
    bool storeNewSeries() override;
    NewScaleChoice storeFromNewScale() override;
    bool startDate(QString& value) override;
    bool setScaleClock(qint64 diffSeconds) override;
    bool retryAfterInterruption() override;

protected:
    // Shows the box of question q and returns the button pressed (Dialogs::mr…). Overridden
    // where the answers come from elsewhere but the texts are still wanted.
    virtual int ask(Question q, const QString& msg, Dialogs::DlgType type, Dialogs::Buttons buttons,
                    const QStringList& captions);
    // The input box of question q; false when cancelled.
    virtual bool askText(Question q, const QString& caption, const QString& prompt, QString& value);

    QString tr(const QString& german) const;
    Dialogs& dialogs() { return m_dialogs; }

private:
    int askYesNo(Question q, const QString& msg);
    int askOk(Question q, const QString& msg, Dialogs::DlgType type);
    int askOkCancel(Question q, const QString& msg);

    Tdm& m_dm;
    Dialogs& m_dialogs;
};
