#pragma once

#include "core/flocks/flockbook.h"

#include <QFrame>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class AppContext;

// The heading of the check-in window with the brand logo beside it.
class CheckInHeaderPanel : public QFrame
{
    Q_OBJECT
public:
    explicit CheckInHeaderPanel(QWidget* parent);
    void setHeading(const QString& text);
    // Where the brand's logo is drawn.
    QLabel* logoPlace() const { return m_logo; }

private:
    QLabel* m_heading = nullptr;
    QLabel* m_logo = nullptr;
};

// The flock's master data: names, dates, and the check-out box with its date.
class FlockFieldsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit FlockFieldsPanel(QWidget* parent);

    void translate(AppContext& dm);
    // The dates as a new activation sets them.
    void resetDates(const QDate& today);
    // The house's flock as stored, to be read or corrected.
    void showFlock(const FlockRow& flock);
    // Label font size by the rules for the UI language.
    void setLabelPointSize(int size);
    FlockInput input(int house) const;
    // updateCheckOutDate: the check-out date shows only while the box is ticked.
    void updateCheckOutDate();
    // The warning that the flock has no house to go into.
    void setNoHouseShown(bool shown);
    // The name field takes the keyboard.
    void focusName();

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_origin = nullptr;
    QDateEdit* m_checkIn = nullptr;
    QDateEdit* m_hatch = nullptr;
    QLineEdit* m_breed = nullptr;
    QCheckBox* m_checkOutTicked = nullptr;
    QDateEdit* m_checkOut = nullptr;
    QLabel* m_noHouse = nullptr;
    QList<QLabel*> m_labels;
};

// Save, cancel and the way to the flock overview.
class CheckInButtonsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CheckInButtonsPanel(QWidget* parent);
    void translate(AppContext& dm);

Q_SIGNALS:
    void saveClicked();
    void cancelClicked();
    void overviewClicked();

private:
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_overview = nullptr;
};

// A date field that writes dates as the user's locale does, with four-digit years.
QDateEdit* localeDateEdit(QWidget* parent, const QString& name);
