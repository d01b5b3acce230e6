/*
 * Builds the three parts of the check-in window: the heading with a place for the logo, the
 * flock's master-data fields, and a button row that passes its clicks on as signals. The fields
 * panel reads and writes the data: resetDates sets default dates, showFlock fills in a stored
 * flock, and input collects a FlockInput. The check-out date is included only while its box is
 * ticked. translate relies on m_labels being filled in the same order as the rows.
 */
#include "ui/flocks/checkinpanels.h"

#include "core/db/appcontext.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

// Starts from the locale's short date format and widens a two-digit year, so "dd.MM.yy" becomes
// "dd.MM.yyyy" and "M/d/yy" becomes "M/d/yyyy". The C locale gets a fixed year-month-day format
// instead.
QDateEdit* localeDateEdit(QWidget* parent, const QString& name)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    // Checking for "yyyy" first keeps a format that already has four-digit years from becoming
    // "yyyyyyyy".
    if (!f.contains(QLatin1String("yyyy"))) f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    e->setDisplayFormat(QLocale().language() == QLocale::C ? QStringLiteral("yyyy-MM-dd") : f);
    return e;
}

CheckInHeaderPanel::CheckInHeaderPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("ueberschrift"));
    QFont f = m_heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.6);
    m_heading->setFont(f);
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("Image1"));
    // The fixed size gives the logo drawn into this label a stable box.
    m_logo->setFixedSize(261, 62);
    auto* l = new QHBoxLayout(this);
    l->addWidget(m_heading, 1);
    l->addWidget(m_logo, 0, Qt::AlignRight | Qt::AlignVCenter);
}

void CheckInHeaderPanel::setHeading(const QString& text)
{
    m_heading->setText(text);
}

FlockFieldsPanel::FlockFieldsPanel(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each call adds the row's label to m_labels, so m_labels follows row order; translate's text
    // list depends on that order.
    auto row = [&](int r, const char* labelName, QWidget* field) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(labelName));
        l->setBuddy(field);
        m_labels << l;
        grid->addWidget(l, r, 0);
        grid->addWidget(field, r, 1);
    };
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("e_name"));
    m_name->setMinimumWidth(260);
    m_origin = new QLineEdit(this);
    m_origin->setObjectName(QStringLiteral("e_herrkunft"));
    m_checkIn = localeDateEdit(this, QStringLiteral("dtpStart"));
    m_hatch = localeDateEdit(this, QStringLiteral("dtpschlupf"));
    m_breed = new QLineEdit(this);
    m_breed->setObjectName(QStringLiteral("e_rasse"));
    row(0, "lblName", m_name);
    row(1, "lblHerkunft", m_origin);
    row(2, "lblCheckIn", m_checkIn);
    row(3, "lblSchlupf", m_hatch);
    row(4, "lblRasse", m_breed);

    m_checkOutTicked = new QCheckBox(this);
    m_checkOutTicked->setObjectName(QStringLiteral("checkoutaktiv"));
    m_checkOut = localeDateEdit(this, QStringLiteral("dtpend"));
    // The check-out date stays hidden until the box is ticked; see updateCheckOutDate.
    m_checkOut->hide();
    grid->addWidget(m_checkOutTicked, 5, 0);
    grid->addWidget(m_checkOut, 5, 1);
    m_noHouse = new QLabel(this);
    m_noHouse->setObjectName(QStringLiteral("lbl_nohouse"));
    m_noHouse->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold;"));
    m_noHouse->hide();
    grid->addWidget(m_noHouse, 6, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // clicked fires only on user clicks, not on setChecked. That is why showFlock hides the date
    // itself after unticking the box.
    connect(m_checkOutTicked, &QCheckBox::clicked, this, &FlockFieldsPanel::updateCheckOutDate);
}

