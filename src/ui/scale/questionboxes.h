#pragma once

#include "core/scale/readoutquestions.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class ReadoutSession;
class ScaleMaintenance;

// The scale's questions and messages as boxes that do not block: each box opens with open()
// and hands its answer to the reply when the person has chosen, while the event loop (and with
// it the line to the scale) runs on.
class QuestionBoxes : public QObject
{
    Q_OBJECT
public:
    using Reply = std::function<void(int result, const QString& text)>;
    explicit QuestionBoxes(QWidget* window);

    // Shows q on the window; reply runs once, when the box is answered.
    void show(const ScaleQuestion& q, Reply reply);
    // Closes the open boxes without an answer: the question is no longer asked.
    void closeAll();
    bool open() const { return !m_open.isEmpty(); }

    // On screen (WidgetDialogs) the questions of a session or a maintenance become boxes on
    // `window` that leave the event loop running; other dialogs (a test's scripted ones) keep
    // answering through the asker's own queued answers. Returns the boxes, or nullptr.
    static QuestionBoxes* attach(ReadoutSession& session, Dialogs& dialogs, QWidget* window);
    static QuestionBoxes* attach(ScaleMaintenance& maintenance, Dialogs& dialogs, QWidget* window);

private:
    QWidget* m_window;
    QList<QPointer<QWidget>> m_open;
};
