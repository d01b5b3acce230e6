#pragma once

class QTableView;
class QWidget;

// A read-only list of rows as the program's windows show them: whole rows selected one at a
// time, no row numbers, rows as high as the text needs.
QTableView* makeListGrid(QWidget* parent, const char* objectName);
