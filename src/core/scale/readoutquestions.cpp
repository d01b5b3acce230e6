#include "core/scale/readoutquestions.h"

#include "core/db/appcontext.h"

namespace ReadoutTexts {

QString notFound(AppContext& dm, const QString& portProblem, const QStringList& triedPorts)
{
    QString msg =
        dm.tr(QStringLiteral("Waage konnte nicht gefunden werden! Gehen Sie sicher das die Waage "
                             "angeschaltet ist, prüfen Sie das Kabel und versuchen sie das nochmal."));
    if (!triedPorts.isEmpty())
        msg += QLatin1Char('\n') +
               dm.tr(QStringLiteral("Gesucht an: %1")).arg(triedPorts.join(QStringLiteral(", ")));
    if (!portProblem.isEmpty()) msg += QLatin1Char('\n') + portProblem;
    return msg;
}

QString searchPorts(AppContext& dm)
{
    return dm.tr(QStringLiteral("Die Waage wird gesucht!"));
}

QString noSerial(AppContext& dm)
{
    return dm.tr(QStringLiteral("Seriennummer nicht gefunden! Überprüfen Sie ob die Waage angeschaltet und "
                                "richtig angeschlossen ist und probieren Sie es nochmal."));
}

QString lineFault(AppContext& dm, ReadoutQuestions::LineFault what)
{
    switch (what) {
    case ReadoutQuestions::LineFault::NoVersion:
        return dm.tr(
            QStringLiteral("Die Waage hat geantwortet, aber ihre Versionsnummer kam nicht an. Prüfen "
                           "Sie das Kabel und probieren Sie es nochmal."));
    case ReadoutQuestions::LineFault::NoOffset:
        return dm.tr(QStringLiteral("Die Waage hat geantwortet, aber die Nummerierung ihrer Messreihen kam "
                                    "nicht an. Prüfen Sie das Kabel und probieren Sie es nochmal."));
    case ReadoutQuestions::LineFault::DamagedList:
        break;
    }
    return dm.tr(QStringLiteral("Die Waage hat geantwortet, aber die Liste ihrer Messreihen kam nicht "
                                "vollständig an. Prüfen Sie das Kabel und probieren Sie es nochmal."));
}

QString oldScale(AppContext& dm)
{
    return dm.tr(QStringLiteral("Ihre Waagenversion benötigt ein Update für diese Software! Aus "
                                "Sicherheitsgründen werden nur die Daten der letzten 2 Wochen eingelesen."));
}

QString storeNew(AppContext& dm)
{
    return dm.tr(QStringLiteral("Neue Messdaten! Wollen Sie diese speichern?"));
}

QString newScale(AppContext& dm)
{
    return dm.tr(QStringLiteral(
               "Neue Waage! Wollen sie ALLE Daten speichern oder ab einem bestimmten Datum?")) +
           QLatin1Char('\n') + dm.tr(QStringLiteral("Dies könnte ein wenig Zeit in Anspruch nehmen."));
}

QString startDateCaption(AppContext& dm)
{
    return dm.tr(QStringLiteral("Messreihen ab Datum"));
}

QString startDatePrompt(AppContext& dm)
{
    return dm.tr(
        QStringLiteral("Geben Sie das Datum ein, ab dem Sie Ihre Messdaten einspeichern wollen, z. B.:"));
}

QString setClock(AppContext& dm)
{
    return dm.tr(QStringLiteral("Differenz größer als 5 Min, Zeit neustellen?"));
}

QString interrupted(AppContext& dm)
{
    return dm.tr(QStringLiteral("Die Waage wurde beim Einspeichern der Messreihen unterbrochen. Überprüfen "
                                "Sie ob die Waage korrekt angeschlossen ist und probieren Sie es nochmal."));
}

QString keepBoth(AppContext& dm, const QString& ids)
{
    return dm
        .tr(QStringLiteral("Die Waage meldet Messreihen unter einer Nummer, die schon mit einem anderen "
                           "Beginn gespeichert ist: %1. Beide behalten und die gemeldeten zusätzlich "
                           "speichern?"))
        .arg(ids);
}

} // namespace ReadoutTexts

