/*
 * Creates a read-only table view set up for row lists: whole rows selected one at a time, editing
 * off, no vertical header, and rows the font's height plus six pixels.
 */
#include "ui/common/listgrid.h"

#include <QHeaderView>
#include <QTableView>

QTableView* makeListGrid(QWidget* parent, const char* objectName)
{
    auto* v = new QTableView(parent);
    v->setObjectName(QLatin1String(objectName));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
    return v;
}
