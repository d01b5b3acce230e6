/*
 * Turns each readout question into something an answerer can act on. ReadoutTexts builds the
 * translated wording. ScaleQuestion::fill picks the text, box kind, buttons and button captions
 * from the question's kind, and yesResult tells which box result means go on. decide puts a
 * question to a ReadoutQuestions synchronously and maps its bool or choice back to a box result,
 * which QueuedAnswers delivers from the event loop. DialogReadoutQuestions answers by showing the
 * filled question as a message box and comparing the result with the one expected.
 */
#include "core/scale/readoutquestions.h"

#include "core/i18n/translator.h"

#include <QTimer>

namespace ReadoutTexts {

// Builds the base warning, then adds up to two lines: the tried ports joined by ", " when that
// list is not empty, and portProblem when it is set. Example: triedPorts {COM3, COM4} with an
// empty portProblem gives the base text plus one line ending in "COM3, COM4".
QString notFound(Translator& translator, const QString& portProblem, const QStringList& triedPorts)
{
    QString msg = translator.translate(
        QStringLiteral("Waage konnte nicht gefunden werden! Gehen Sie sicher das die Waage "
                       "angeschaltet ist, prüfen Sie das Kabel und versuchen sie das nochmal."));
    if (!triedPorts.isEmpty())
        msg +=
            QLatin1Char('\n') +
            translator.translate(QStringLiteral("Gesucht an: %1")).arg(triedPorts.join(QStringLiteral(", ")));
    if (!portProblem.isEmpty()) msg += QLatin1Char('\n') + portProblem;
    return msg;
}

QString searchPorts(Translator& translator)
{
    return translator.translate(QStringLiteral("Die Waage wird gesucht!"));
}

QString noSerial(Translator& translator)
{
    return translator.translate(
        QStringLiteral("Seriennummer nicht gefunden! Überprüfen Sie ob die Waage angeschaltet und "
                       "richtig angeschlossen ist und probieren Sie es nochmal."));
}

// NoVersion and NoOffset each have their own text. DamagedList, and any other value, leaves the
// switch and gets the closing text about the incomplete series list.
QString lineFault(Translator& translator, ReadoutQuestions::LineFault what)
{
    switch (what) {
    case ReadoutQuestions::LineFault::NoVersion:
        return translator.translate(
            QStringLiteral("Die Waage hat geantwortet, aber ihre Versionsnummer kam nicht an. Prüfen "
                           "Sie das Kabel und probieren Sie es nochmal."));
    case ReadoutQuestions::LineFault::NoOffset:
        return translator.translate(
            QStringLiteral("Die Waage hat geantwortet, aber die Nummerierung ihrer Messreihen kam "
                           "nicht an. Prüfen Sie das Kabel und probieren Sie es nochmal."));
    case ReadoutQuestions::LineFault::DamagedList:
        break;
    }
    return translator.translate(
        QStringLiteral("Die Waage hat geantwortet, aber die Liste ihrer Messreihen kam nicht "
                       "vollständig an. Prüfen Sie das Kabel und probieren Sie es nochmal."));
}

QString oldScale(Translator& translator)
{
    return translator.translate(
        QStringLiteral("Ihre Waagenversion benötigt ein Update für diese Software! Aus "
                       "Sicherheitsgründen werden nur die Daten der letzten 2 Wochen eingelesen."));
}

QString storeNew(Translator& translator)
{
    return translator.translate(QStringLiteral("Neue Messdaten! Wollen Sie diese speichern?"));
}

// Two sentences are translated separately and joined by a newline.
QString newScale(Translator& translator)
{
    return translator.translate(QStringLiteral(
               "Neue Waage! Wollen sie ALLE Daten speichern oder ab einem bestimmten Datum?")) +
           QLatin1Char('\n') +
           translator.translate(QStringLiteral("Dies könnte ein wenig Zeit in Anspruch nehmen."));
}

QString startDateCaption(Translator& translator)
{
    return translator.translate(QStringLiteral("Messreihen ab Datum"));
}

QString startDatePrompt(Translator& translator)
{
    return translator.translate(
        QStringLiteral("Geben Sie das Datum ein, ab dem Sie Ihre Messdaten einspeichern wollen, z. B.:"));
}

QString setClock(Translator& translator)
{
    return translator.translate(QStringLiteral("Differenz größer als 5 Min, Zeit neustellen?"));
}

QString interrupted(Translator& translator)
{
    return translator.translate(
        QStringLiteral("Die Waage wurde beim Einspeichern der Messreihen unterbrochen. Überprüfen "
                       "Sie ob die Waage korrekt angeschlossen ist und probieren Sie es nochmal."));
}

// ids goes into the %1 place exactly as the caller formatted it.
QString keepBoth(Translator& translator, const QString& ids)
{
    return translator
        .translate(
            QStringLiteral("Die Waage meldet Messreihen unter einer Nummer, die schon mit einem anderen "
                           "Beginn gespeichert ist: %1. Beide behalten und die gemeldeten zusätzlich "
                           "speichern?"))
        .arg(ids);
}

} // namespace ReadoutTexts

