/*
 * Builds and runs the print header dialog: four text fields for the company lines, a frame for a
 * chosen logo, and the brand's own logo beside the heading. The constructor lays out the widgets
 * and sets plain texts. showEvent calls activate, which brands the window, puts colons on the
 * labels and fills the fields and the logo from the stored header lines and settings. Opening a
 * picture copies it into the data folder's Logos folder and keeps the copy's path in a
 * process-wide static. saveSettings writes that path together with the four lines.
 */
#include "ui/printout/logowindow.h"

#include "core/app/datadir.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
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
// Function-local static shared by every instance of the dialog. It starts empty and holds the path
// of the last copy that decoded. It keeps that path after the dialog closes, whether saved or
// cancelled, until forgetLogo clears it.
QString& remembered()
{
    static QString path;
    return path;
}
} // namespace

LogoSettingsWindow::LogoSettingsWindow(AppContext& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmLogo"));
    auto* top = new QVBoxLayout(this);

    // Heading on the left, the brand logo on the right.
    auto* head = new QHBoxLayout;
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("Label5"));
    QFont f = m_heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    m_heading->setFont(f);
    head->addWidget(m_heading, 1);
    m_brandLogo = new QLabel(this);
    m_brandLogo->setObjectName(QStringLiteral("ImageLogo"));
    m_brandLogo->setFixedSize(261, 70);
    head->addWidget(m_brandLogo, 0, Qt::AlignRight | Qt::AlignVCenter);
    top->addLayout(head);

    auto* grid = new QGridLayout;
    // Pointers to the member pointers let one loop create all four rows. Entry i becomes grid row
    // i and gets the object names Label<i+1> and Edit<i+1>, so the two arrays must stay in the
    // same order.
    QLabel** labels[4] = {&m_companyLabel, &m_streetLabel, &m_placeLabel, &m_websiteLabel};
    QLineEdit** edits[4] = {&m_companyField, &m_streetField, &m_placeField, &m_websiteField};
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
    m_chosenLogo = new QLabel(this);
    m_chosenLogo->setObjectName(QStringLiteral("Image1"));
    m_chosenLogo->setFixedSize(120, 120);
    m_chosenLogo->setFrameShape(QFrame::StyledPanel);
    m_chosenLogo->setScaledContents(true);
    // Spans rows 0 to 3 in column 2, so the chosen logo stands beside all four fields.
    grid->addWidget(m_chosenLogo, 0, 2, 4, 1);
    top->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    m_openButton = new QPushButton(this);
    m_openButton->setObjectName(QStringLiteral("btnoeffnenpic"));
    m_saveButton = new QPushButton(this);
    m_saveButton->setObjectName(QStringLiteral("btn_Speichern"));
    m_cancelButton = new QPushButton(this);
    m_cancelButton->setObjectName(QStringLiteral("bnt_cancel"));
    buttons->addWidget(m_openButton);
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_cancelButton);
    top->addLayout(buttons);

    connect(m_openButton, &QPushButton::clicked, this, &LogoSettingsWindow::choosePicture);
    connect(m_saveButton, &QPushButton::clicked, this, &LogoSettingsWindow::saveSettings);
    connect(m_cancelButton, &QPushButton::clicked, this, &LogoSettingsWindow::discardChanges);
    // Only the base texts are set here; the stored values and the colon labels come from activate
    // when the window is shown.
    translate();
}

// Routes through the application context, so the German text is the lookup key and the result
// follows its current language.
QString LogoSettingsWindow::tr(const QString& german) const
{
    return m_dm.tr(german);
}

QString LogoSettingsWindow::rememberedLogo()
{
    return remembered();
}

void LogoSettingsWindow::forgetLogo()
{
    remembered().clear();
}

void LogoSettingsWindow::showEvent(QShowEvent* e)
{
    // Refreshing on every show means a dialog shown again rereads the settings, overwriting field
    // edits that were not saved.
    activate();
    QDialog::showEvent(e);
}

