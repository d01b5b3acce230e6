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
    m_lblSeriennummer = new QLabel(this);
    m_lblSeriennummer->setObjectName(QStringLiteral("lblSeriennummer"));
    m_edSeriennummer = new QLineEdit(serial, this);
    m_edSeriennummer->setObjectName(QStringLiteral("edSeriennummer"));
    m_edSeriennummer->setMaxLength(MaxSerialLength);
    m_lblSeriennummer->setBuddy(m_edSeriennummer);
    m_btnSeriennummerLesen = new QPushButton(this);
    m_btnSeriennummerLesen->setObjectName(QStringLiteral("btnSeriennummerLesen"));
    m_btnSeriennummerSchreiben = new QPushButton(this);
    m_btnSeriennummerSchreiben->setObjectName(QStringLiteral("btnSeriennummerSchreiben"));

    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->addWidget(m_lblSeriennummer, 0, 0);
    m_grid->addWidget(m_edSeriennummer, 0, 1, 1, 2);
    m_grid->addWidget(m_btnSeriennummerLesen, 1, 1);
    m_grid->addWidget(m_btnSeriennummerSchreiben, 1, 2);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(2, 1);

    connect(m_btnSeriennummerLesen, &QPushButton::clicked, this,
            &SerialNumberPanel::btnSeriennummerLesenClick);
    connect(m_btnSeriennummerSchreiben, &QPushButton::clicked, this,
            &SerialNumberPanel::btnSeriennummerSchreibenClick);
    connect(&maintenance, &ScaleMaintenance::serialRead, m_edSeriennummer, &QLineEdit::setText);
}

void SerialNumberPanel::retranslate(const std::function<QString(const QString&)>& tr,
                                    const QString& writeCaption)
{
    m_lblSeriennummer->setText(tr(QStringLiteral("Seriennummer")));
    m_btnSeriennummerLesen->setText(tr(QStringLiteral("Seriennummer Lesen")));
    m_btnSeriennummerSchreiben->setText(writeCaption);
}

QString SerialNumberPanel::serialNumber() const
{
    return m_edSeriennummer->text();
}

void SerialNumberPanel::addButton(QAbstractButton* button)
{
    button->setParent(this);
    m_grid->addWidget(button, 2 + m_extraButtons / 2, 1 + m_extraButtons % 2);
    ++m_extraButtons;
}

void SerialNumberPanel::btnSeriennummerLesenClick()
{
    // Cleared when the request starts, so that an old number is not taken for the answer.
    m_edSeriennummer->clear();
    m_maintenance.readSerial();
}

void SerialNumberPanel::btnSeriennummerSchreibenClick()
{
    // The scale's acceptance or refusal comes as a box of the maintenance.
    m_maintenance.writeSerial(m_edSeriennummer->text());
}
