#pragma once

#include <QToolBar>

class Dialogs;
class QLabel;
class QToolButton;

// The preview's tool bar: page navigation with the two page boxes, print, PDF, the layout
// file's save, load and mail, the designer, and the name of the loaded file.
class PreviewToolBar : public QToolBar
{
    Q_OBJECT
public:
    PreviewToolBar(Dialogs& dialogs, QWidget* parent);

    QToolButton* printButton = nullptr;    // SpeedButton1
    QToolButton* previousButton = nullptr; // SpeedButton2
    QToolButton* nextButton = nullptr;     // SpeedButton3
    QToolButton* saveButton = nullptr;     // SpeedButton4
    QToolButton* loadButton = nullptr;     // SpeedButton5
    QToolButton* mailButton = nullptr;     // SpeedButton6
    QToolButton* designerButton = nullptr; // SpeedButton10
    QToolButton* pdfButton = nullptr;
    QAction* pdfAction = nullptr;   // the PDF button's place in the bar
    QLabel* pageBox = nullptr;      // StaticText1: the page on screen
    QLabel* pageCountBox = nullptr; // StaticText2: the number of pages
    QLabel* fileName = nullptr;

private:
    QToolButton* tool(const char* name, const QString& text, const QString& hint, const QIcon& icon);
    void addNavigation(Dialogs& dialogs);
    void addFileButtons(Dialogs& dialogs);
};