QString DialogReadoutQuestions::tr(const QString& german) const
{
    return m_dm.tr(german);
}

int DialogReadoutQuestions::askYesNo(const QString& msg)
{
    return m_dialogs.messageBox(msg, Dialogs::ConfirmationMessage,
                                  Dialogs::Buttons(Dialogs::YesButton) | Dialogs::NoButton,
                                  {m_dialogs.tr(QStringLiteral("Ja")), m_dialogs.tr(QStringLiteral("Nein"))});
}

int DialogReadoutQuestions::askOk(const QString& msg, Dialogs::MessageKind type)
{
    return m_dialogs.messageBox(msg, type, Dialogs::OkButton, {m_dialogs.tr(QStringLiteral("OK"))});
}

int DialogReadoutQuestions::askOkCancel(const QString& msg)
{
    return m_dialogs.messageBox(msg, Dialogs::WarningMessage, Dialogs::OkButton | Dialogs::CancelButton,
                                  {tr(QStringLiteral("Ok")), tr(QStringLiteral("Abbrechen"))});
}

bool DialogReadoutQuestions::retryNotFound(const QString& portProblem, const QStringList& triedPorts)
{
    return askOkCancel(ReadoutTexts::notFound(m_dm, portProblem, triedPorts)) == Dialogs::AnsweredOk;
}

bool DialogReadoutQuestions::searchPorts()
{
    return askOk(ReadoutTexts::searchPorts(m_dm), Dialogs::ConfirmationMessage) == Dialogs::AnsweredOk;
}

bool DialogReadoutQuestions::retryWithoutSerial()
{
    return askOkCancel(ReadoutTexts::noSerial(m_dm)) == Dialogs::AnsweredOk;
}

bool DialogReadoutQuestions::retryLineFault(LineFault what)
{
    return askOkCancel(ReadoutTexts::lineFault(m_dm, what)) == Dialogs::AnsweredOk;
}

bool DialogReadoutQuestions::readOldScale()
{
    return askOk(ReadoutTexts::oldScale(m_dm), Dialogs::ConfirmationMessage) == Dialogs::AnsweredOk;
}

bool DialogReadoutQuestions::storeNewSeries()
{
    return askYesNo(ReadoutTexts::storeNew(m_dm)) == Dialogs::AnsweredYes;
}

ReadoutQuestions::NewScaleChoice DialogReadoutQuestions::storeFromNewScale()
{
    const int r = m_dialogs.messageBox(
        ReadoutTexts::newScale(m_dm), Dialogs::ConfirmationMessage,
        Dialogs::YesButton | Dialogs::CancelButton | Dialogs::AllButton,
        {tr(QStringLiteral("Ja ab Datum")), tr(QStringLiteral("Abbrechen")), tr(QStringLiteral("Ja alle"))});
    if (r == Dialogs::AnsweredAll) return NewScaleChoice::All;
    if (r == Dialogs::AnsweredYes) return NewScaleChoice::FromDate;
    return NewScaleChoice::Cancel;
}

bool DialogReadoutQuestions::startDate(QString& value)
{
    return m_dialogs.askText(ReadoutTexts::startDateCaption(m_dm), ReadoutTexts::startDatePrompt(m_dm),
                                value, Dialogs::Reference::Scale);
}

bool DialogReadoutQuestions::setScaleClock(qint64)
{
    return askYesNo(ReadoutTexts::setClock(m_dm)) == Dialogs::AnsweredYes;
}

bool DialogReadoutQuestions::retryAfterInterruption()
{
    return askOkCancel(ReadoutTexts::interrupted(m_dm)) == Dialogs::AnsweredOk;
}

bool DialogReadoutQuestions::keepBoth(const QString& ids)
{
    // Storing twice under one number cannot be undone by a readout: the default is No.
    return askYesNo(ReadoutTexts::keepBoth(m_dm, ids)) == Dialogs::AnsweredYes;
}
