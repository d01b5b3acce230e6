/*
 * A dialog for the company header of printouts: four text lines, a picture of the company's logo
 * and the distributor's brand logo. Each showing fills the labels, the four lines from the
 * branding's header lines and the picture from the stored Png setting. Opening a picture copies it
 * into the data folder's Logos directory and keeps that copy's path in a process-wide remembered
 * path; saving writes that path, where it still names a file, and the four lines to the settings,
 * and closes the dialog only when the writing succeeded.
 */
#include "ui/printout/frmlogo.h"

#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/datamodule.h"
#include "core/printout/branding.h"
#include "ui/printout/printout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One path for the whole process, shared by every TfrmLogo and kept after the dialog closes until
// forgetLogo clears it.
QString& remembered()
{
    static QString path;
    return path;
}
} // namespace

TfrmLogo::TfrmLogo(Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmLogo"));
    auto* top = new QVBoxLayout(this);

    // Heading on the left, the brand logo on the right.
    auto* head = new QHBoxLayout;
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    QFont f = Label5->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    Label5->setFont(f);
    head->addWidget(Label5, 1);
    ImageLogo = new QLabel(this);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setFixedSize(261, 70);
    head->addWidget(ImageLogo, 0, Qt::AlignRight | Qt::AlignVCenter);
    top->addLayout(head);

    auto* grid = new QGridLayout;
    // Pointers to the member pointers, so the loop creates, names and places the four label and
    // edit pairs in the members themselves.
    QLabel** labels[4] = {&Label1, &Label2, &Label3, &Label4};
    QLineEdit** edits[4] = {&Edit1, &Edit2, &Edit3, &Edit4};
    // Each label is the buddy of its edit, so the label's mnemonic moves the focus there.
    for (int i = 0; i < 4; ++i) {
        *labels[i] = new QLabel(this);
        (*labels[i])->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        *edits[i] = new QLineEdit(this);
        (*edits[i])->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        (*edits[i])->setMinimumWidth(280);
        (*labels[i])->setBuddy(*edits[i]);
        grid->addWidget(*labels[i], i, 0);
        grid->addWidget(*edits[i], i, 1);
    }
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(120, 120);
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setScaledContents(true);
    grid->addWidget(Image1, 0, 2, 4, 1);
    top->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    btnoeffnenpic = new QPushButton(this);
    btnoeffnenpic->setObjectName(QStringLiteral("btnoeffnenpic"));
    btn_Speichern = new QPushButton(this);
    btn_Speichern->setObjectName(QStringLiteral("btn_Speichern"));
    bnt_cancel = new QPushButton(this);
    bnt_cancel->setObjectName(QStringLiteral("bnt_cancel"));
    buttons->addWidget(btnoeffnenpic);
    buttons->addStretch();
    buttons->addWidget(btn_Speichern);
    buttons->addWidget(bnt_cancel);
    top->addLayout(buttons);

    connect(btnoeffnenpic, &QPushButton::clicked, this, &TfrmLogo::btnoeffnenpicClick);
    connect(btn_Speichern, &QPushButton::clicked, this, &TfrmLogo::btn_SpeichernClick);
    connect(bnt_cancel, &QPushButton::clicked, this, &TfrmLogo::bnt_cancelClick);
    // Texts once here so the dialog reads well before its first showing; FormActivate sets them
    // again.
    translate();
}

QString TfrmLogo::tr(const QString& german) const
{
    return m_dm.tr(german);
}

QString TfrmLogo::rememberedLogo()
{
    return remembered();
}

void TfrmLogo::forgetLogo()
{
    remembered().clear();
}

void TfrmLogo::showEvent(QShowEvent* e)
{
    FormActivate();
    QDialog::showEvent(e);
}

