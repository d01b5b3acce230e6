#include "ui/printout/aboutbox.h"

#include "core/app/appinfo.h"
#include "core/app/shell.h"
#include "core/db/datamodule.h"
#include "core/printout/branding.h"
#include "core/printout/builtinpictures.h"
#include "core/printout/datamatrix.h"
#include "ui/printout/printout.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

bool openWithShell(const QString& url)
{
    if (Shell* s = Shell::instance()) return s->openUrl(url);
    return QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

QFont linkFont(QFont f, bool hover)
{
    f.setItalic(true);
    f.setUnderline(true);
    f.setBold(hover);
    return f;
}

} // namespace

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignHCenter);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
    setFont(linkFont(font(), false));
}

void LinkLabel::setHover(bool on)
{
    setFont(linkFont(font(), on));
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void LinkLabel::enterEvent(QEnterEvent* e)
{
    setHover(true);
    QLabel::enterEvent(e);
}

void LinkLabel::leaveEvent(QEvent* e)
{
    setHover(false);
    QLabel::leaveEvent(e);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && !text().isEmpty())
        Q_EMIT clicked(text());
    QLabel::mouseReleaseEvent(e);
}

TfrmAbout::TfrmAbout(Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(m_dm.tr(QStringLiteral("Über das Programm")));
    setFixedSize(443, 394);
    auto* top = new QVBoxLayout(this);
    top->setSpacing(2);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(435, 108);
    Image1->setAlignment(Qt::AlignCenter);
    top->addWidget(Image1, 0, Qt::AlignHCenter);

    auto line = [&](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignHCenter);
        top->addWidget(l);
        return l;
    };
    lblCompany = line("lblCompany");
    QFont bold = lblCompany->font();
    bold.setBold(true);
    lblCompany->setFont(bold);
    lblStreet = line("lblStreet");
    lblTown = line("lblTown");
    lblCountry = line("lblCountry");
    lblTel = line("lblTel");
    lblMail = new LinkLabel(this);
    lblMail->setObjectName(QStringLiteral("lblMail"));
    top->addWidget(lblMail);
    lblWeb = new LinkLabel(this);
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    top->addWidget(lblWeb);

    // The space the lines leave in the fixed box is shared above and below the program lines,
    // so that neither half of the box stands empty.
    top->addStretch(1);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    top->addWidget(Bevel1);

    QFont program = font();
    program.setItalic(true);
    program.setPixelSize(16);
    for (QLabel** l : {&lblTool, &lblLibrary, &lblDatabase, &lblClosing}) {
        *l = line(l == &lblTool       ? "lblTool"
                  : l == &lblLibrary  ? "lblLibrary"
                  : l == &lblDatabase ? "lblDatabase"
                                      : "lblClosing");
        (*l)->setFont(program);
    }
    top->addStretch(1);

    connect(lblMail, &LinkLabel::clicked, this, &TfrmAbout::mailClick);
    connect(lblWeb, &LinkLabel::clicked, this, &TfrmAbout::webClick);
    builtInLines();
}

QString TfrmAbout::sqliteVersion()
{
    return Tdm::sqliteVersion();
}

void TfrmAbout::builtInLines()
{
    // The maker's lines and the program lines; a brand replaces the contact lines on activation.
    const BrandInfo& b = Branding::brand(Branding::Maker);
    Image1->setPixmap(
        QPixmap::fromImage(BuiltinPictures::windowLogo(Branding::Maker)
                               .scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    lblCompany->setText(b.company);
    lblStreet->setText(b.street);
    lblTown->setText(b.town);
    lblCountry->setText(b.country);
    lblTel->setText(m_dm.tr(QStringLiteral("Tel. %1")).arg(b.telephone));
    lblMail->setText(b.email);
    lblWeb->setText(b.web);
    lblTool->setText(QStringLiteral("Floka ") + AppInfo::fileVersionText() + QStringLiteral(", Qt ") +
                     QString::fromLatin1(qVersion()));
    DataMatrix::load(); // bound once per process; normally already at start-up
    const QString dmtx = DataMatrix::version();
    lblLibrary->setText(QStringLiteral("libdmtx: ") + (dmtx.isEmpty() ? QStringLiteral("-") : dmtx));
    const QString sqlite = sqliteVersion();
    lblDatabase->setText(QStringLiteral("SQLite: ") + (sqlite.isEmpty() ? QStringLiteral("-") : sqlite));
    lblClosing->setText(QStringLiteral("\u00a9 ") + b.closingLine);
}

void TfrmAbout::showEvent(QShowEvent* e)
{
    FormActivate();
    QDialog::showEvent(e);
}

void TfrmAbout::FormActivate()
{
    const QString distributor = Branding::distributorValue();
    Printout::InfoDistributor(this, Branding::CheckDistributor(distributor), Printout::LogoWindow::About,
                              Image1);
    const Branding::AboutLines a = Branding::aboutLines(distributor);
    if (!a.applies) return;
    lblCompany->setText(a.company);
    lblStreet->setText(a.street);
    lblTown->setText(a.town);
    lblCountry->setText(a.country);
    lblTel->setText(a.telephone);
    lblMail->setText(a.email);
    lblWeb->setText(a.web);
    if (!a.closingCompany.isEmpty()) lblClosing->setText(QStringLiteral("\u00a9 ") + a.closingCompany);
}

void TfrmAbout::mailClick(const QString& text)
{
    openWithShell(QStringLiteral("mailto:") + text);
}

void TfrmAbout::webClick(const QString& text)
{
    openWithShell(text);
}
