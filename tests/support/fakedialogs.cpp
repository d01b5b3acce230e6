/*
 * Test doubles for the dialog interface. Every call appends an Asked record and then takes its
 * answer from one of two FIFO queues: integers for message boxes, strings for text and file
 * prompts. When the right queue is empty, a fallback answer is chosen and unansweredQuestion is
 * set. HookDialogs runs at most one matching hook and then defers to FakeDialogs::messageBox, so
 * the hook acts before this question is recorded or answered.
 */
#include "fakedialogs.h"

QStringList FakeDialogs::messages() const
{
    QStringList r;
    for (const Asked& a : asked)
        if (a.kind == QLatin1String("message"))
            r << a.text;
    return r;
}

QStringList FakeDialogs::errors() const
{
    QStringList r;
    for (const Asked& a : asked)
        if (a.kind == QLatin1String("error") || a.kind == QLatin1String("plain"))
            r << a.text;
    return r;
}

int FakeDialogs::messageBox(const QString& msg, MessageKind type, Buttons buttons, const QStringList& captions)
{
    asked.append({QStringLiteral("message"), msg, int(type), buttons, captions});
    // A queued answer wins even for a box with a single button.
    if (!m_results.isEmpty())
        return m_results.dequeue();
    int n = 0;
    for (Button b : buttonOrder())
        if (buttons.testFlag(b))
            ++n;
    // With exactly one offered button, its own result is returned and the question does not count
    // as unanswered.
    if (n == 1)
        for (Button b : buttonOrder())
            if (buttons.testFlag(b))
                return resultOf(b);
    // Reached with zero buttons or with two or more. Cancel is preferred over No when Cancel is
    // offered.
    unansweredQuestion = true;
    if (defaultResult >= 0)
        return defaultResult;
    return buttons.testFlag(CancelButton) ? int(AnsweredCancel) : int(AnsweredNo);
}

int FakeDialogs::askDestructive(const QString& msg, MessageKind type, Buttons buttons,
                                const QStringList& captions)
{
    const int r = messageBox(msg, type, buttons, captions);
    // messageBox has just appended this question, so last() is its record. A HookDialogs action
    // runs before that append, so it cannot displace the record.
    asked.last().safeDefault = true;
    return r;
}

bool FakeDialogs::takeText(QString& value)
{
    if (m_texts.isEmpty()) {
        unansweredQuestion = true;
        return false;
    }
    const QString t = m_texts.dequeue();
    // A null string queued by cancelInput cancels without flagging an unanswered question. An
    // empty but non-null string is a real answer.
    if (t.isNull())
        return false;
    value = t;
    return true;
}

bool FakeDialogs::askText(const QString& caption, const QString& prompt, QString& value, Reference)
{
    asked.append({QStringLiteral("input"), caption + QLatin1Char('|') + prompt, -1, {}, {}});
    return takeText(value);
}

bool FakeDialogs::askPassword(const QString& caption, const QString& prompt, QString& value, Reference)
{
    asked.append({QStringLiteral("password"), caption + QLatin1Char('|') + prompt, -1, {}, {}});
    return takeText(value);
}

QString FakeDialogs::openFileName(const QString& caption, const QString& dir, const QString&)
{
    asked.append({QStringLiteral("open"), caption + QLatin1Char('|') + dir, -1, {}, {}});
    QString v;
    // A cancelled or unanswered file prompt yields a null string.
    return takeText(v) ? v : QString();
}

QString FakeDialogs::saveFileName(const QString& caption, const QString& proposedPath, const QString&)
{
    asked.append({QStringLiteral("save"), caption + QLatin1Char('|') + proposedPath, -1, {}, {}});
    QString v;
    return takeText(v) ? v : QString();
}

void FakeDialogs::showError(const QString& text)
{
    asked.append({QStringLiteral("error"), text, -1, {}, {}});
}

void FakeDialogs::showMessage(const QString& text)
{
    asked.append({QStringLiteral("plain"), text, -1, {}, {}});
}

int HookDialogs::messageBox(const QString& msg, MessageKind type, Buttons buttons, const QStringList& captions)
{
    // Only the earliest-registered hook whose prefix matches fires. takeAt removes it so it runs
    // once, and the break is needed because removal shifts the later indices.
    for (int i = 0; i < m_hooks.size(); ++i)
        if (msg.startsWith(m_hooks.at(i).first)) {
            auto action = m_hooks.takeAt(i).second;
            action();
            break;
        }
    return FakeDialogs::messageBox(msg, type, buttons, captions);
}