// Yes/No and the single OK caption come from dialogs.tr. Ok/Cancel and the new-scale captions come
// from the translator. Each question kind sets text, type, buttons and captions together through
// the set lambda, so its box is consistent. The message kinds keep the text and type given to
// message() and the default OkButton.
ScaleQuestion& ScaleQuestion::fill(Translator& translator, Dialogs& dialogs)
{
    const QStringList yesNo{dialogs.tr(QStringLiteral("Ja")), dialogs.tr(QStringLiteral("Nein"))};
    const QStringList okCancel{translator.translate(QStringLiteral("Ok")),
                               translator.translate(QStringLiteral("Abbrechen"))};
    auto set = [this](const QString& t, Dialogs::MessageKind k, Dialogs::Buttons b, const QStringList& c) {
        text = t;
        type = k;
        buttons = b;
        captions = c;
    };
    const Dialogs::Buttons yn = Dialogs::Buttons(Dialogs::YesButton) | Dialogs::NoButton;
    const Dialogs::Buttons oc = Dialogs::Buttons(Dialogs::OkButton) | Dialogs::CancelButton;
    const QStringList ok{dialogs.tr(QStringLiteral("OK"))};
    switch (kind) {
    case Kind::RetryNotFound:
        set(ReadoutTexts::notFound(translator, portProblem, triedPorts), Dialogs::WarningMessage, oc,
            okCancel);
        break;
    case Kind::SearchPorts:
        set(ReadoutTexts::searchPorts(translator), Dialogs::ConfirmationMessage, Dialogs::OkButton, ok);
        break;
    case Kind::RetryWithoutSerial:
        set(ReadoutTexts::noSerial(translator), Dialogs::WarningMessage, oc, okCancel);
        break;
    case Kind::RetryLineFault:
        set(ReadoutTexts::lineFault(translator, lineFault), Dialogs::WarningMessage, oc, okCancel);
        break;
    case Kind::ReadOldScale:
        set(ReadoutTexts::oldScale(translator), Dialogs::ConfirmationMessage, Dialogs::OkButton, ok);
        break;
    case Kind::StoreNewSeries:
        set(ReadoutTexts::storeNew(translator), Dialogs::ConfirmationMessage, yn, yesNo);
        break;
    // The captions follow the button layout. Yes means store from a date, All means store
    // everything, and Cancel stores nothing. decide and storeFromNewScale map AnsweredYes and
    // AnsweredAll the same way.
    case Kind::StoreFromNewScale:
        set(ReadoutTexts::newScale(translator), Dialogs::ConfirmationMessage,
            Dialogs::YesButton | Dialogs::CancelButton | Dialogs::AllButton,
            {translator.translate(QStringLiteral("Ja ab Datum")),
             translator.translate(QStringLiteral("Abbrechen")),
             translator.translate(QStringLiteral("Ja alle"))});
        break;
    case Kind::StartDate:
        // For StartDate the caption is the entry's caption. It is set here and kept by the caption
        // step below, and its captions list stays empty.
        caption = ReadoutTexts::startDateCaption(translator);
        set(ReadoutTexts::startDatePrompt(translator), Dialogs::ConfirmationMessage, oc, {});
        break;
    case Kind::SetScaleClock:
        set(ReadoutTexts::setClock(translator), Dialogs::ConfirmationMessage, yn, yesNo);
        break;
    case Kind::RetryAfterInterruption:
        set(ReadoutTexts::interrupted(translator), Dialogs::WarningMessage, oc, okCancel);
        break;
    case Kind::KeepBoth:
        set(ReadoutTexts::keepBoth(translator, ids), Dialogs::ConfirmationMessage, yn, yesNo);
        break;
    case Kind::Message:
    case Kind::Error:
    case Kind::Plain:
        break;
    }
    // Error gets a fixed title and StartDate keeps the one set above. Plain gets none, and every
    // other kind takes the title Dialogs gives its box type.
    if (kind == Kind::Error)
        caption = dialogs.tr(QStringLiteral("Fehler"));
    else if (kind != Kind::StartDate && kind != Kind::Plain)
        caption = dialogs.typeCaption(type);
    return *this;
}

