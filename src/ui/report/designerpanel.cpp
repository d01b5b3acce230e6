/*
 * Builds the side panel of the report designer: tool buttons, the list of page objects, groups for
 * position, font and colours, and a save button. The panel keeps no object model of its own. The
 * designer fills it through setters such as setObjects, setPosition and setFontSample, and reads
 * values back through fieldText, objectText and the colour getters. It hears about user actions
 * through the panel's signals. The panel filters the four position fields itself: it admits at
 * most three ASCII digits, moves focus on Return, and reports when a field loses focus.
 */
#include "ui/report/designerpanel.h"

#include "core/app/dialogs.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shows a colour on a swatch and keeps it as the swatch's "colour" property.
void setSwatch(QLabel* swatch, const QColor& colour)
{
    // The colour is kept as a dynamic property because the style sheet text is not read back;
    // frameColour and fillColour take it from the property.
    swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid black;").arg(colour.name()));
    swatch->setProperty("colour", colour);
}

// A field holds three typed digits, but a value shown in it is shown whole: a line drawn
// leftwards is -100 wide, and a cut "-10" would be written back when the field is left.
void showValue(QLineEdit* e, int v)
{
    // Example: 5 keeps the limit at 3, while -100 raises it to 4 so the whole text fits.
    const QString t = QString::number(v);
    e->setMaxLength(qMax(3, int(t.size())));
    e->setText(t);
}

} // namespace

DesignerPanel::DesignerPanel(Dialogs& dialogs, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel5"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(270);
    auto* v = new QVBoxLayout(this);
    auto* heading = new QLabel(dialogs.tr(QStringLiteral(" Berichtvorlage")), this);
    heading->setObjectName(QStringLiteral("Berichtvorlage"));
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);
    v->addWidget(heading);
    // The builders run in display order; each one sets the member it creates, which the next line
    // adds to the layout.
    v->addLayout(buildTools(dialogs));
    buildObjectList(dialogs);
    v->addWidget(m_objectList, 1);
    buildPositionGroup(dialogs);
    v->addWidget(m_positionGroup);
    buildFontGroup(dialogs);
    v->addWidget(m_fontGroup);
    buildColourGroup(dialogs);
    v->addWidget(m_colourGroup);
    m_saveButton = new QPushButton(dialogs.tr(QStringLiteral("Speichern")), this);
    m_saveButton->setObjectName(QStringLiteral("SpeichernButton"));
    // Save only forwards the click; writing the values is left to whoever handles saveRequested.
    connect(m_saveButton, &QPushButton::clicked, this, &DesignerPanel::saveRequested);
    v->addWidget(m_saveButton);
}

QHBoxLayout* DesignerPanel::buildTools(Dialogs& dialogs)
{
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    // Creates a tool button named for lookups by object name and adds it to the row in call order,
    // so the order of the calls is the order on screen.
    auto tool = [&](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        tools->addWidget(b);
        return b;
    };
    connect(tool("SpeedButton13", QStringLiteral("A"), dialogs.tr(QStringLiteral("Neuer Text"))),
            &QToolButton::clicked, this, &DesignerPanel::newText);
    connect(tool("SpeedButton14", QStringLiteral("—"), dialogs.tr(QStringLiteral("Neue Linie"))),
            &QToolButton::clicked, this, &DesignerPanel::newLine);
    connect(tool("SpeedButton15", QStringLiteral("□"), dialogs.tr(QStringLiteral("Neues Rechteck"))),
            &QToolButton::clicked, this, &DesignerPanel::newRectangle);
    // Pictures are shown from loaded pages but cannot be placed here.
    tool("SpeedButton16", QStringLiteral("▣"), dialogs.tr(QStringLiteral("Neues Bild")))->setEnabled(false);
    tools->addSpacing(8);
    connect(tool("SpeedButton17", QStringLiteral("H"), dialogs.tr(QStringLiteral("Hochformat"))),
            &QToolButton::clicked, this, &DesignerPanel::portrait);
    connect(tool("SpeedButton18", QStringLiteral("Q"), dialogs.tr(QStringLiteral("Querformat"))),
            &QToolButton::clicked, this, &DesignerPanel::landscape);
    // The stretch pushes the close button to the right end.
    tools->addStretch(1);
    connect(
        tool("SpeedButton11", QStringLiteral("X"), dialogs.tr(QStringLiteral("Berichtvorlage schließen"))),
        &QToolButton::clicked, this, &DesignerPanel::closeRequested);
    return tools;
}

