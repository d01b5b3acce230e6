#pragma once

#include "core/flocks/flockbook.h"

#include <QFrame>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class Tdm;

// The heading of the check-in window with the brand logo beside it.
class CheckInHeaderPanel : public QFrame
{
    Q_OBJECT
public:
    explicit CheckInHeaderPanel(QWidget* parent);
    QLabel* ueberschrift = nullptr;
    QLabel* logo = nullptr;
};

// The flock's master data: names, dates, and the check-out box with its date.
class FlockFieldsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit FlockFieldsPanel(QWidget* parent);

    void translate(Tdm& dm);
    // The dates as a new activation sets them.
    void resetDates(const QDate& today);
    // The house's flock as stored, to be read or corrected.
    void showFlock(const FlockRow& flock);
    // Label font size by the rules for the UI language.
    void setLabelPointSize(int size);
    FlockInput input(int house) const;
    // checkoutaktivClick: the check-out date shows only while the box is ticked.
    void checkoutaktivClick();

    QLineEdit* e_name = nullptr;
    QLineEdit* e_herrkunft = nullptr;
    QDateEdit* dtpStart = nullptr;
    QDateEdit* dtpschlupf = nullptr;
    QLineEdit* e_rasse = nullptr;
    QCheckBox* checkoutaktiv = nullptr;
    QDateEdit* dtpend = nullptr;
    QLabel* lbl_nohouse = nullptr;

private:
    QList<QLabel*> m_labels;
};

// Save, cancel and the way to the flock overview.
class CheckInButtonsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CheckInButtonsPanel(QWidget* parent);
    void translate(Tdm& dm);
    QPushButton* btn_Speichern = nullptr;
    QPushButton* bnt_cancel = nullptr;
    QPushButton* btnformular = nullptr;
};

// A date field that writes dates as the user's locale does, with four-digit years.
QDateEdit* localeDateEdit(QWidget* parent, const QString& name);
