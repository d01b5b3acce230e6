#include "ui/report/previewtoolbar.h"

#include "core/app/dialogs.h"

#include <QLabel>
#include <QStyle>
#include <QToolButton>

PreviewToolBar::PreviewToolBar(Dialogs& dialogs, QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBar1"));
    addNavigation(dialogs);
    addSeparator();
    addFileButtons(dialogs);
    addSeparator();
    auto* label10 = new QLabel(dialogs.tr(QStringLiteral("Dateiname:")), this);
    label10->setContentsMargins(0, 0, 4, 0);
    label10->setObjectName(QStringLiteral("Label10"));
    addWidget(label10);
    fileName = new QLabel(QStringLiteral("..."), this);
    fileName->setObjectName(QStringLiteral("LabelDateiname"));
    addWidget(fileName);
    previousButton->setEnabled(false);
    nextButton->setEnabled(false);
}

QToolButton* PreviewToolBar::tool(const char* name, const QString& text, const QString& hint,
                                  const QIcon& icon)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    if (!icon.isNull()) b->setIcon(icon);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addWidget(b);
    return b;
}

void PreviewToolBar::addNavigation(Dialogs& dialogs)
{
    previousButton = tool("SpeedButton2", QStringLiteral("<"), dialogs.tr(QStringLiteral("Vorherige Seite")),
                          style()->standardIcon(QStyle::SP_ArrowLeft));
    pageBox = new QLabel(QStringLiteral("1 "), this);
    pageBox->setObjectName(QStringLiteral("StaticText1"));
    pageBox->setMinimumWidth(40);
    pageBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addWidget(pageBox);
    addWidget(new QLabel(QStringLiteral(" / "), this));
    pageCountBox = new QLabel(QStringLiteral("1 "), this);
    pageCountBox->setObjectName(QStringLiteral("StaticText2"));
    pageCountBox->setMinimumWidth(40);
    addWidget(pageCountBox);
    nextButton = tool("SpeedButton3", QStringLiteral(">"), dialogs.tr(QStringLiteral("Nächste Seite")),
                      style()->standardIcon(QStyle::SP_ArrowRight));
}

void PreviewToolBar::addFileButtons(Dialogs& dialogs)
{
    // The desktop's printer symbol when its icon theme has one, else the word: a tick would
    // read as "confirm".
    printButton =
        tool("SpeedButton1", dialogs.tr(QStringLiteral("Drucken")), dialogs.tr(QStringLiteral("Drucken")),
             QIcon::fromTheme(QStringLiteral("document-print")));
    printButton->setToolButtonStyle(printButton->icon().isNull() ? Qt::ToolButtonTextOnly
                                                                 : Qt::ToolButtonIconOnly);
    pdfButton =
        tool("SpeedButtonPdf", QStringLiteral("PDF"), dialogs.tr(QStringLiteral("Als PDF speichern")), {});
    pdfButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pdfAction = actions().constLast();
    saveButton = tool("SpeedButton4", QStringLiteral("S"), dialogs.tr(QStringLiteral("Bericht speichern")),
                      style()->standardIcon(QStyle::SP_DialogSaveButton));
    loadButton = tool("SpeedButton5", QStringLiteral("L"), dialogs.tr(QStringLiteral("Bericht laden")),
                      style()->standardIcon(QStyle::SP_DialogOpenButton));
    mailButton = tool("SpeedButton6", QStringLiteral("@"),
                      dialogs.tr(QStringLiteral("Bericht per eMail verschicken")), {});
    mailButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addSeparator();
    designerButton =
        tool("SpeedButton10", QStringLiteral("B"), dialogs.tr(QStringLiteral("Berichtvorlage erstellen")),
             style()->standardIcon(QStyle::SP_FileDialogDetailedView));
}
