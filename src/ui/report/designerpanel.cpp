#include "ui/report/designerpanel.h"

#include "core/app/dialogs.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

DesignerPanel::DesignerPanel(Dialogs& dialogs, QObject* keyFilter, QWidget* parent) : QFrame(parent)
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
    v->addLayout(buildTools(dialogs));
    buildObjectList(dialogs);
    v->addWidget(objects, 1);
    buildPositionGroup(dialogs, keyFilter);
    v->addWidget(positionGroup);
    buildFontGroup(dialogs);
    v->addWidget(fontGroup);
    buildColourGroup(dialogs);
    v->addWidget(colourGroup);
    saveButton = new QPushButton(dialogs.tr(QStringLiteral("Speichern")), this);
    saveButton->setObjectName(QStringLiteral("SpeichernButton"));
    connect(saveButton, &QPushButton::clicked, this, &DesignerPanel::saveRequested);
    v->addWidget(saveButton);
}

void DesignerPanel::setSwatch(QLabel* swatch, const QColor& colour)
{
    swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid black;").arg(colour.name()));
    swatch->setProperty("colour", colour);
}

QHBoxLayout* DesignerPanel::buildTools(Dialogs& dialogs)
{
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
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
    tools->addStretch(1);
    connect(
        tool("SpeedButton11", QStringLiteral("X"), dialogs.tr(QStringLiteral("Berichtvorlage schließen"))),
        &QToolButton::clicked, this, &DesignerPanel::closeRequested);
    return tools;
}

void DesignerPanel::buildObjectList(Dialogs& dialogs)
{
    objects = new QListWidget(this);
    objects->setObjectName(QStringLiteral("ListBox1"));
    objects->setContextMenuPolicy(Qt::ActionsContextMenu);
    deleteAction = new QAction(dialogs.tr(QStringLiteral("Objekt löschen")), objects);
    deleteAction->setObjectName(QStringLiteral("ObjektLoeschen"));
    deleteAction->setEnabled(false);
    objects->addAction(deleteAction);
    connect(objects, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Q_EMIT objectClicked(objects->row(item)); });
}

void DesignerPanel::buildPositionGroup(Dialogs& dialogs, QObject* keyFilter)
{
    positionGroup = new QGroupBox(dialogs.tr(QStringLiteral("Position")), this);
    positionGroup->setObjectName(QStringLiteral("GroupPos"));
    auto* pf = new QFormLayout(positionGroup);
    auto edit = [&](const char* name) {
        auto* e = new QLineEdit(positionGroup);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(3);
        e->installEventFilter(keyFilter);
        return e;
    };
    xEdit = edit("Edit1");
    yEdit = edit("Edit2");
    heightEdit = edit("Edit3");
    widthEdit = edit("Edit4");
    pf->addRow(QStringLiteral("X"), xEdit);
    pf->addRow(QStringLiteral("Y"), yEdit);
    pf->addRow(dialogs.tr(QStringLiteral("Höhe")), heightEdit);
    pf->addRow(dialogs.tr(QStringLiteral("Breite")), widthEdit);
}

void DesignerPanel::buildFontGroup(Dialogs& dialogs)
{
    fontGroup = new QGroupBox(dialogs.tr(QStringLiteral("Schrift")), this);
    fontGroup->setObjectName(QStringLiteral("GroupFont"));
    auto* ff = new QFormLayout(fontGroup);
    auto* fontRow = new QHBoxLayout;
    fontSample = new QLabel(fontGroup);
    fontSample->setObjectName(QStringLiteral("FontSample"));
    auto* fontBtn = new QToolButton(fontGroup);
    fontBtn->setObjectName(QStringLiteral("FontButton"));
    fontBtn->setText(QStringLiteral("..."));
    connect(fontBtn, &QToolButton::clicked, this, &DesignerPanel::chooseFont);
    fontRow->addWidget(fontSample, 1);
    fontRow->addWidget(fontBtn);
    ff->addRow(dialogs.tr(QStringLiteral("Schriftart")), fontRow);
    auto* fontColourBtn = new QToolButton(fontGroup);
    fontColourBtn->setObjectName(QStringLiteral("FontColourButton"));
    fontColourBtn->setText(QStringLiteral("..."));
    connect(fontColourBtn, &QToolButton::clicked, this, &DesignerPanel::chooseFontColour);
    ff->addRow(dialogs.tr(QStringLiteral("Schriftfarbe")), fontColourBtn);
    textEdit = new QLineEdit(fontGroup);
    textEdit->setObjectName(QStringLiteral("TextEdit"));
    textEdit->setMaxLength(250);
    ff->addRow(dialogs.tr(QStringLiteral("Text")), textEdit);
}

void DesignerPanel::buildColourGroup(Dialogs& dialogs)
{
    colourGroup = new QGroupBox(dialogs.tr(QStringLiteral("Farben")), this);
    colourGroup->setObjectName(QStringLiteral("GroupColour"));
    auto* cf = new QFormLayout(colourGroup);
    auto swatchRow = [&](const char* name, QLabel*& swatch, void (DesignerPanel::*signal)()) {
        auto* row = new QHBoxLayout;
        swatch = new QLabel(colourGroup);
        swatch->setObjectName(QString::fromLatin1(name));
        swatch->setFixedSize(40, 16);
        auto* b = new QToolButton(colourGroup);
        b->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        b->setText(QStringLiteral("..."));
        connect(b, &QToolButton::clicked, this, signal);
        row->addWidget(swatch);
        row->addWidget(b);
        row->addStretch(1);
        return row;
    };
    cf->addRow(dialogs.tr(QStringLiteral("Rahmenfarbe")),
               swatchRow("RahmenSwatch", frameSwatch, &DesignerPanel::chooseFrameColour));
    cf->addRow(dialogs.tr(QStringLiteral("Füllfarbe")),
               swatchRow("FuellSwatch", fillSwatch, &DesignerPanel::chooseFillColour));
    setSwatch(frameSwatch, Qt::black);
    setSwatch(fillSwatch, Qt::white);
}