// A box with Yes but not All answers AnsweredYes. The new-scale box (Yes and All) and every box
// without Yes answer AnsweredOk. Example: RetryNotFound's Ok|Cancel box gives AnsweredOk, and
// KeepBoth's Yes|No box gives AnsweredYes.
int ScaleQuestion::yesResult() const
{
    if (buttons.testFlag(Dialogs::YesButton) && !buttons.testFlag(Dialogs::AllButton))
        return Dialogs::AnsweredYes;
    return Dialogs::AnsweredOk;
}

// All question details stay at their defaults; fill later adds the title.
ScaleQuestion ScaleQuestion::message(const QString& text, Dialogs::MessageKind type, Kind kind)
{
    ScaleQuestion q;
    q.kind = kind;
    q.text = text;
    q.type = type;
    return q;
}

// Relies on q's buttons as fill set them. A true answer becomes yesResult(); a false one becomes
// AnsweredNo when the box has a No button and AnsweredCancel otherwise. Example: SetScaleClock
// (Yes|No) answered false gives AnsweredNo, and RetryLineFault (Ok|Cancel) answered false gives
// AnsweredCancel.
std::pair<int, QString> ScaleQuestion::decide(ReadoutQuestions& answers, const ScaleQuestion& q)
{
    auto yesNo = [&q](bool yes) {
        return std::make_pair(yes ? q.yesResult()
                                  : (q.buttons.testFlag(Dialogs::NoButton) ? int(Dialogs::AnsweredNo)
                                                                           : int(Dialogs::AnsweredCancel)),
                              QString());
    };
    switch (q.kind) {
    case Kind::RetryNotFound:
        return yesNo(answers.retryNotFound(q.portProblem, q.triedPorts));
    case Kind::SearchPorts:
        return yesNo(answers.searchPorts());
    case Kind::RetryWithoutSerial:
        return yesNo(answers.retryWithoutSerial());
    case Kind::RetryLineFault:
        return yesNo(answers.retryLineFault(q.lineFault));
    case Kind::ReadOldScale:
        return yesNo(answers.readOldScale());
    case Kind::StoreNewSeries:
        return yesNo(answers.storeNewSeries());
    case Kind::StoreFromNewScale:
        switch (answers.storeFromNewScale()) {
        case ReadoutQuestions::NewScaleChoice::All:
            return {Dialogs::AnsweredAll, QString()};
        case ReadoutQuestions::NewScaleChoice::FromDate:
            return {Dialogs::AnsweredYes, QString()};
        case ReadoutQuestions::NewScaleChoice::Cancel:
            break;
        }
        return {Dialogs::AnsweredCancel, QString()};
    // The preset is copied so the answerer can overwrite it. On success the entry comes back as
    // the text together with AnsweredOk.
    case Kind::StartDate: {
        QString value = q.value;
        if (!answers.startDate(value)) return {Dialogs::AnsweredCancel, QString()};
        return {Dialogs::AnsweredOk, value};
    }
    case Kind::SetScaleClock:
        return yesNo(answers.setScaleClock(q.clockDiff));
    case Kind::RetryAfterInterruption:
        return yesNo(answers.retryAfterInterruption());
    case Kind::KeepBoth:
        return yesNo(answers.keepBoth(q.ids));
    // Messages need no answerer and are acknowledged with AnsweredOk.
    case Kind::Message:
    case Kind::Error:
    case Kind::Plain:
        break;
    }
    return {Dialogs::AnsweredOk, QString()};
}

