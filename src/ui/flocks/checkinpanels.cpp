#include "ui/flocks/checkinpanels.h"

#include "core/db/datamodule.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

QDateEdit* localeDateEdit(QWidget* parent, const QString& name)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    if (!f.contains(QLatin1String("yyyy"))) f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    e->setDisplayFormat(QLocale().language() == QLocale::C ? QStringLiteral("yyyy-MM-dd") : f);
    return e;
}

CheckInHeaderPanel::CheckInHeaderPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    ueberschrift = new QLabel(this);
    ueberschrift->setObjectName(QStringLiteral("ueberschrift"));
    QFont f = ueberschrift->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.6);
    ueberschrift->setFont(f);
    logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setFixedSize(261, 62);
    auto* l = new QHBoxLayout(this);
    l->addWidget(ueberschrift, 1);
    l->addWidget(logo, 0, Qt::AlignRight | Qt::AlignVCenter);
}

FlockFieldsPanel::FlockFieldsPanel(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto row = [&](int r, const char* labelName, QWidget* field) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(labelName));
        l->setBuddy(field);
        m_labels << l;
        grid->addWidget(l, r, 0);
        grid->addWidget(field, r, 1);
    };
    e_name = new QLineEdit(this);
    e_name->setObjectName(QStringLiteral("e_name"));
    e_name->setMinimumWidth(260);
    e_herrkunft = new QLineEdit(this);
    e_herrkunft->setObjectName(QStringLiteral("e_herrkunft"));
    dtpStart = localeDateEdit(this, QStringLiteral("dtpStart"));
    dtpschlupf = localeDateEdit(this, QStringLiteral("dtpschlupf"));
    e_rasse = new QLineEdit(this);
    e_rasse->setObjectName(QStringLiteral("e_rasse"));
    row(0, "lblName", e_name);
    row(1, "lblHerkunft", e_herrkunft);
    row(2, "lblCheckIn", dtpStart);
    row(3, "lblSchlupf", dtpschlupf);
    row(4, "lblRasse", e_rasse);

    checkoutaktiv = new QCheckBox(this);
    checkoutaktiv->setObjectName(QStringLiteral("checkoutaktiv"));
    dtpend = localeDateEdit(this, QStringLiteral("dtpend"));
    dtpend->hide();
    grid->addWidget(checkoutaktiv, 5, 0);
    grid->addWidget(dtpend, 5, 1);
    lbl_nohouse = new QLabel(this);
    lbl_nohouse->setObjectName(QStringLiteral("lbl_nohouse"));
    lbl_nohouse->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold;"));
    lbl_nohouse->hide();
    grid->addWidget(lbl_nohouse, 6, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    connect(checkoutaktiv, &QCheckBox::clicked, this, &FlockFieldsPanel::checkoutaktivClick);
}

void FlockFieldsPanel::translate(Tdm& dm)
{
    const QStringList texts = {dm.tr(QStringLiteral("Bezeichnung")), dm.tr(QStringLiteral("Herkunft")),
                               dm.tr(QStringLiteral("Check-In")), dm.tr(QStringLiteral("Schlupfdatum")),
                               dm.tr(QStringLiteral("Tierart"))};
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels.at(i)->setText(texts.value(i));
    checkoutaktiv->setText(dm.tr(QStringLiteral("Check-Out")));
    lbl_nohouse->setText(dm.tr(QStringLiteral("Kein Stall")));
}

void FlockFieldsPanel::resetDates(const QDate& today)
{
    dtpStart->setDate(today);
    dtpend->setDate(today);
    dtpschlupf->setDate(today.addDays(-14));
}

void FlockFieldsPanel::showFlock(const FlockRow& flock)
{
    e_name->setText(flock.name);
    e_herrkunft->setText(flock.origin);
    e_rasse->setText(flock.breed);
    if (flock.checkIn.isValid()) dtpStart->setDate(flock.checkIn);
    if (flock.hatch.isValid()) dtpschlupf->setDate(flock.hatch);
    checkoutaktiv->setChecked(false);
    dtpend->setVisible(false);
}

void FlockFieldsPanel::setLabelPointSize(int size)
{
    QList<QWidget*> ws;
    for (QLabel* l : m_labels)
        ws << l;
    ws << checkoutaktiv << lbl_nohouse;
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
    in.name = e_name->text();
    in.origin = e_herrkunft->text();
    in.breed = e_rasse->text();
    in.hatch = dtpschlupf->date();
    in.checkIn = dtpStart->date();
    if (checkoutaktiv->isChecked()) in.checkOut = dtpend->date();
    return in;
}

void FlockFieldsPanel::checkoutaktivClick()
{
    dtpend->setVisible(checkoutaktiv->isChecked());
}

CheckInButtonsPanel::CheckInButtonsPanel(QWidget* parent) : QWidget(parent)
{
    btn_Speichern = new QPushButton(this);
    btn_Speichern->setObjectName(QStringLiteral("btn_Speichern"));
    btn_Speichern->setDefault(true);
    bnt_cancel = new QPushButton(this);
    bnt_cancel->setObjectName(QStringLiteral("bnt_cancel"));
    btnformular = new QPushButton(this);
    btnformular->setObjectName(QStringLiteral("btnformular"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(btnformular);
    l->addStretch(1);
    l->addWidget(btn_Speichern);
    l->addWidget(bnt_cancel);
}

void CheckInButtonsPanel::translate(Tdm& dm)
{
    btn_Speichern->setText(dm.tr(QStringLiteral("Speichern")));
    bnt_cancel->setText(dm.tr(QStringLiteral("Abbrechen")));
    btnformular->setText(dm.tr(QStringLiteral("Formular")));
}
