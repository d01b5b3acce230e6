#include "core/app/dialogs.h"

int Dialogs::MyMessageDlgYN(const QString& msg)
{
    return MyMessageDlg(msg, mtConfirmation, Buttons(mbYes) | mbNo, {tr(QStringLiteral("Ja")), tr(QStringLiteral("Nein"))});
}

int Dialogs::askDestructiveYN(const QString& msg)
{
    return askDestructive(msg, mtConfirmation, Buttons(mbYes) | mbNo,
                          {tr(QStringLiteral("Ja")), tr(QStringLiteral("Nein"))});
}

int Dialogs::MyMessageDlgOK(const QString& msg, DlgType type)
{
    return MyMessageDlg(msg, type, mbOK, {tr(QStringLiteral("OK"))});
}

QString Dialogs::typeCaption(DlgType type) const
{
    switch (type) {
    case mtWarning:
        return tr(QStringLiteral("Warnung"));
    case mtError:
        return tr(QStringLiteral("Fehler"));
    case mtInformation:
        return tr(QStringLiteral("Information"));
    case mtConfirmation:
        return tr(QStringLiteral("Bestätigung"));
    default:
        return {};
    }
}

QList<Dialogs::Button> Dialogs::buttonOrder()
{
    return {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose};
}

int Dialogs::resultOf(Button b)
{
    switch (b) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
    }
    return mrNone;
}
