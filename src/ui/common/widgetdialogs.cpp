/*
 * Implements Dialogs with modal Qt widgets. Message boxes are built button by button in
 * buttonOrder's sequence. Each button takes the caller's caption at its position, and a click is
 * mapped back to the result value. The input dialog is laid out in units of the font, so it scales
 * with the font. Reference windows are stored as QPointer, so a deleted window reads back as null,
 * and a hidden or missing reference falls back to the active window.
 */
#include "ui/common/widgetdialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

// Any kind not listed gets no icon.
QMessageBox::Icon iconOf(Dialogs::MessageKind t)
{
    switch (t) {
    case Dialogs::WarningMessage: return QMessageBox::Warning;
    case Dialogs::ErrorMessage: return QMessageBox::Critical;
    case Dialogs::InformationMessage: return QMessageBox::Information;
    case Dialogs::ConfirmationMessage: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

// The button's own text when the caller gives none.
QString defaultText(Dialogs::Button b)
{
    switch (b) {
    case Dialogs::YesButton: return QStringLiteral("&Yes");
    case Dialogs::NoButton: return QStringLiteral("&No");
    case Dialogs::OkButton: return QStringLiteral("OK");
    case Dialogs::CancelButton: return QStringLiteral("Cancel");
    case Dialogs::AbortButton: return QStringLiteral("&Abort");
    case Dialogs::RetryButton: return QStringLiteral("&Retry");
    case Dialogs::IgnoreButton: return QStringLiteral("&Ignore");
    case Dialogs::AllButton: return QStringLiteral("&All");
    case Dialogs::NoToAllButton: return QStringLiteral("N&o to All");
    case Dialogs::YesToAllButton: return QStringLiteral("Yes to &All");
    case Dialogs::HelpButton: return QStringLiteral("&Help");
    case Dialogs::CloseButton: return QStringLiteral("&Close");
    }
    return {};
}

QWidget* activeParent(QWidget* ref)
{
    // With no visible reference, the active window is used; it can be null, and the dialog then
    // has no parent.
    if (ref && ref->isVisible())
        return ref;
    return QApplication::activeWindow();
}

} // namespace

void WidgetDialogs::setReference(Reference ref, QObject* window)
{
    // A window that is not a widget is stored as null. The index must fall within the four entries
    // of m_refs.
    m_refs[int(ref)] = qobject_cast<QWidget*>(window);
}

QWidget* WidgetDialogs::reference(Reference ref) const
{
    return m_refs[int(ref)];
}

int WidgetDialogs::messageBox(const QString& msg, MessageKind type, Buttons buttons, const QStringList& captions)
{
    return messageBox(msg, type, buttons, captions, false);
}

int WidgetDialogs::askDestructive(const QString& msg, MessageKind type, Buttons buttons,
                                  const QStringList& captions)
{
    return messageBox(msg, type, buttons, captions, true);
}

int WidgetDialogs::messageBox(const QString& msg, MessageKind type, Buttons buttons, const QStringList& captions,
                              bool safeDefault)
{
    // Message boxes ignore the reference windows and use the active window as parent.
    QMessageBox box(activeParent(nullptr));
    QFont f = box.font();
    f.setPointSize(10);
    box.setFont(f);
    box.setIcon(iconOf(type));
    box.setWindowTitle(typeCaption(type));
    box.setText(msg);

    // All buttons share one role so that the box keeps them in our order rather than the
    // platform's; the result comes from the button that was clicked.
    QList<QPair<QAbstractButton*, Button>> added;
    int captionIndex = 0;
    for (Button b : buttonOrder()) {
        if (!buttons.testFlag(b))
            continue;
        // Captions are matched by position among the buttons present, not by button type. Example:
        // Yes|Cancel|Abort with three captions gives Yes the first, Cancel the second and Abort
        // the third. Buttons past the list's end get defaultText.
        const QString text = captionIndex < captions.size() ? captions.at(captionIndex) : defaultText(b);
        ++captionIndex;
        QPushButton* pb = box.addButton(text, QMessageBox::ActionRole);
        // Each button is named "btn" followed by its result value.
        pb->setObjectName(QStringLiteral("btn%1").arg(resultOf(b)));
        added.append({pb, b});
    }
    if (!added.isEmpty()) {
        // By default the first button present is preferred. With safeDefault, No is preferred if
        // it is offered, otherwise Cancel, and only if that button was actually added.
        QAbstractButton* preferred = added.first().first;
        // The answer that keeps the data, where the question would destroy some.
        const Button safe = buttons.testFlag(NoButton) ? NoButton : CancelButton;
        if (safeDefault)
            for (const auto& [btn, b] : added)
                if (b == safe) preferred = btn;
        box.setDefaultButton(qobject_cast<QPushButton*>(preferred));
    }
    // Escape goes to Cancel or No. When both are present, the later one in the loop wins. A box
    // with a single button lets Escape press that button.
    for (const auto& [btn, b] : added)
        if (b == CancelButton || b == NoButton || (added.size() == 1))
            box.setEscapeButton(btn);

    box.exec();
    for (const auto& [btn, b] : added)
        if (box.clickedButton() == btn)
            return resultOf(b);
    // When no button was clicked, the answer is AnsweredCancel if Cancel was offered, otherwise
    // NoAnswer.
    return buttons.testFlag(CancelButton) ? int(AnsweredCancel) : int(NoAnswer);
}

bool WidgetDialogs::askText(const QString& caption, const QString& prompt, QString& value, Reference ref)
{
    return inputDialog(caption, prompt, value, false, ref);
}

bool WidgetDialogs::askPassword(const QString& caption, const QString& prompt, QString& value, Reference ref)
{
    return inputDialog(caption, prompt, value, true, ref);
}

bool WidgetDialogs::inputDialog(const QString& caption, const QString& prompt, QString& value, bool password,
                                Reference ref)
{
    QWidget* refWin = m_refs[int(ref)];
    QDialog dlg(activeParent(refWin));
    dlg.setObjectName(QStringLiteral("InputQueryDialog"));
    dlg.setWindowTitle(caption);

    // Sizes in dialog units of the window's font, so the dialog scales with the font.
    const QFontMetrics fm(dlg.font());
    // w is the average width of the 52 letters; x values are counted in quarters of w and y values
    // in eighths of h. Example: w = 7 and h = 16 give a dialog 560 × 126 pixels.
    const int w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    const int h = fm.height();
    dlg.setFixedSize(320 * w / 4, 63 * h / 8);

    auto* label = new QLabel(prompt, &dlg);
    label->setObjectName(QStringLiteral("prompt"));
    label->move(8 * w / 4, 8 * h / 8);
    label->adjustSize();

    auto* edit = new QLineEdit(&dlg);
    edit->setObjectName(QStringLiteral("edit"));
    edit->setGeometry(label->x(), 19 * h / 8, 300 * w / 4, edit->sizeHint().height());
    // Input longer than 300 characters is cut off while typing.
    edit->setMaxLength(300);
    edit->setText(value);
    // The preset value is selected, so typing replaces it.
    edit->selectAll();
    if (password)
        edit->setEchoMode(QLineEdit::Password);

    auto* ok = new QPushButton(tr(QStringLiteral("OK")), &dlg);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(105 * w / 4, 41 * h / 8, 50 * w / 4, qMax(14 * h / 8, ok->sizeHint().height()));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);

    auto* cancel = new QPushButton(tr(QStringLiteral("Abbrechen")), &dlg);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setGeometry(160 * w / 4, 41 * h / 8, 50 * w / 4, qMax(14 * h / 8, cancel->sizeHint().height()));
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);

    // Centred over the reference window, kept on the screen.
    if (refWin) {
        const QRect r = refWin->frameGeometry();
        // Example: a frame at left 100 and 800 wide with a dialog 560 wide gives left = 100 + 120
        // = 220.
        int left = r.left() + (r.width() - dlg.width()) / 2;
        int top = r.top() + (r.height() - dlg.height()) / 2;
        if (const QScreen* s = refWin->screen()) {
            const QRect sg = s->geometry();
            // Negative positions are clamped to 0, and a dialog that would run past the screen's
            // right or bottom edge is pulled back.
            if (left < 0) left = 0;
            if (top < 0) top = 0;
            if (left + dlg.width() > sg.right()) left = sg.width() - dlg.width();
            if (top + dlg.height() > sg.bottom()) top = sg.height() - dlg.height();
        }
        dlg.move(left, top);
    }
    edit->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // value is written only on OK; on cancel the caller's string is left as it was.
    value = edit->text();
    return true;
}

QString WidgetDialogs::openFileName(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(activeParent(nullptr), caption, dir, filter);
}

QString WidgetDialogs::saveFileName(const QString& caption, const QString& proposedPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(activeParent(nullptr), caption, proposedPath, filter);
}

void WidgetDialogs::showError(const QString& text)
{
    // The error box has a single translated OK button.
    QMessageBox box(QMessageBox::Critical, tr(QStringLiteral("Fehler")), text, QMessageBox::NoButton,
                    activeParent(nullptr));
    box.addButton(tr(QStringLiteral("OK")), QMessageBox::AcceptRole);
    box.exec();
}

void WidgetDialogs::showMessage(const QString& text)
{
    // The product name the window's caption starts with ("FLOKA - <date> <company> ...").
    QWidget* parent = activeParent(nullptr);
    QString title = parent ? parent->window()->windowTitle().section(QStringLiteral(" - "), 0, 0) : QString();
    // With no parent, or an empty caption before the first " - ", the fixed title is used.
    if (title.isEmpty()) title = QStringLiteral("Floka");
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent);
    box.addButton(tr(QStringLiteral("OK")), QMessageBox::AcceptRole);
    box.exec();
}
