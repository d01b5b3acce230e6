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
    m_lblZeitzone = new QLabel(this);
    m_lblZeitzone->setObjectName(QStringLiteral("lblZeitzone"));
    m_edTimezone = new QLineEdit(QStringLiteral("1"), this);
    m_edTimezone->setObjectName(QStringLiteral("edTimezone"));
    m_edTimezone->setMaximumWidth(80);
    m_edTimezone->installEventFilter(this);
    m_lblZeitzone->setBuddy(m_edTimezone);
    m_btnUhrzeitSetzen = new QPushButton(this);
    m_btnUhrzeitSetzen->setObjectName(QStringLiteral("btnUhrzeitSetzen"));
    m_btnUhrzeitAuslesen = new QPushButton(this);
    m_btnUhrzeitAuslesen->setObjectName(QStringLiteral("btnUhrzeitAuslesen"));
    m_lblAnswer = new QLabel(this);
    m_lblAnswer->setObjectName(QStringLiteral("lblUhrzeitAntwort"));
    m_lblAnswer->setWordWrap(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_lblZeitzone, 0, 0);
    grid->addWidget(m_edTimezone, 0, 1);
    grid->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnUhrzeitSetzen);
    buttons->addWidget(m_btnUhrzeitAuslesen);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0, 1, 3);
    grid->addWidget(m_lblAnswer, 2, 0, 1, 3);

    connect(m_btnUhrzeitSetzen, &QPushButton::clicked, this, &ClockPanel::btnUhrzeitSetzenClick);
    connect(m_btnUhrzeitAuslesen, &QPushButton::clicked, this, &ClockPanel::btnUhrzeitAuslesenClick);
    // The scale's clock as the farmer reads it: its own local time, in the UI language.
    auto scaleTime = [](qint64 seconds, int tz) {
        return QLocale().toString(Telegram::localTime(seconds, tz), QLocale::ShortFormat);
    };
    connect(&maintenance, &ScaleMaintenance::clockRead, this,
            [this, scaleTime](int tz, qint64 seconds, qint64 diff) {
                m_edTimezone->setText(QString::number(tz));
                m_lblAnswer->setText(
                    m_dm.tr(QStringLiteral("Uhrzeit der Waage: %1 (Zeitzone %2), %3 s Abweichung zum PC"))
                        .arg(scaleTime(seconds, tz))
                        .arg(tz)
                        .arg(diff));
            });
    connect(&maintenance, &ScaleMaintenance::clockSet, this, [this, scaleTime](int tz, qint64 seconds) {
        m_edTimezone->setText(QString::number(tz));
        m_lblAnswer->setText(m_dm.tr(QStringLiteral("Uhrzeit der Waage gesetzt: %1 (Zeitzone %2)"))
                                 .arg(scaleTime(seconds, tz))
                                 .arg(tz));
    });
    connect(&maintenance, &ScaleMaintenance::failed, this, [this](ScaleMaintenance::Operation op) {
        if (op == ScaleMaintenance::Operation::ReadClock || op == ScaleMaintenance::Operation::SetClock)
            m_lblAnswer->setText(m_dm.tr(QStringLiteral("Die Waage hat nicht geantwortet.")));
    });
    // The readout may have read the scale's clock before this window was opened.
    if (timeZone) m_edTimezone->setText(QString::number(*timeZone));
}

void ClockPanel::retranslate(const std::function<QString(const QString&)>& tr)
{
    setTitle(tr(QStringLiteral("Uhrzeit")));
    m_lblZeitzone->setText(tr(QStringLiteral("Zeitzone")));
    m_btnUhrzeitSetzen->setText(tr(QStringLiteral("Uhrzeit setzen")));
    m_btnUhrzeitAuslesen->setText(tr(QStringLiteral("Uhrzeit auslesen")));
}

QString ClockPanel::answerText() const
{
    return m_lblAnswer->text();
}

QString ClockPanel::timeZoneText() const
{
    return m_edTimezone->text();
}

void ClockPanel::btnUhrzeitSetzenClick()
{
    m_lblAnswer->clear();
    try {
        m_maintenance.setClock(m_edTimezone->text());
    } catch (const FlokaError& e) {
        // Not a whole hour from -12 to 12: nothing went to the scale.
        m_dm.dialogs().showError(e.text());
    }
}

void ClockPanel::btnUhrzeitAuslesenClick()
{
    m_lblAnswer->clear();
    m_maintenance.readClock();
}

bool ClockPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Checked after every key, as typed: a number outside -12..12 loses its last character.
    if (watched == m_edTimezone && event->type() == QEvent::KeyRelease) {
        const QString checked = ScaleMaintenance::checkTimeZoneText(m_edTimezone->text());
        if (checked != m_edTimezone->text()) m_edTimezone->setText(checked);
    }
    return QGroupBox::eventFilter(watched, event);
}