void DesignerPanel::buildObjectList(Dialogs& dialogs)
{
    m_objectList = new QListWidget(this);
    m_objectList->setObjectName(QStringLiteral("ListBox1"));
    // With ActionsContextMenu the widget's actions form its right-click menu, which here holds
    // only the delete action.
    m_objectList->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_deleteAction = new QAction(dialogs.tr(QStringLiteral("Objekt löschen")), m_objectList);
    m_deleteAction->setObjectName(QStringLiteral("ObjektLoeschen"));
    // Stays disabled until setObjects fills the list with at least one entry.
    m_deleteAction->setEnabled(false);
    m_objectList->addAction(m_deleteAction);
    connect(m_deleteAction, &QAction::triggered, this, &DesignerPanel::deleteRequested);
    // Reports the clicked row index, not the item, so the rows must stay in the designer's object
    // order.
    connect(m_objectList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Q_EMIT objectClicked(m_objectList->row(item)); });
}

void DesignerPanel::buildPositionGroup(Dialogs& dialogs)
{
    m_positionGroup = new QGroupBox(dialogs.tr(QStringLiteral("Position")), this);
    m_positionGroup->setObjectName(QStringLiteral("GroupPos"));
    auto* pf = new QFormLayout(m_positionGroup);
    auto edit = [&](const char* name) {
        auto* e = new QLineEdit(m_positionGroup);
        e->setObjectName(QString::fromLatin1(name));
        // Three typed characters; showValue widens the limit when a longer value is shown.
        e->setMaxLength(3);
        // The panel receives these fields' events in eventFilter and handles them in positionKey.
        e->installEventFilter(this);
        return e;
    };
    // The order X, Y, Height, Width must match the array in eventFilter, whose index positionKey
    // casts to Field.
    m_xField = edit("Edit1");
    m_yField = edit("Edit2");
    m_heightField = edit("Edit3");
    m_widthField = edit("Edit4");
    pf->addRow(QStringLiteral("X"), m_xField);
    pf->addRow(QStringLiteral("Y"), m_yField);
    pf->addRow(dialogs.tr(QStringLiteral("Höhe")), m_heightField);
    pf->addRow(dialogs.tr(QStringLiteral("Breite")), m_widthField);
}

void DesignerPanel::buildFontGroup(Dialogs& dialogs)
{
    m_fontGroup = new QGroupBox(dialogs.tr(QStringLiteral("Schrift")), this);
    m_fontGroup->setObjectName(QStringLiteral("GroupFont"));
    auto* ff = new QFormLayout(m_fontGroup);
    auto* fontRow = new QHBoxLayout;
    m_fontSample = new QLabel(m_fontGroup);
    m_fontSample->setObjectName(QStringLiteral("FontSample"));
    auto* fontBtn = new QToolButton(m_fontGroup);
    fontBtn->setObjectName(QStringLiteral("FontButton"));
    fontBtn->setText(QStringLiteral("..."));
    connect(fontBtn, &QToolButton::clicked, this, &DesignerPanel::chooseFont);
    fontRow->addWidget(m_fontSample, 1);
    fontRow->addWidget(fontBtn);
    ff->addRow(dialogs.tr(QStringLiteral("Schriftart")), fontRow);
    auto* fontColourBtn = new QToolButton(m_fontGroup);
    fontColourBtn->setObjectName(QStringLiteral("FontColourButton"));
    fontColourBtn->setText(QStringLiteral("..."));
    connect(fontColourBtn, &QToolButton::clicked, this, &DesignerPanel::chooseFontColour);
    ff->addRow(dialogs.tr(QStringLiteral("Schriftfarbe")), fontColourBtn);
    m_textField = new QLineEdit(m_fontGroup);
    m_textField->setObjectName(QStringLiteral("TextEdit"));
    // Object text is limited to 250 characters.
    m_textField->setMaxLength(250);
    ff->addRow(dialogs.tr(QStringLiteral("Text")), m_textField);
}

