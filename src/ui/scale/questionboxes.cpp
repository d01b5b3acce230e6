/*
 * Turns each ScaleQuestion into a window-modal box opened with open(), so the event loop keeps
 * running while the person decides. show builds a QInputDialog for a start date, or a QMessageBox
 * with the question's buttons otherwise. It records the box in m_open and calls the reply from the
 * box's finished signal. closeAll disconnects and closes every box still open, so no reply runs.
 * attach wires a ReadoutSession's or ScaleMaintenance's asked signal to show, but only for
 * WidgetDialogs; for a session it also closes the boxes once the session stops waiting.
 */
#include "ui/scale/questionboxes.h"

#include "core/scale/readoutsession.h"
#include "core/scale/scalemaintenance.h"
#include "ui/common/widgetdialogs.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Error and Plain kinds decide the icon whatever the type; otherwise the message type picks it,
// and an unknown type gets no icon.
QMessageBox::Icon iconOf(const ScaleQuestion& q)
{
    if (q.kind == ScaleQuestion::Kind::Error) return QMessageBox::Critical;
    if (q.kind == ScaleQuestion::Kind::Plain) return QMessageBox::NoIcon;
    switch (q.type) {
    case Dialogs::WarningMessage:
        return QMessageBox::Warning;
    case Dialogs::ErrorMessage:
        return QMessageBox::Critical;
    case Dialogs::InformationMessage:
        return QMessageBox::Information;
    case Dialogs::ConfirmationMessage:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

QuestionBoxes::QuestionBoxes(QWidget* window) : QObject(window), m_window(window) {}

void QuestionBoxes::show(const ScaleQuestion& q, Reply reply)
{
    // Drops the entries whose boxes were already deleted (WA_DeleteOnClose nulls their QPointer),
    // so m_open and open() only count boxes still alive.
    m_open.removeAll(QPointer<QWidget>());
    if (q.kind == ScaleQuestion::Kind::StartDate) {
        auto* input = new QInputDialog(m_window);
        input->setObjectName(QStringLiteral("questionInput"));
        input->setAttribute(Qt::WA_DeleteOnClose);
        input->setWindowTitle(q.caption);
        input->setLabelText(q.text);
        input->setTextValue(q.value);
        // Accepted maps to AnsweredOk and anything else to AnsweredCancel; the typed text goes
        // along either way.
        connect(input, &QDialog::finished, this, [input, reply](int r) {
            reply(r == QDialog::Accepted ? int(Dialogs::AnsweredOk) : int(Dialogs::AnsweredCancel),
                  input->textValue());
        });
        m_open << input;
        input->open();
        return;
    }
    auto* box = new QMessageBox(m_window);
    box->setObjectName(QStringLiteral("questionBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(iconOf(q));
    box->setWindowTitle(q.caption);
    box->setText(q.text);
    // One role for all buttons keeps them in our order; the result comes from the button clicked.
    QList<QPair<QAbstractButton*, int>> added;
    int captionIndex = 0;
    // A question without buttons gets a single OK button.
    const Dialogs::Buttons buttons = q.buttons ? q.buttons : Dialogs::Buttons(Dialogs::OkButton);
    // Buttons follow Dialogs::buttonOrder(), not the order of the flags, and take captions one per
    // present button: with Yes|No and captions {"Ja","Nein"}, whichever comes first in buttonOrder
    // gets "Ja". Missing captions fall back to "OK".
    for (Dialogs::Button b : Dialogs::buttonOrder()) {
        if (!buttons.testFlag(b)) continue;
        const QString text =
            captionIndex < q.captions.size() ? q.captions.at(captionIndex) : QStringLiteral("OK");
        ++captionIndex;
        QPushButton* pb = box->addButton(text, QMessageBox::ActionRole);
        pb->setObjectName(QStringLiteral("btn%1").arg(Dialogs::resultOf(b)));
        added.append({pb, Dialogs::resultOf(b)});
        // Escape goes to Cancel or No, or to the only button; if several match, the last one set
        // wins.
        if (b == Dialogs::CancelButton || b == Dialogs::NoButton || buttons == Dialogs::Buttons(b))
            box->setEscapeButton(pb);
    }
    // The first button in order is the default for Return.
    if (!added.isEmpty()) box->setDefaultButton(qobject_cast<QPushButton*>(added.first().first));
    // When the clicked button is none of the added ones, the answer is AnsweredCancel if Cancel
    // was offered and NoAnswer otherwise.
    connect(box, &QDialog::finished, this, [box, added, buttons, reply] {
        for (const auto& [btn, result] : added)
            if (box->clickedButton() == btn) {
                reply(result, QString());
                return;
            }
        reply(buttons.testFlag(Dialogs::CancelButton) ? int(Dialogs::AnsweredCancel) : int(Dialogs::NoAnswer),
              QString());
    });
    m_open << box;
    box->open();
}

void QuestionBoxes::closeAll()
{
    // The list is taken over before closing, so m_open is empty afterwards and the loop does not
    // run over a list that changes under it.
    const QList<QPointer<QWidget>> open = std::exchange(m_open, {});
    for (const QPointer<QWidget>& w : open)
        if (w) {
            // Closed without an answer: its reply must not run.
            w->disconnect(this);
            w->close();
        }
}

QuestionBoxes* QuestionBoxes::attach(ReadoutSession& session, Dialogs& dialogs, QWidget* window)
{
    // Only on-screen dialogs get boxes; for any other Dialogs the asker keeps answering by itself
    // and nullptr comes back.
    if (!dynamic_cast<WidgetDialogs*>(&dialogs)) return nullptr;
    // Parented to the window, so the boxes object is deleted with it.
    auto* boxes = new QuestionBoxes(window);
    session.setAnsweredOutside(true);
    connect(&session, &ReadoutSession::asked, boxes, [boxes, s = &session](const ScaleQuestion& q) {
        boxes->show(q, [s](int result, const QString& text) { s->answer(result, text); });
    });
    // A question the session no longer waits for (cancelled, the window closing) loses its box.
    connect(&session, &ReadoutSession::stateChanged, boxes, [boxes, s = &session] {
        if (!s->waitingForAnswer()) boxes->closeAll();
    });
    return boxes;
}

QuestionBoxes* QuestionBoxes::attach(ScaleMaintenance& maintenance, Dialogs& dialogs, QWidget* window)
{
    if (!dynamic_cast<WidgetDialogs*>(&dialogs)) return nullptr;
    auto* boxes = new QuestionBoxes(window);
    maintenance.setAnsweredOutside(true);
    connect(&maintenance, &ScaleMaintenance::asked, boxes, [boxes, m = &maintenance](const ScaleQuestion& q) {
        // A maintenance answer carries only the result; the text of a start-date input is dropped.
        boxes->show(q, [m](int result, const QString&) { m->answer(result); });
    });
    return boxes;
}
