#pragma once

#include <QFrame>

class Dialogs;
class QAction;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The layout designer's panel beside the page: its tools, the list of objects, and the
// position, font and colour fields of the object chosen. The preview reacts to its signals.
class DesignerPanel : public QFrame
{
    Q_OBJECT
public:
    // keyFilter sees the key presses of the four position fields.
    DesignerPanel(Dialogs& dialogs, QObject* keyFilter, QWidget* parent);

    // Shows a colour on a swatch and keeps it as the swatch's "colour" property.
    static void setSwatch(QLabel* swatch, const QColor& colour);

    QListWidget* objects = nullptr;
    QAction* deleteAction = nullptr;
    QGroupBox* positionGroup = nullptr;
    QGroupBox* fontGroup = nullptr;
    QGroupBox* colourGroup = nullptr;
    QPushButton* saveButton = nullptr;
    QLineEdit* xEdit = nullptr;
    QLineEdit* yEdit = nullptr;
    QLineEdit* heightEdit = nullptr;
    QLineEdit* widthEdit = nullptr;
    QLineEdit* textEdit = nullptr;
    QLabel* fontSample = nullptr;
    QLabel* frameSwatch = nullptr;
    QLabel* fillSwatch = nullptr;

Q_SIGNALS:
    void newText();
    void newLine();
    void newRectangle();
    void portrait();
    void landscape();
    void closeRequested();
    void objectClicked(int row);
    void chooseFont();
    void chooseFontColour();
    void chooseFrameColour();
    void chooseFillColour();
    void saveRequested();

private:
    QHBoxLayout* buildTools(Dialogs& dialogs);
    void buildObjectList(Dialogs& dialogs);
    void buildPositionGroup(Dialogs& dialogs, QObject* keyFilter);
    void buildFontGroup(Dialogs& dialogs);
    void buildColourGroup(Dialogs& dialogs);
};
