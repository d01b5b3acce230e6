#pragma once

#include <QGroupBox>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class ScaleMaintenance;
class AppContext;

// The scale's clock in both maintenance windows: the time-zone field, "Uhrzeit setzen" and
// "Uhrzeit auslesen". The field takes the scale's time zone whenever the scale reports its clock,
// and a line below says what the scale answered: its clock, that it was set, or nothing.
class ClockPanel : public QGroupBox
{
    Q_OBJECT
public:
    // timeZone: the scale's time zone when the readout has read it already.
    ClockPanel(AppContext& dm, ScaleMaintenance& maintenance, std::optional<int> timeZone,
               QWidget* parent = nullptr);

    // Captions through tr (the settings window passes its German texts unchanged).
    void retranslate(const std::function<QString(const QString&)>& tr);
    QString timeZoneText() const;
    // What the scale said last, as shown below the buttons.
    QString answerText() const;

    void setClockFromPc();
    void readScaleClock();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& m_dm;
    ScaleMaintenance& m_maintenance;
    QLabel* m_timeZoneLabel = nullptr;
    QLineEdit* m_timeZoneEdit = nullptr;
    QPushButton* m_setClockButton = nullptr;
    QPushButton* m_readClockButton = nullptr;
    QLabel* m_answerLabel = nullptr;
};