void DesignerPanel::buildColourGroup(Dialogs& dialogs)
{
    m_colourGroup = new QGroupBox(dialogs.tr(QStringLiteral("Farben")), this);
    m_colourGroup->setObjectName(QStringLiteral("GroupColour"));
    auto* cf = new QFormLayout(m_colourGroup);
    auto swatchRow = [&](const char* name, QLabel*& swatch, void (DesignerPanel::*signal)()) {
        auto* row = new QHBoxLayout;
        swatch = new QLabel(m_colourGroup);
        swatch->setObjectName(QString::fromLatin1(name));
        swatch->setFixedSize(40, 16);
        auto* b = new QToolButton(m_colourGroup);
        b->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        b->setText(QStringLiteral("..."));
        connect(b, &QToolButton::clicked, this, signal);
        row->addWidget(swatch);
        row->addWidget(b);
        row->addStretch(1);
        return row;
    };
    cf->addRow(dialogs.tr(QStringLiteral("Rahmenfarbe")),
               swatchRow("RahmenSwatch", m_frameSwatch, &DesignerPanel::chooseFrameColour));
    cf->addRow(dialogs.tr(QStringLiteral("Füllfarbe")),
               swatchRow("FuellSwatch", m_fillSwatch, &DesignerPanel::chooseFillColour));
    // Default swatches, so the colour getters return black and white before any object sets them.
    setSwatch(m_frameSwatch, Qt::black);
    setSwatch(m_fillSwatch, Qt::white);
}

void DesignerPanel::setObjects(const QStringList& lines, int current)
{
    m_objectList->clear();
    m_objectList->addItems(lines);
    // A current of -1 leaves no row current.
    m_objectList->setCurrentRow(current);
    // The delete action follows the list: it is enabled exactly when the list has rows.
    m_deleteAction->setEnabled(m_objectList->count() > 0);
}

void DesignerPanel::clearObjects()
{
    m_objectList->clear();
    m_deleteAction->setEnabled(false);
}

void DesignerPanel::setCurrentObject(int row)
{
    m_objectList->setCurrentRow(row);
}

int DesignerPanel::currentObject() const
{
    return m_objectList->currentRow();
}

void DesignerPanel::showNoObject()
{
    m_positionGroup->hide();
    m_saveButton->hide();
    m_fontGroup->hide();
    m_colourGroup->hide();
}

// A text object shows the font group and hides the colours; a line or rectangle gets the opposite.
void DesignerPanel::showObjectFields(bool text)
{
    m_positionGroup->show();
    m_saveButton->show();
    m_fontGroup->setVisible(text);
    m_colourGroup->setVisible(!text);
}

void DesignerPanel::showSelectionFields()
{
    // The colour group stays as the previous call left it.
    m_positionGroup->show();
    m_fontGroup->show();
    m_saveButton->show();
}

QLineEdit* DesignerPanel::field(Field f) const
{
    switch (f) {
    case Field::X:
        return m_xField;
    case Field::Y:
        return m_yField;
    case Field::Height:
        return m_heightField;
    case Field::Width:
        return m_widthField;
    }
    // Reached only for a value outside the enum.
    return m_xField;
}

void DesignerPanel::setPosition(int x, int y, int height, int width)
{
    showValue(m_xField, x);
    showValue(m_yField, y);
    showValue(m_heightField, height);
    showValue(m_widthField, width);
}

