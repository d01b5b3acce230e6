/*
 * Implements the non-virtual helpers of Dialogs: short forms that hand fixed buttons and
 * translated captions to messageBox or askDestructive, the caption of each message kind, and the
 * mapping from a button to its result that implementations use together with buttonOrder.
 */
#include "core/app/dialogs.h"

int Dialogs::askYesNo(const QString& msg)
{
    // Captions follow the layout order of buttonOrder, Yes before No, so "Ja" labels Yes and
    // "Nein" labels No; the result is whatever messageBox returns.
    return messageBox(msg, ConfirmationMessage, Buttons(YesButton) | NoButton, {tr(QStringLiteral("Ja")), tr(QStringLiteral("Nein"))});
}

int Dialogs::askDestructiveYN(const QString& msg)
{
    return askDestructive(msg, ConfirmationMessage, Buttons(YesButton) | NoButton,
                          {tr(QStringLiteral("Ja")), tr(QStringLiteral("Nein"))});
}

int Dialogs::inform(const QString& msg, MessageKind type)
{
    return messageBox(msg, type, OkButton, {tr(QStringLiteral("OK"))});
}

QString Dialogs::typeCaption(MessageKind type) const
{
    switch (type) {
    case WarningMessage:
        return tr(QStringLiteral("Warnung"));
    case ErrorMessage:
        return tr(QStringLiteral("Fehler"));
    case InformationMessage:
        return tr(QStringLiteral("Information"));
    case ConfirmationMessage:
        return tr(QStringLiteral("Bestätigung"));
    default:
        // CustomMessage and any value outside the enum get an empty caption.
        return {};
    }
}

QList<Dialogs::Button> Dialogs::buttonOrder()
{
    return {YesButton, NoButton, OkButton, CancelButton, AbortButton, RetryButton, IgnoreButton, AllButton, NoToAllButton, YesToAllButton, HelpButton, CloseButton};
}

int Dialogs::resultOf(Button b)
{
    switch (b) {
    case YesButton: return AnsweredYes;
    case NoButton: return AnsweredNo;
    case OkButton: return AnsweredOk;
    case CancelButton: return AnsweredCancel;
    case AbortButton: return AnsweredAbort;
    case RetryButton: return AnsweredRetry;
    case IgnoreButton: return AnsweredIgnore;
    case AllButton: return AnsweredAll;
    case NoToAllButton: return AnsweredNoToAll;
    case YesToAllButton: return AnsweredYesToAll;
    case HelpButton: return AnsweredHelp;
    case CloseButton: return AnsweredClose;
    }
    // Reached for a value that is not one single button, such as two flags combined.
    return NoAnswer;
}
