#pragma once

#include <QColor>
#include <QFrame>

class Dialogs;
class QAction;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The layout designer's panel beside the page: its tools, the list of objects, and the
// position, font and colour fields of the object chosen. It shows what the preview sets and
// reports what the user did by signals.
class DesignerPanel : public QFrame
{
    Q_OBJECT
public:
    // The four position fields, in the order Return steps through them.
    enum class Field { X, Y, Height, Width };

    DesignerPanel(Dialogs& dialogs, QWidget* parent);

    // The object list: one line per object, `current` chosen (-1: none).
    void setObjects(const QStringList& lines, int current);
    void clearObjects();
    void setCurrentObject(int row);
    int currentObject() const;

    // Which field groups show: none (no object chosen), those of one object (a text object
    // has font fields, a line or rectangle colours), or those of a band selection (position
    // and font; the colours stay as they are).
    void showNoObject();
    void showObjectFields(bool text);
    void showSelectionFields();

    // The values of one object.
    void setPosition(int x, int y, int height, int width);
    // A band selection starts with the first object's place and no size; each further object
    // clears a coordinate it does not share.
    void startSelectionPosition(int x, int y);
    void keepSharedPosition(int x, int y);
    // What a position field holds, as typed.
    QString fieldText(Field f) const;

    void setObjectText(const QString& text);
    QString objectText() const;

    // The font sample: its name written in the font and colour; clear shows nothing.
    void setFontSample(const QFont& font, const QString& name, const QColor& colour);
    void clearFontSample();

    void setFrameColour(const QColor& c);
    QColor frameColour() const;
    void setFillColour(const QColor& c);
    QColor fillColour() const;

Q_SIGNALS:
    void newText();
    void newLine();
    void newRectangle();
    void portrait();
    void landscape();
    void closeRequested();
    void objectClicked(int row);
    void deleteRequested();
    // The user left a position field: its value is to be taken over.
    void fieldLeft(DesignerPanel::Field f);
    void chooseFont();
    void chooseFontColour();
    void chooseFrameColour();
    void chooseFillColour();
    void saveRequested();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QHBoxLayout* buildTools(Dialogs& dialogs);
    void buildObjectList(Dialogs& dialogs);
    void buildPositionGroup(Dialogs& dialogs);
    void buildFontGroup(Dialogs& dialogs);
    void buildColourGroup(Dialogs& dialogs);
    QLineEdit* field(Field f) const;
    // Return steps to the next field, Shift+Return back; only digits are typed, three at most.
    bool positionKey(int which, QEvent* e);

    QListWidget* m_objectList = nullptr;
    QAction* m_deleteAction = nullptr;
    QGroupBox* m_positionGroup = nullptr;
    QGroupBox* m_fontGroup = nullptr;
    QGroupBox* m_colourGroup = nullptr;
    QPushButton* m_saveButton = nullptr;
    QLineEdit* m_xField = nullptr;
    QLineEdit* m_yField = nullptr;
    QLineEdit* m_heightField = nullptr;
    QLineEdit* m_widthField = nullptr;
    QLineEdit* m_textField = nullptr;
    QLabel* m_fontSample = nullptr;
    QLabel* m_frameSwatch = nullptr;
    QLabel* m_fillSwatch = nullptr;
};