void FlockFieldsPanel::translate(AppContext& dm)
{
    const QStringList texts = {dm.tr(QStringLiteral("Bezeichnung")), dm.tr(QStringLiteral("Herkunft")),
                               dm.tr(QStringLiteral("Check-In")), dm.tr(QStringLiteral("Schlupfdatum")),
                               dm.tr(QStringLiteral("Tierart"))};
    // value(i) gives a default text instead of failing if there are more labels than texts; there
    // are five of each here.
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels.at(i)->setText(texts.value(i));
    m_checkOutTicked->setText(dm.tr(QStringLiteral("Check-Out")));
    m_noHouse->setText(dm.tr(QStringLiteral("Kein Stall")));
}

void FlockFieldsPanel::resetDates(const QDate& today)
{
    m_checkIn->setDate(today);
    m_checkOut->setDate(today);
    // The hatch date defaults to fourteen days before today; for example, the 20th gives the 6th.
    m_hatch->setDate(today.addDays(-14));
}

void FlockFieldsPanel::showFlock(const FlockRow& flock)
{
    m_name->setText(flock.name);
    m_origin->setText(flock.origin);
    m_breed->setText(flock.breed);
    // Invalid stored dates keep the defaults, so callers run resetDates first.
    if (flock.checkIn.isValid()) m_checkIn->setDate(flock.checkIn);
    if (flock.hatch.isValid()) m_hatch->setDate(flock.hatch);
    // Only a flock without a check-out is shown here, so the box starts unticked and its date
    // hidden.
    m_checkOutTicked->setChecked(false);
    m_checkOut->setVisible(false);
}

void FlockFieldsPanel::setLabelPointSize(int size)
{
    QList<QWidget*> ws;
    for (QLabel* l : m_labels)
        ws << l;
    // The check-out box and the warning take the labels' size; the input fields keep their own
    // fonts.
    ws << m_checkOutTicked << m_noHouse;
    for (QWidget* w : ws) {
        QFont f = w->font();
        f.setPointSize(size);
        w->setFont(f);
    }
}

FlockInput FlockFieldsPanel::input(int house) const
{
    FlockInput in;
    in.house = house;
    in.name = m_name->text();
    in.origin = m_origin->text();
    in.breed = m_breed->text();
    in.hatch = m_hatch->date();
    in.checkIn = m_checkIn->date();
    // The check-out date is set only while the box is ticked; otherwise it stays as FlockInput is
    // constructed.
    if (m_checkOutTicked->isChecked()) in.checkOut = m_checkOut->date();
    return in;
}

void FlockFieldsPanel::updateCheckOutDate()
{
    m_checkOut->setVisible(m_checkOutTicked->isChecked());
}

void FlockFieldsPanel::setNoHouseShown(bool shown)
{
    m_noHouse->setVisible(shown);
}

void FlockFieldsPanel::focusName()
{
    m_name->setFocus();
}

CheckInButtonsPanel::CheckInButtonsPanel(QWidget* parent) : QWidget(parent)
{
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("btn_Speichern"));
    // As the default button, Save reacts to Enter.
    m_save->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("bnt_cancel"));
    m_overview = new QPushButton(this);
    m_overview->setObjectName(QStringLiteral("btnformular"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The stretch keeps "Formular" on the left and pushes Save and Cancel to the right.
    l->addWidget(m_overview);
    l->addStretch(1);
    l->addWidget(m_save);
    l->addWidget(m_cancel);
    connect(m_save, &QPushButton::clicked, this, &CheckInButtonsPanel::saveClicked);
    connect(m_cancel, &QPushButton::clicked, this, &CheckInButtonsPanel::cancelClicked);
    connect(m_overview, &QPushButton::clicked, this, &CheckInButtonsPanel::overviewClicked);
}

void CheckInButtonsPanel::translate(AppContext& dm)
{
    m_save->setText(dm.tr(QStringLiteral("Speichern")));
    m_cancel->setText(dm.tr(QStringLiteral("Abbrechen")));
    m_overview->setText(dm.tr(QStringLiteral("Formular")));
}
