/*
 * Shows the scale's serial number in a field with a read button and a write button, all laid out
 * on one grid. Reading clears the field and asks the maintenance object, whose serialRead signal
 * later fills the field; writing sends the field's text. Windows can add more buttons, placed two
 * per row below the panel's own.
 */
#include "ui/scale/serialnumberpanel.h"

#include "core/scale/scalemaintenance.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The length goes to the scale as one byte, and the whole command must fit a telegram.
constexpr int MaxSerialLength = 250;
} // namespace

SerialNumberPanel::SerialNumberPanel(ScaleMaintenance& maintenance, const QString& serial, QWidget* parent)
    : QFrame(parent), m_maintenance(maintenance)
{
    setObjectName(QStringLiteral("pnlSeriennummer"));
    m_serialLabel = new QLabel(this);
    m_serialLabel->setObjectName(QStringLiteral("lblSeriennummer"));
    m_serialEdit = new QLineEdit(serial, this);
    m_serialEdit->setObjectName(QStringLiteral("edSeriennummer"));
    // Typed or pasted text longer than MaxSerialLength is cut at that length.
    m_serialEdit->setMaxLength(MaxSerialLength);
    m_serialLabel->setBuddy(m_serialEdit);
    m_readSerialButton = new QPushButton(this);
    m_readSerialButton->setObjectName(QStringLiteral("btnSeriennummerLesen"));
    m_writeSerialButton = new QPushButton(this);
    m_writeSerialButton->setObjectName(QStringLiteral("btnSeriennummerSchreiben"));

    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->addWidget(m_serialLabel, 0, 0);
    m_grid->addWidget(m_serialEdit, 0, 1, 1, 2);
    m_grid->addWidget(m_readSerialButton, 1, 1);
    m_grid->addWidget(m_writeSerialButton, 1, 2);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(2, 1);

    connect(m_readSerialButton, &QPushButton::clicked, this, &SerialNumberPanel::readSerialNumber);
    connect(m_writeSerialButton, &QPushButton::clicked, this, &SerialNumberPanel::writeSerialNumber);
    // Follows every serialRead of the shared maintenance object, including answers to requests
    // made outside this panel.
    connect(&maintenance, &ScaleMaintenance::serialRead, m_serialEdit, &QLineEdit::setText);
}

void SerialNumberPanel::retranslate(const std::function<QString(const QString&)>& tr,
                                    const QString& writeCaption)
{
    m_serialLabel->setText(tr(QStringLiteral("Seriennummer")));
    m_readSerialButton->setText(tr(QStringLiteral("Seriennummer Lesen")));
    m_writeSerialButton->setText(writeCaption);
}

QString SerialNumberPanel::serialNumber() const
{
    return m_serialEdit->text();
}

void SerialNumberPanel::addButton(QAbstractButton* button)
{
    // The panel becomes the button's owner, so it is deleted with the panel.
    button->setParent(this);
    // Buttons fill row 2 first, then continue two per row. For example, the first extra button
    // goes to row 2, column 1, the second to row 2, column 2, and the third to row 3, column 1.
    m_grid->addWidget(button, 2 + m_extraButtons / 2, 1 + m_extraButtons % 2);
    ++m_extraButtons;
}

void SerialNumberPanel::readSerialNumber()
{
    // Cleared when the request starts, so that an old number is not taken for the answer.
    m_serialEdit->clear();
    // If no answer comes, the field stays empty.
    m_maintenance.readSerial();
}

void SerialNumberPanel::writeSerialNumber()
{
    // The scale's acceptance or refusal comes as a box of the maintenance.
    m_maintenance.writeSerial(m_serialEdit->text());
}
