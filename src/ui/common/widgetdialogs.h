#pragma once

#include "core/app/dialogs.h"

#include <QPointer>

class QWidget;

// The dialogs as modal widgets: translated captions and button texts, buttons in the fixed
// order Yes, No, OK, Cancel, Abort, Retry, Ignore, All, ...
class WidgetDialogs : public Dialogs
{
public:
    WidgetDialogs() = default;

    // The windows the dialogs are centred on.
    void setReference(Reference ref, QObject* window) override;
    QWidget* reference(Reference ref) const;

    int messageBox(const QString& msg, MessageKind type, Buttons buttons, const QStringList& captions) override;
    int askDestructive(const QString& msg, MessageKind type, Buttons buttons,
                       const QStringList& captions) override;
    bool askText(const QString& caption, const QString& prompt, QString& value, Reference ref) override;
    bool askPassword(const QString& caption, const QString& prompt, QString& value, Reference ref) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& proposedPath, const QString& filter) override;
    void showError(const QString& text) override;
    void showMessage(const QString& text) override;

    bool inputDialog(const QString& caption, const QString& prompt, QString& value, bool password, Reference ref);

private:
    int messageBox(const QString& msg, MessageKind type, Buttons buttons, const QStringList& captions,
                   bool safeDefault);
    QPointer<QWidget> m_refs[4];
};
