#pragma once

#include <QObject>

#include <QFlags>
#include <QString>
#include <QStringList>
#include <functional>

// Everything the core asks of a person goes through this interface. The windows implement it
// with widgets (WidgetDialogs), tests with a scripted fake, floka-cli with answers from options.
class Dialogs
{
public:
    enum MessageKind { WarningMessage = 0, ErrorMessage = 1, InformationMessage = 2, ConfirmationMessage = 3, CustomMessage = 4 };

    // The buttons, in the order they are laid out.
    enum Button {
        YesButton = 0x001,
        NoButton = 0x002,
        OkButton = 0x004,
        CancelButton = 0x008,
        AbortButton = 0x010,
        RetryButton = 0x020,
        IgnoreButton = 0x040,
        AllButton = 0x080,
        NoToAllButton = 0x100,
        YesToAllButton = 0x200,
        HelpButton = 0x400,
        CloseButton = 0x800,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    // The results a dialog returns.
    enum Result {
        NoAnswer = 0,
        AnsweredOk = 1,
        AnsweredCancel = 2,
        AnsweredAbort = 3,
        AnsweredRetry = 4,
        AnsweredIgnore = 5,
        AnsweredYes = 6,
        AnsweredNo = 7,
        AnsweredClose = 8,
        AnsweredHelp = 9,
        AnsweredAll = 12,
        AnsweredNoToAll = 13,
        AnsweredYesToAll = 14,
    };

    // Which window an input dialog is centred on.
    enum class Reference { Main, Scale, Flocks, Other };

    virtual ~Dialogs() = default;

    // The window the boxes of a reference centre on while it is open (nullptr: none). Dialogs
    // without windows ignore it.
    virtual void setReference(Reference ref, QObject* window)
    {
        Q_UNUSED(ref);
        Q_UNUSED(window);
    }

    // The message dialog: caption from the type, the chosen buttons in layout order captioned
    // captions[0], captions[1], ... (missing captions keep the button's own text).
    virtual int messageBox(const QString& msg, MessageKind type, Buttons buttons, const QStringList& captions) = 0;

    // Text input; returns true and sets value on OK, leaves value as it was on cancel.
    virtual bool askText(const QString& caption, const QString& prompt, QString& value,
                            Reference ref = Reference::Main) = 0;
    virtual bool askPassword(const QString& caption, const QString& prompt, QString& value,
                               Reference ref = Reference::Main) = 0;

    // File choice; an empty result means cancelled.
    virtual QString openFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& proposedPath, const QString& filter) = 0;

    // The platform's error box (one OK button) for errors that reach a handler.
    virtual void showError(const QString& text) = 0;
    // A plain message box without icon or caption of its own.
    virtual void showMessage(const QString& text) = 0;

    // A question whose "yes" destroys data: the button that keeps it ("No", else "Cancel") is
    // the default, so that Enter or a hasty click loses nothing. Dialogs without a default button
    // ask as messageBox does.
    virtual int askDestructive(const QString& msg, MessageKind type, Buttons buttons, const QStringList& captions)
    {
        return messageBox(msg, type, buttons, captions);
    }

    // Short forms with translated captions.
    int askYesNo(const QString& msg);                  // 6 "Ja", 7 "Nein"
    int askDestructiveYN(const QString& msg);                // 6 "Ja", 7 "Nein" (the default)
    int inform(const QString& msg, MessageKind type);    // 1

    // The caption of a dialog type, translated ("Warnung", "Fehler", ...); empty for others.
    QString typeCaption(MessageKind type) const;

    // The translation function captions go through; identity until the translator is set.
    void setTranslate(std::function<QString(const QString&)> tr) { m_tr = std::move(tr); }
    QString tr(const QString& german) const { return m_tr ? m_tr(german) : german; }

    // The layout order of buttons, for implementations.
    static QList<Button> buttonOrder();
    static int resultOf(Button b);

private:
    std::function<QString(const QString&)> m_tr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dialogs::Buttons)
