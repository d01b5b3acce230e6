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
    enum DlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

    // The buttons, in the order they are laid out.
    enum Button {
        mbYes = 0x001,
        mbNo = 0x002,
        mbOK = 0x004,
        mbCancel = 0x008,
        mbAbort = 0x010,
        mbRetry = 0x020,
        mbIgnore = 0x040,
        mbAll = 0x080,
        mbNoToAll = 0x100,
        mbYesToAll = 0x200,
        mbHelp = 0x400,
        mbClose = 0x800,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    // The results a dialog returns.
    enum Result {
        mrNone = 0,
        mrOk = 1,
        mrCancel = 2,
        mrAbort = 3,
        mrRetry = 4,
        mrIgnore = 5,
        mrYes = 6,
        mrNo = 7,
        mrClose = 8,
        mrHelp = 9,
        mrAll = 12,
        mrNoToAll = 13,
        mrYesToAll = 14,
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
    virtual int MyMessageDlg(const QString& msg, DlgType type, Buttons buttons, const QStringList& captions) = 0;

    // Text input; returns true and sets value on OK, leaves value as it was on cancel.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value,
                            Reference ref = Reference::Main) = 0;
    virtual bool PasswordQuery(const QString& caption, const QString& prompt, QString& value,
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
    // ask as MyMessageDlg does.
    virtual int askDestructive(const QString& msg, DlgType type, Buttons buttons, const QStringList& captions)
    {
        return MyMessageDlg(msg, type, buttons, captions);
    }

    // Short forms with translated captions.
    int MyMessageDlgYN(const QString& msg);                  // 6 "Ja", 7 "Nein"
    int askDestructiveYN(const QString& msg);                // 6 "Ja", 7 "Nein" (the default)
    int MyMessageDlgOK(const QString& msg, DlgType type);    // 1

    // The caption of a dialog type, translated ("Warnung", "Fehler", ...); empty for others.
    QString typeCaption(DlgType type) const;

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