// Used for a multiple selection. The first object's x and y are shown and the size fields emptied,
// and keepSharedPosition then runs for each further object.
void DesignerPanel::startSelectionPosition(int x, int y)
{
    showValue(m_xField, x);
    showValue(m_yField, y);
    m_heightField->clear();
    m_widthField->clear();
}

void DesignerPanel::keepSharedPosition(int x, int y)
{
    // A field keeps its value only while every object has the same one. Example: objects at x 10,
    // 10 and 20 leave X showing 10 after the second and empty after the third; once empty it never
    // matches again.
    if (m_xField->text() != QString::number(x)) m_xField->clear();
    if (m_yField->text() != QString::number(y)) m_yField->clear();
}

QString DesignerPanel::fieldText(Field f) const
{
    return field(f)->text();
}

void DesignerPanel::setObjectText(const QString& text)
{
    m_textField->setText(text);
}

QString DesignerPanel::objectText() const
{
    return m_textField->text();
}

void DesignerPanel::setFontSample(const QFont& font, const QString& name, const QColor& colour)
{
    m_fontSample->setFont(font);
    m_fontSample->setText(name);
    QPalette pal = m_fontSample->palette();
    pal.setColor(QPalette::WindowText, colour);
    // The sample's text colour is set through the palette's WindowText role.
    m_fontSample->setPalette(pal);
}

void DesignerPanel::clearFontSample()
{
    m_fontSample->clear();
}

void DesignerPanel::setFrameColour(const QColor& c)
{
    setSwatch(m_frameSwatch, c);
}

QColor DesignerPanel::frameColour() const
{
    // Returns the colour stored by setSwatch, not one parsed from the style sheet.
    return m_frameSwatch->property("colour").value<QColor>();
}

void DesignerPanel::setFillColour(const QColor& c)
{
    setSwatch(m_fillSwatch, c);
}

QColor DesignerPanel::fillColour() const
{
    return m_fillSwatch->property("colour").value<QColor>();
}

bool DesignerPanel::eventFilter(QObject* o, QEvent* e)
{
    const QLineEdit* edits[4] = {m_xField, m_yField, m_heightField, m_widthField};
    for (int i = 0; i < 4; ++i)
        if (o == edits[i]) return positionKey(i, e);
    return QFrame::eventFilter(o, e);
}

bool DesignerPanel::positionKey(int which, QEvent* e)
{
    // Losing focus reports the field so the designer can take its value. The event still goes on,
    // so the field does lose focus.
    if (e->type() == QEvent::FocusOut) {
        Q_EMIT fieldLeft(Field(which));
        return false;
    }
    // All other non-key events pass unchanged.
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        const bool back = k->modifiers() & Qt::ShiftModifier;
        // Forward adds 1, and Shift adds 3, which is one step back modulo 4. Example: Shift+Return
        // in X (0) goes to Width (3), and Return in Width goes to X.
        field(Field((which + (back ? 3 : 1)) % 4))
            ->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        // The key is consumed, so the line edit never handles Return itself.
        return true;
    }
    // Editing and moving within the field keep working; only characters are filtered.
    switch (k->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    const QString t = k->text();
    // Only a single ASCII digit gets through this test; a minus sign, letters and non-ASCII digits
    // fall to the final return.
    if (t.size() == 1 && t.at(0).isDigit() && t.at(0).unicode() < 128) {
        // At most three characters typed, even where a longer value is shown.
        const QLineEdit* edit = field(Field(which));
        // Selected characters are replaced by the typed key, so they do not count. Example: -100
        // shown with nothing selected blocks another digit; with all four characters selected, the
        // digit replaces them.
        return edit->text().size() - edit->selectedText().size() >= 3;
    }
    // This includes keys without text, such as Up, Down and Escape.
    return true; // any other key is swallowed
}
