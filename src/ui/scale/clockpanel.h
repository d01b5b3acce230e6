#pragma once

#include <QGroupBox>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class ScaleLink;
class ScaleMaintenance;
class Tdm;

// The scale's clock in both maintenance windows: the time-zone field, "Uhrzeit setzen" and
// "Uhrzeit auslesen". The field takes the scale's time zone whenever the scale reports its clock.
class ClockPanel : public QGroupBox
{
    Q_OBJECT
public:
    ClockPanel(Tdm& dm, ScaleMaintenance& maintenance, ScaleLink& link, QWidget* parent = nullptr);

    // Captions through tr (the settings window passes its German texts unchanged).
    void retranslate(const std::function<QString(const QString&)>& tr);
    QString timeZoneText() const;

    void btnUhrzeitSetzenClick();
    void btnUhrzeitAuslesenClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tdm& m_dm;
    ScaleMaintenance& m_maintenance;
    QLabel* m_lblZeitzone = nullptr;
    QLineEdit* m_edTimezone = nullptr;
    QPushButton* m_btnUhrzeitSetzen = nullptr;
    QPushButton* m_btnUhrzeitAuslesen = nullptr;
};
