#pragma once

#include "core/app/dialogs.h"

#include <QQueue>
#include <QVariant>
#include <functional>

// Dialogs for tests: answers queued in order, every question recorded.
class FakeDialogs : public Dialogs
{
public:
    struct Asked
    {
        QString kind; // "message", "input", "password", "open", "save", "error", "plain"
        QString text; // the message, or caption + "|" + prompt for inputs
        int type = -1;
        Buttons buttons;
        QStringList captions;
        bool safeDefault = false; // asked as a destructive question: "No" is the default
    };

    // Queue answers: ints for message dialogs, QString for inputs/files (a null QString cancels).
    void answer(int result) { m_results.enqueue(result); }
    void answerText(const QString& text) { m_texts.enqueue(text); }
    void cancelInput() { m_texts.enqueue(QString()); }

    // With no queued answer: OK for one-button boxes; otherwise this value (default: No/Cancel).
    int defaultResult = -1;

    QList<Asked> asked;
    QStringList messages() const;   // texts of message dialogs, in order
    QStringList errors() const;     // texts of error boxes and plain messages
    bool unansweredQuestion = false; // a question came without a queued answer

    int messageBox(const QString& msg, MessageKind type, Buttons buttons, const QStringList& captions) override;
    int askDestructive(const QString& msg, MessageKind type, Buttons buttons,
                       const QStringList& captions) override;
    bool askText(const QString& caption, const QString& prompt, QString& value, Reference ref) override;
    bool askPassword(const QString& caption, const QString& prompt, QString& value, Reference ref) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& proposedPath, const QString& filter) override;
    void showError(const QString& text) override;
    void showMessage(const QString& text) override;

private:
    bool takeText(QString& value);
    QQueue<int> m_results;
    QQueue<QString> m_texts;
};

// Dialogs that act at the moment a box beginning with a given text appears (unplug the scale,
// look at the database, answer from inside): each action runs once, before the box is answered.
class HookDialogs : public FakeDialogs
{
public:
    void on(const QString& prefix, std::function<void()> action) { m_hooks.append({prefix, std::move(action)}); }
    int messageBox(const QString& msg, MessageKind type, Buttons buttons, const QStringList& captions) override;
    // Whether every action's box appeared.
    bool allRan() const { return m_hooks.isEmpty(); }

private:
    QList<QPair<QString, std::function<void()>>> m_hooks;
};
