#pragma once

#include <QFrame>
#include <functional>

class QAbstractButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class ScaleMaintenance;

// The scale's serial number in both maintenance windows: the field, reading it from the scale
// and writing the field's text to it. The field follows every serial number the scale reports.
class SerialNumberPanel : public QFrame
{
    Q_OBJECT
public:
    SerialNumberPanel(ScaleMaintenance& maintenance, const QString& serial, QWidget* parent = nullptr);

    // Captions through tr; the write button's caption differs between the windows.
    void retranslate(const std::function<QString(const QString&)>& tr, const QString& writeCaption);
    QString serialNumber() const;
    // Further buttons of the window, in a row below the panel's own.
    void addButton(QAbstractButton* button);

    void readSerialNumber();
    void writeSerialNumber();

private:
    ScaleMaintenance& m_maintenance;
    QLabel* m_serialLabel = nullptr;
    QLineEdit* m_serialEdit = nullptr;
    QPushButton* m_readSerialButton = nullptr;
    QPushButton* m_writeSerialButton = nullptr;
    QGridLayout* m_grid = nullptr;
    int m_extraButtons = 0;
};
