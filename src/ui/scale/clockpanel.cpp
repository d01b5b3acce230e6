/*
 * Lets the user set or read the scale's clock through ScaleMaintenance. The buttons only clear the
 * answer line and start a request. The replies come back later as clockRead, clockSet or failed
 * signals, and the constructor's lambdas turn those into the answer text and the time-zone field.
 * An event filter checks the time-zone text after every key. setClockFromPc shows an error dialog
 * when maintenance rejects that text.
 */
#include "ui/scale/clockpanel.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/scale/scalemaintenance.h"
#include "core/scale/telegram.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

ClockPanel::ClockPanel(AppContext& dm, ScaleMaintenance& maintenance, std::optional<int> timeZone,
                       QWidget* parent)
    : QGroupBox(parent), m_dm(dm), m_maintenance(maintenance)
{
    setObjectName(QStringLiteral("grpUhrzeit"));
    m_timeZoneLabel = new QLabel(this);
    m_timeZoneLabel->setObjectName(QStringLiteral("lblZeitzone"));
    m_timeZoneEdit = new QLineEdit(QStringLiteral("1"), this);
    m_timeZoneEdit->setObjectName(QStringLiteral("edTimezone"));
    m_timeZoneEdit->setMaximumWidth(80);
    // The filter goes on the edit itself, so each key release reaches eventFilter below.
    m_timeZoneEdit->installEventFilter(this);
    m_timeZoneLabel->setBuddy(m_timeZoneEdit);
    m_setClockButton = new QPushButton(this);
    m_setClockButton->setObjectName(QStringLiteral("btnUhrzeitSetzen"));
    m_readClockButton = new QPushButton(this);
    m_readClockButton->setObjectName(QStringLiteral("btnUhrzeitAuslesen"));
    m_answerLabel = new QLabel(this);
    m_answerLabel->setObjectName(QStringLiteral("lblUhrzeitAntwort"));
    m_answerLabel->setWordWrap(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_timeZoneLabel, 0, 0);
    grid->addWidget(m_timeZoneEdit, 0, 1);
    grid->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_setClockButton);
    buttons->addWidget(m_readClockButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0, 1, 3);
    grid->addWidget(m_answerLabel, 2, 0, 1, 3);

    connect(m_setClockButton, &QPushButton::clicked, this, &ClockPanel::setClockFromPc);
    connect(m_readClockButton, &QPushButton::clicked, this, &ClockPanel::readScaleClock);
    // The scale's clock as the farmer reads it: its own local time, in the UI language.
    auto scaleTime = [](qint64 seconds, int tz) {
        return QLocale().toString(Telegram::localTime(seconds, tz), QLocale::ShortFormat);
    };
    // Each reply overwrites the time-zone field with the zone the scale reported, so whatever was
    // typed there is replaced. diff is shown as the number of seconds the scale is off from the
    // PC.
    connect(&maintenance, &ScaleMaintenance::clockRead, this,
            [this, scaleTime](int tz, qint64 seconds, qint64 diff) {
                m_timeZoneEdit->setText(QString::number(tz));
                m_answerLabel->setText(
                    m_dm.tr(QStringLiteral("Uhrzeit der Waage: %1 (Zeitzone %2), %3 s Abweichung zum PC"))
                        .arg(scaleTime(seconds, tz))
                        .arg(tz)
                        .arg(diff));
            });
    connect(&maintenance, &ScaleMaintenance::clockSet, this, [this, scaleTime](int tz, qint64 seconds) {
        m_timeZoneEdit->setText(QString::number(tz));
        m_answerLabel->setText(m_dm.tr(QStringLiteral("Uhrzeit der Waage gesetzt: %1 (Zeitzone %2)"))
                                   .arg(scaleTime(seconds, tz))
                                   .arg(tz));
    });
    // The failed signal covers every maintenance operation. Only a failed clock read or set
    // changes this panel's answer line.
    connect(&maintenance, &ScaleMaintenance::failed, this, [this](ScaleMaintenance::Operation op) {
        if (op == ScaleMaintenance::Operation::ReadClock || op == ScaleMaintenance::Operation::SetClock)
            m_answerLabel->setText(m_dm.tr(QStringLiteral("Die Waage hat nicht geantwortet.")));
    });
    // The readout may have read the scale's clock before this window was opened.
    if (timeZone) m_timeZoneEdit->setText(QString::number(*timeZone));
}

void ClockPanel::retranslate(const std::function<QString(const QString&)>& tr)
{
    setTitle(tr(QStringLiteral("Uhrzeit")));
    m_timeZoneLabel->setText(tr(QStringLiteral("Zeitzone")));
    m_setClockButton->setText(tr(QStringLiteral("Uhrzeit setzen")));
    m_readClockButton->setText(tr(QStringLiteral("Uhrzeit auslesen")));
}

QString ClockPanel::answerText() const
{
    return m_answerLabel->text();
}

QString ClockPanel::timeZoneText() const
{
    return m_timeZoneEdit->text();
}

void ClockPanel::setClockFromPc()
{
    // The old answer is cleared first, so a line left over from an earlier request is not mistaken
    // for the reply to this one.
    m_answerLabel->clear();
    try {
        m_maintenance.setClock(m_timeZoneEdit->text());
    } catch (const FlokaError& e) {
        // Not a whole hour from -12 to 12: nothing went to the scale.
        m_dm.dialogs().showError(e.text());
    }
}

void ClockPanel::readScaleClock()
{
    // No reply arrives here. The answer line stays empty until clockRead or failed fires.
    m_answerLabel->clear();
    m_maintenance.readClock();
}

bool ClockPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Checked after every key, as typed: a number outside -12..12 loses its last character.
    if (watched == m_timeZoneEdit && event->type() == QEvent::KeyRelease) {
        const QString checked = ScaleMaintenance::checkTimeZoneText(m_timeZoneEdit->text());
        // The text is set only when the check changed it, so a valid entry keeps its cursor
        // position and is not rewritten.
        if (checked != m_timeZoneEdit->text()) m_timeZoneEdit->setText(checked);
    }
    // The event is still passed on, so the edit processes every key as usual.
    return QGroupBox::eventFilter(watched, event);
}
