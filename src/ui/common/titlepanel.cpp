/*
 * Builds a styled frame that holds one centred label in the frame's font, made bold. The label
 * sits in a horizontal layout owned by the frame, and the frame belongs to the given parent.
 */
#include "ui/common/titlepanel.h"

#include <QHBoxLayout>
#include <QLabel>

QFrame* titlePanel(const QString& text, QWidget* parent)
{
    auto* top = new QFrame(parent);
    top->setFrameShape(QFrame::StyledPanel);
    auto* title = new QLabel(text, top);
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    (new QHBoxLayout(top))->addWidget(title);
    return top;
}