void LogoSettingsWindow::activate()
{
    // Sets the window caption, then sizes and loads m_brandLogo for the configured distributor,
    // using the print header sizes from Printout.
    Printout::InfoDistributor(this, Branding::CheckDistributor(Branding::distributorValue()),
                              Printout::LogoWindow::PrintHeader, m_brandLogo);
    // translate runs first so the buttons get their texts. The lines after it overwrite the
    // heading and the four labels, the labels through the translated %1: pattern, so a label text
    // X becomes X:.
    translate();
    m_heading->setText(tr(QStringLiteral("Kopfzeile Ihrer Firma beim Ausdruck")));
    m_companyLabel->setText(tr(QStringLiteral("%1:")).arg(tr(QStringLiteral("Firmenbezeichnung"))));
    m_streetLabel->setText(tr(QStringLiteral("%1:")).arg(tr(QStringLiteral("Straße"))));
    m_placeLabel->setText(tr(QStringLiteral("%1:")).arg(tr(QStringLiteral("Postleitzahl und Standort"))));
    m_websiteLabel->setText(tr(QStringLiteral("%1:")).arg(tr(QStringLiteral("Internetseite"))));
    const Settings s;
    const QStringList lines = Branding::headerLines(Branding::distributorValue(), true);
    // at(0) to at(3) need headerLines to return at least four entries.
    m_companyField->setText(lines.at(0));
    m_streetField->setText(lines.at(1));
    m_placeField->setText(lines.at(2));
    m_websiteField->setText(lines.at(3));
    const QString png = s.value(Keys::Png);
    // When the stored path is empty or names no existing file, the frame keeps whatever picture it
    // already shows.
    if (QFileInfo(png).isFile()) m_chosenLogo->setPixmap(QPixmap(png));
    layout()->activate(); // the logo's size depends on the brand
}

void LogoSettingsWindow::translate()
{
    m_heading->setText(tr(QStringLiteral("Kopfzeile Ausdruck")));
    m_companyLabel->setText(tr(QStringLiteral("Firmenbezeichnung")));
    m_streetLabel->setText(tr(QStringLiteral("Straße")));
    m_placeLabel->setText(tr(QStringLiteral("Postleitzahl und Standort")));
    m_websiteLabel->setText(tr(QStringLiteral("Internetseite")));
    m_saveButton->setText(tr(QStringLiteral("Speichern")));
    m_openButton->setText(tr(QStringLiteral("Öffnen")));
    m_cancelButton->setText(tr(QStringLiteral("Abbrechen")));
}

void LogoSettingsWindow::choosePicture()
{
    const QString chosen =
        m_dm.dialogs().openFileName(tr(QStringLiteral("Öffnen")), QString(),
                                    tr(QStringLiteral("Bilder (*.png *.bmp *.jpg *.jpeg *.gif)")));
    // An empty name means the file dialog was cancelled; nothing changes.
    if (chosen.isEmpty()) return;
    const QString folder = DataDir::file(QStringLiteral("Logos"));
    QDir().mkpath(folder);
    // Only the file name is kept, so pictures from different folders with the same name share one
    // copy.
    const QString copy = folder + QLatin1Char('/') + QFileInfo(chosen).fileName();
    // A logo of the same name already there stays as it is; the copy is simply not made.
    if (!QFileInfo::exists(copy)) QFile::copy(chosen, copy);
    // Reads the copy, not the chosen file. When a copy of that name already existed, the older
    // picture is what gets shown and remembered.
    const QImage img = QImageReader(copy).read();
    // On a failed decode the remembered path keeps its previous value and the frame keeps its
    // previous picture.
    if (img.isNull()) {
        m_dm.dialogs().showError(tr(QStringLiteral("Das Bild kann nicht geladen werden: %1")).arg(copy));
        return;
    }
    m_chosenLogo->setPixmap(QPixmap::fromImage(img));
    remembered() = copy;
    // An unwritable log does not undo the choice.
    m_dm.logIfPossible(QStringLiteral("OPD: Done"));
}

void LogoSettingsWindow::saveSettings()
{
    const Settings s;
    try {
        // Png is written only when a picture was chosen during this run of the program and its
        // copy still exists; otherwise the stored logo stays as it was. The four lines are written
        // every time.
        if (!remembered().isEmpty() && QFileInfo(remembered()).isFile()) s.setValue(Keys::Png, remembered());
        s.setValue(Keys::HeaderLine1, m_companyField->text());
        s.setValue(Keys::HeaderLine2, m_streetField->text());
        s.setValue(Keys::HeaderLine3, m_placeField->text());
        s.setValue(Keys::HeaderLine4, m_websiteField->text());
    } catch (const FlokaError& e) {
        // settings.ini cannot be written: say so and keep the window open with the input.
        m_dm.dialogs().showError(e.text());
        return;
    }
    m_dm.dialogs().inform(tr(QStringLiteral("Ihre Angaben wurden erfolgreich gespeichert")),
                                  Dialogs::InformationMessage);
    // accept is reached only after all five writes succeeded; a failure returns earlier and leaves
    // the dialog open.
    accept();
}

void LogoSettingsWindow::discardChanges()
{
    // Closes without writing settings. A picture already chosen stays remembered, so a later Save
    // in another instance of the dialog still stores it.
    reject();
}