// q and reply are copied into the queued call, so the caller's question may change before the call
// runs. With this as the context object, the call is dropped if this object is destroyed first.
void QueuedAnswers::present(const ScaleQuestion& q, Reply reply)
{
    // Answered once the asking step has returned to the event loop.
    QTimer::singleShot(0, this, [this, q, reply = std::move(reply)] {
        // Questions go to the answerer when one is set. Messages, and questions while no answerer
        // is set, are shown through Dialogs and acknowledged with AnsweredOk.
        if (!q.isMessage() && m_answers) {
            const auto [result, text] = ScaleQuestion::decide(*m_answers, q);
            reply(result, text);
            return;
        }
        switch (q.kind) {
        case ScaleQuestion::Kind::Error:
            m_dialogs.showError(q.text);
            break;
        case ScaleQuestion::Kind::Plain:
            m_dialogs.showMessage(q.text);
            break;
        default:
            m_dialogs.inform(q.text, q.type);
            break;
        }
        reply(Dialogs::AnsweredOk, QString());
    });
}

// Fills a copy, so the caller's question stays as it was, and returns the raw box result.
int DialogReadoutQuestions::box(ScaleQuestion q)
{
    q.fill(m_translator, m_dialogs);
    return m_dialogs.messageBox(q.text, q.type, q.buttons, q.captions);
}

// Compares the box result with the yes result of the same kind, filled the same way: AnsweredYes
// for Yes|No kinds and AnsweredOk for Ok|Cancel kinds.
bool DialogReadoutQuestions::yes(ScaleQuestion::Kind kind)
{
    ScaleQuestion q;
    q.kind = kind;
    return box(q) == q.fill(m_translator, m_dialogs).yesResult();
}

// The box is Ok|Cancel, so Ok means try again.
bool DialogReadoutQuestions::retryNotFound(const QString& portProblem, const QStringList& triedPorts)
{
    ScaleQuestion q;
    q.kind = ScaleQuestion::Kind::RetryNotFound;
    q.portProblem = portProblem;
    q.triedPorts = triedPorts;
    return box(q) == Dialogs::AnsweredOk;
}

bool DialogReadoutQuestions::searchPorts()
{
    return yes(ScaleQuestion::Kind::SearchPorts);
}

bool DialogReadoutQuestions::retryWithoutSerial()
{
    return yes(ScaleQuestion::Kind::RetryWithoutSerial);
}

bool DialogReadoutQuestions::retryLineFault(LineFault what)
{
    ScaleQuestion q;
    q.kind = ScaleQuestion::Kind::RetryLineFault;
    q.lineFault = what;
    return box(q) == Dialogs::AnsweredOk;
}

bool DialogReadoutQuestions::readOldScale()
{
    return yes(ScaleQuestion::Kind::ReadOldScale);
}

bool DialogReadoutQuestions::storeNewSeries()
{
    return yes(ScaleQuestion::Kind::StoreNewSeries);
}

// Any result other than All or Yes counts as Cancel.
ReadoutQuestions::NewScaleChoice DialogReadoutQuestions::storeFromNewScale()
{
    ScaleQuestion q;
    q.kind = ScaleQuestion::Kind::StoreFromNewScale;
    const int r = box(q);
    if (r == Dialogs::AnsweredAll) return NewScaleChoice::All;
    if (r == Dialogs::AnsweredYes) return NewScaleChoice::FromDate;
    return NewScaleChoice::Cancel;
}

// Asks through a text entry rather than a box. value carries the preset in and the entered text
// out.
bool DialogReadoutQuestions::startDate(QString& value)
{
    return m_dialogs.askText(ReadoutTexts::startDateCaption(m_translator),
                             ReadoutTexts::startDatePrompt(m_translator), value, Dialogs::Reference::Scale);
}

// The difference is not shown, because the box text is fixed.
bool DialogReadoutQuestions::setScaleClock(qint64)
{
    return yes(ScaleQuestion::Kind::SetScaleClock);
}

bool DialogReadoutQuestions::retryAfterInterruption()
{
    return yes(ScaleQuestion::Kind::RetryAfterInterruption);
}

bool DialogReadoutQuestions::keepBoth(const QString& ids)
{
    // Storing twice under one number cannot be undone by a readout: the default is No.
    ScaleQuestion q;
    // With a Yes|No box, only AnsweredYes returns true; any other result is false.
    q.kind = ScaleQuestion::Kind::KeepBoth;
    q.ids = ids;
    return box(q) == Dialogs::AnsweredYes;
}
