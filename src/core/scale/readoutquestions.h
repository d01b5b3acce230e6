#pragma once

#include "core/app/dialogs.h"

#include <QObject>

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class Translator;

// What a readout asks the person at the scale, one call per question, so that whoever answers
// (the readout window, floka-cli, a test) decides by the question and never by its wording.
class ReadoutQuestions
{
public:
    enum class NewScaleChoice { All, FromDate, Cancel };
    // The scale answered its serial number, and then something did not arrive whole.
    enum class LineFault { NoVersion, NoOffset, DamagedList };

    virtual ~ReadoutQuestions() = default;

    // The scale was not found at any of triedPorts; portProblem says why the last port did not
    // open (may be empty). True: try again.
    virtual bool retryNotFound(const QString& portProblem, const QStringList& triedPorts) = 0;
    // Before every port is searched for the scale. True: search.
    virtual bool searchPorts() = 0;
    // The scale sent no serial number. True: search the ports and try again.
    virtual bool retryWithoutSerial() = 0;
    // The scale answered, but then an answer or its series list did not arrive whole.
    // True: try again on the same port.
    virtual bool retryLineFault(LineFault what) = 0;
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
    // The scale lists series under numbers (ids) already stored with another start. True: keep
    // both, storing the listed ones beside the stored ones.
    virtual bool keepBoth(const QString& ids) = 0;
};

// One thing a readout or the scale's maintenance puts to the person at the scale while it waits:
// a question with its choices, or a message to acknowledge. Whoever answers decides by kind and
// hands back the result of the box (Dialogs::Result) and, for the start date, the text entered.
struct ScaleQuestion
{
    enum class Kind {
        RetryNotFound,
        SearchPorts,
        RetryWithoutSerial,
        RetryLineFault,
        ReadOldScale,
        StoreNewSeries,
        StoreFromNewScale,
        StartDate,
        SetScaleClock,
        RetryAfterInterruption,
        KeepBoth,
        Message, // a box with one OK button
        Error,   // the error box
        Plain,   // a plain box without icon or caption
    };

    Kind kind = Kind::Message;
    QString text; // in the user's language
    Dialogs::MessageKind type = Dialogs::InformationMessage;
    Dialogs::Buttons buttons = Dialogs::OkButton;
    QStringList captions; // the buttons' captions in layout order
    QString caption;      // the box's title; StartDate: the entry's caption (text is its prompt)
    QString value;        // StartDate: the preset
    // What the question is about, for answers that depend on it.
    QString portProblem;
    QStringList triedPorts;
    ReadoutQuestions::LineFault lineFault = ReadoutQuestions::LineFault::DamagedList;
    qint64 clockDiff = 0;
    QString ids;

    bool isMessage() const { return kind == Kind::Message || kind == Kind::Error || kind == Kind::Plain; }
    // The result that says "yes, go on" to this question.
    int yesResult() const;
    // Sets text, box kind, buttons and captions in the user's language from kind and details.
    ScaleQuestion& fill(Translator& translator, Dialogs& dialogs);
    static ScaleQuestion message(const QString& text, Dialogs::MessageKind type, Kind kind = Kind::Message);
    // The result and text a synchronous answerer gives to q.
    static std::pair<int, QString> decide(ReadoutQuestions& answers, const ScaleQuestion& q);
};

// Answers a session's questions from the event loop, never from inside the session's step:
// questions go to a ReadoutQuestions (scripted, from options, or message boxes), messages to
// Dialogs. The reply comes back through the callback given to present().
class QueuedAnswers : public QObject
{
    Q_OBJECT
public:
    using Reply = std::function<void(int result, const QString& text)>;
    QueuedAnswers(ReadoutQuestions* answers, Dialogs& dialogs, QObject* parent = nullptr)
        : QObject(parent), m_answers(answers), m_dialogs(dialogs)
    {
    }
    void setAnswers(ReadoutQuestions* answers) { m_answers = answers; }
    void present(const ScaleQuestion& q, Reply reply);

private:
    ReadoutQuestions* m_answers;
    Dialogs& m_dialogs;
};

// The questions' texts in the user's language, for whoever shows or prints them.
namespace ReadoutTexts {
QString notFound(Translator& translator, const QString& portProblem, const QStringList& triedPorts);
QString searchPorts(Translator& translator);
QString noSerial(Translator& translator);
QString lineFault(Translator& translator, ReadoutQuestions::LineFault what);
QString oldScale(Translator& translator);
QString storeNew(Translator& translator);
QString newScale(Translator& translator);
QString startDateCaption(Translator& translator);
QString startDatePrompt(Translator& translator);
QString setClock(Translator& translator);
QString interrupted(Translator& translator);
QString keepBoth(Translator& translator, const QString& ids);
} // namespace ReadoutTexts

// The questions as the readout window shows them: message boxes through Dialogs, translated.
class DialogReadoutQuestions : public ReadoutQuestions
{
public:
    DialogReadoutQuestions(Translator& translator, Dialogs& dialogs)
        : m_translator(translator), m_dialogs(dialogs)
    {
    }

    bool retryNotFound(const QString& portProblem, const QStringList& triedPorts) override;
    bool searchPorts() override;
    bool retryWithoutSerial() override;
    bool retryLineFault(LineFault what) override;
    bool readOldScale() override;
    bool storeNewSeries() override;
    NewScaleChoice storeFromNewScale() override;
    bool startDate(QString& value) override;
    bool setScaleClock(qint64 diffSeconds) override;
    bool retryAfterInterruption() override;
    bool keepBoth(const QString& ids) override;

private:
    int box(ScaleQuestion q);
    bool yes(ScaleQuestion::Kind kind);

    Translator& m_translator;
    Dialogs& m_dialogs;
};
