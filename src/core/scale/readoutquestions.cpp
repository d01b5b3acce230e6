#include "core/scale/readoutquestions.h"

#include "core/db/datamodule.h"

QString DialogReadoutQuestions::tr(const QString& german) const
{
    return m_dm.tr(german);
}

int DialogReadoutQuestions::ask(Question, const QString& msg, Dialogs::DlgType type, Dialogs::Buttons buttons,
                                const QStringList& captions)
{
    return m_dialogs.MyMessageDlg(msg, type, buttons, captions);
}

bool DialogReadoutQuestions::askText(Question, const QString& caption, const QString& prompt, QString& value)
{
    return m_dialogs.InputQuery(caption, prompt, value, Dialogs::Reference::Scale);
}

int DialogReadoutQuestions::askYesNo(Question q, const QString& msg)
{
    return ask(q, msg, Dialogs::mtConfirmation, Dialogs::Buttons(Dialogs::mbYes) | Dialogs::mbNo,
               {m_dialogs.tr(QStringLiteral("Ja")), m_dialogs.tr(QStringLiteral("Nein"))});
}

int DialogReadoutQuestions::askOk(Question q, const QString& msg, Dialogs::DlgType type)
{
    return ask(q, msg, type, Dialogs::mbOK, {m_dialogs.tr(QStringLiteral("OK"))});
}

int DialogReadoutQuestions::askOkCancel(Question q, const QString& msg)
{
    return ask(q, msg, Dialogs::mtWarning, Dialogs::mbOK | Dialogs::mbCancel,
               {tr(QStringLiteral("Ok")), tr(QStringLiteral("Abbrechen"))});
}

bool DialogReadoutQuestions::retryNotFound(const QString& portProblem, const QStringList& triedPorts)
{
    QString msg =
        tr(QStringLiteral("Waage konnte nicht gefunden werden! Gehen Sie sicher das die Waage angeschaltet "
                          "ist, prüfen Sie das Kabel und versuchen sie das nochmal."));
    if (!triedPorts.isEmpty())
        msg += QLatin1Char('\n') + tr(QStringLiteral("Gesucht an: %1")).arg(triedPorts.join(QStringLiteral(", ")));
    if (!portProblem.isEmpty()) msg += QLatin1Char('\n') + portProblem;
    return askOkCancel(Question::NotFound, msg) == Dialogs::mrOk;
}

bool DialogReadoutQuestions::searchPorts()
{
    return askOk(Question::SearchPorts, tr(QStringLiteral("Die Waage wird gesucht!")),
                 Dialogs::mtConfirmation) == Dialogs::mrOk;
}

bool DialogReadoutQuestions::retryWithoutSerial()
{
    return askOkCancel(Question::NoSerial,
                       tr(QStringLiteral(
                           "Seriennummer nicht gefunden! Überprüfen Sie ob die Waage angeschaltet und "
                           "richtig angeschlossen ist und probieren Sie es nochmal."))) == Dialogs::mrOk;
}

bool DialogReadoutQuestions::readOldScale()
{
    return askOk(
               Question::OldScale,
               tr(QStringLiteral("Ihre Waagenversion benötigt ein Update für diese Software! Aus "
                                 "Sicherheitsgründen werden nur die Daten der letzten 2 Wochen eingelesen.")),
               Dialogs::mtConfirmation) == Dialogs::mrOk;
}

bool DialogReadoutQuestions::storeNewSeries()
{
    return askYesNo(Question::StoreNew, tr(QStringLiteral("Neue Messdaten! Wollen Sie diese speichern?"))) ==
           Dialogs::mrYes;
}

ReadoutQuestions::NewScaleChoice DialogReadoutQuestions::storeFromNewScale()
{
    const int r = ask(
        Question::NewScale,
        tr(QStringLiteral("Neue Waage! Wollen sie ALLE Daten speichern oder ab einem bestimmten Datum?")) +
            QLatin1Char('\n') + tr(QStringLiteral("Dies könnte ein wenig Zeit in Anspruch nehmen.")),
        Dialogs::mtConfirmation, Dialogs::mbYes | Dialogs::mbCancel | Dialogs::mbAll,
        {tr(QStringLiteral("Ja ab Datum")), tr(QStringLiteral("Abbrechen")), tr(QStringLiteral("Ja alle"))});
    if (r == Dialogs::mrAll) return NewScaleChoice::All;
    if (r == Dialogs::mrYes) return NewScaleChoice::FromDate;
    return NewScaleChoice::Cancel;
}

bool DialogReadoutQuestions::startDate(QString& value)
{
    return askText(
        Question::StartDate, tr(QStringLiteral("Messreihen ab Datum")),
        tr(QStringLiteral("Geben Sie das Datum ein, abdem Sie ihre Messdaten einspeichern wollen: zB.")),
        value);
}

bool DialogReadoutQuestions::setScaleClock(qint64)
{
    return askYesNo(Question::SetClock, tr(QStringLiteral("Differenz größer als 5 Min, Zeit neustellen?"))) ==
           Dialogs::mrYes;
}

bool DialogReadoutQuestions::retryAfterInterruption()
{
    return askOkCancel(Question::Interrupted,
                       tr(QStringLiteral(
                           "Die Waage wurde beim Einspeichern der Messreihen unterbrochen. Überprüfen "
                           "Sie ob die Waage korrekt angeschlossen ist und probieren Sie es nochmal."))) ==
           Dialogs::mrOk;
}