void TfrmLogo::FormActivate()
{
    Printout::InfoDistributor(this, Branding::CheckDistributor(Branding::distributorValue()),
                              Printout::LogoWindow::PrintHeader, ImageLogo);
    // translate first; the heading and four labels then get their longer texts with a colon, and
    // the buttons keep translate's.
    translate();
    Label5->setText(tr(QStringLiteral("Kopfzeile Ihrer Firma beim Ausdruck")));
    Label1->setText(tr(QStringLiteral("%1:")).arg(tr(QStringLiteral("Firmenbezeichnung"))));
    Label2->setText(tr(QStringLiteral("%1:")).arg(tr(QStringLiteral("Straße"))));
    Label3->setText(tr(QStringLiteral("%1:")).arg(tr(QStringLiteral("Postleitzahl und Standort"))));
    Label4->setText(tr(QStringLiteral("%1:")).arg(tr(QStringLiteral("Internetseite"))));
    const Settings s;
    // The four edits take the first four header lines, so headerLines has to return at least four.
    const QStringList lines = Branding::headerLines(Branding::distributorValue(), true);
    Edit1->setText(lines.at(0));
    Edit2->setText(lines.at(1));
    Edit3->setText(lines.at(2));
    Edit4->setText(lines.at(3));
    const QString png = s.value(Keys::Png);
    // A stored path that no longer names a file leaves the picture as it was.
    if (QFileInfo(png).isFile()) Image1->setPixmap(QPixmap(png));
    layout()->activate(); // the logo's size depends on the brand
}

void TfrmLogo::translate()
{
    Label5->setText(tr(QStringLiteral("Kopfzeile Ausdruck")));
    Label1->setText(tr(QStringLiteral("Firmenbezeichnung")));
    Label2->setText(tr(QStringLiteral("Straße")));
    Label3->setText(tr(QStringLiteral("Postleitzahl und Standort")));
    Label4->setText(tr(QStringLiteral("Internetseite")));
    btn_Speichern->setText(tr(QStringLiteral("Speichern")));
    btnoeffnenpic->setText(tr(QStringLiteral("Öffnen")));
    bnt_cancel->setText(tr(QStringLiteral("Abbrechen")));
}

void TfrmLogo::btnoeffnenpicClick()
{
    const QString chosen =
        m_dm.dialogs().openFileName(tr(QStringLiteral("Öffnen")), QString(),
                                    tr(QStringLiteral("Bilder (*.png *.bmp *.jpg *.jpeg *.gif)")));
    // A cancelled file dialog gives an empty name and changes nothing.
    if (chosen.isEmpty()) return;
    const QString folder = DataDir::file(QStringLiteral("Logos"));
    QDir().mkpath(folder);
    // Only the file name is kept, so pictures of one name from different folders share one copy in
    // Logos.
    const QString copy = folder + QLatin1Char('/') + QFileInfo(chosen).fileName();
    // A logo of the same name already there stays as it is; the copy is simply not made.
    if (!QFileInfo::exists(copy)) QFile::copy(chosen, copy);
    // The copy is read, not the chosen file: where an older logo of the name was kept, that older
    // picture is shown and remembered, and an error names the copy's path.
    const QImage img = QImageReader(copy).read();
    if (img.isNull()) {
        m_dm.dialogs().showError(tr(QStringLiteral("Das Bild kann nicht geladen werden: %1")).arg(copy));
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(img));
    // Only after the picture loads; the settings change only on btn_Speichern.
    remembered() = copy;
    // An unwritable log does not undo the choice.
    m_dm.logIfPossible(QStringLiteral("OPD: Done"));
}

void TfrmLogo::btn_SpeichernClick()
{
    const Settings s;
    try {
        // The path is checked again, as the file may have gone since it was chosen; the text lines
        // are written in any case.
        if (!remembered().isEmpty() && QFileInfo(remembered()).isFile()) s.setValue(Keys::Png, remembered());
        s.setValue(Keys::Txt1, Edit1->text());
        s.setValue(Keys::Txt2, Edit2->text());
        s.setValue(Keys::Txt3, Edit3->text());
        s.setValue(Keys::Txt4, Edit4->text());
    } catch (const FlokaError& e) {
        // settings.ini cannot be written: say so and keep the window open with the input.
        m_dm.dialogs().showError(e.text());
        return;
    }
    // Reached only once every setValue has returned without an error.
    m_dm.dialogs().MyMessageDlgOK(tr(QStringLiteral("Ihre Angaben wurden erfolgreich gespeichert")),
                                  Dialogs::mtInformation);
    accept();
}

void TfrmLogo::bnt_cancelClick()
{
    reject();
}
