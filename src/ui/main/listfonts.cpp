#include "ui/main/listfonts.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

void ListFonts::apply(QTableView* list, int bodyPoints, int headerPoints)
{
    // A font set again, even an equal one, makes the view lay out every row anew.
    QFont body = list->font();
    body.setPointSize(bodyPoints);
    if (body != list->font()) list->setFont(body);
    QFont head = list->horizontalHeader()->font();
    head.setPointSize(headerPoints);
    if (head != list->horizontalHeader()->font()) list->horizontalHeader()->setFont(head);
    // Setting the row height walks every row even when it stays: the weighing list of a large
    // selection would pay for that on every click.
    const int rowHeight = QFontMetrics(list->font()).height() + 8;
    if (list->verticalHeader()->defaultSectionSize() != rowHeight)
        list->verticalHeader()->setDefaultSectionSize(rowHeight);
}
