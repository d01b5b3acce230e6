/*
 * Builds a fixed-size About dialog: a logo and contact lines above a rule, and below it the
 * program lines with the versions of the program, Qt, the DataMatrix library and SQLite. The
 * constructor fills everything from the built-in maker brand; each showing calls activate, which
 * puts the distributor's logo in place and, where its about lines apply, its contact lines over
 * the maker's. The mail and web lines are LinkLabels whose clicks open a mailto link or the
 * address, through the shell where one exists, or the desktop's default handler otherwise.
 */
#include "ui/printout/aboutbox.h"

#include "core/app/appinfo.h"
#include "core/app/shell.h"
#include "core/db/database.h"
#include "core/i18n/translator.h"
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
    // Without a shell, QUrl::fromUserInput turns a bare web address into a full URL for the
    // desktop.
    if (Shell* s = Shell::instance()) return s->openUrl(url);
    return QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

QFont linkFont(QFont f, bool hover)
{
    f.setItalic(true);
    f.setUnderline(true);
    // Italic and underline stay on; only the weight follows the hover.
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
    // The label's current font goes in, so its size and family are kept.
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
    // A release outside the label, after dragging off it, is no click, and an empty line reports
    // nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && !text().isEmpty())
        Q_EMIT clicked(text());
    QLabel::mouseReleaseEvent(e);
}

AboutBox::AboutBox(Translator& translator, QWidget* parent) : QDialog(parent), m_translator(translator)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(m_translator.translate(QStringLiteral("Über das Programm")));
    setFixedSize(443, 394);
    auto* top = new QVBoxLayout(this);
    top->setSpacing(2);

    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("Image1"));
    // The logo's size is fixed before builtInLines scales the picture to it.
    m_logo->setFixedSize(435, 108);
    m_logo->setAlignment(Qt::AlignCenter);
    top->addWidget(m_logo, 0, Qt::AlignHCenter);

    auto line = [&](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignHCenter);
        top->addWidget(l);
        return l;
    };
    m_company = line("lblCompany");
    QFont bold = m_company->font();
    bold.setBold(true);
    m_company->setFont(bold);
    m_street = line("lblStreet");
    m_town = line("lblTown");
    m_country = line("lblCountry");
    m_telephone = line("lblTel");
    m_mail = new LinkLabel(this);
    m_mail->setObjectName(QStringLiteral("lblMail"));
    top->addWidget(m_mail);
    m_web = new LinkLabel(this);
    m_web->setObjectName(QStringLiteral("lblWeb"));
    top->addWidget(m_web);

    // The space the lines leave in the fixed box is shared above and below the program lines,
    // so that neither half of the box stands empty.
    top->addStretch(1);
    m_rule = new QFrame(this);
    m_rule->setObjectName(QStringLiteral("Bevel1"));
    m_rule->setFrameShape(QFrame::HLine);
    m_rule->setFrameShadow(QFrame::Sunken);
    top->addWidget(m_rule);

    QFont program = font();
    program.setItalic(true);
    // A pixel size keeps the program lines the same height whatever the screen's DPI setting.
    program.setPixelSize(16);
    m_tool = line("lblTool");
    m_library = line("lblLibrary");
    m_database = line("lblDatabase");
    m_closing = line("lblClosing");
    for (QLabel* l : {m_tool, m_library, m_database, m_closing})
        l->setFont(program);
    top->addStretch(1);

    connect(m_mail, &LinkLabel::clicked, this, &AboutBox::mailClick);
    connect(m_web, &LinkLabel::clicked, this, &AboutBox::webClick);
    builtInLines();
}

QString AboutBox::sqliteVersion()
{
    return Database::sqliteVersion();
}

void AboutBox::builtInLines()
{
    // The maker's lines and the program lines; a brand replaces the contact lines on activation.
    const BrandInfo& b = Branding::brand(Branding::Maker);
    m_logo->setPixmap(
        QPixmap::fromImage(BuiltinPictures::windowLogo(Branding::Maker)
                               .scaled(m_logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_company->setText(b.company);
    m_street->setText(b.street);
    m_town->setText(b.town);
    m_country->setText(b.country);
    m_telephone->setText(m_translator.translate(QStringLiteral("Tel. %1")).arg(b.telephone));
    m_mail->setText(b.email);
    m_web->setText(b.web);
    m_tool->setText(QStringLiteral("Floka ") + AppInfo::fileVersionText() + QStringLiteral(", Qt ") +
                    QString::fromLatin1(qVersion()));
    DataMatrix::load(); // bound once per process; normally already at start-up
    const QString dmtx = DataMatrix::version();
    // A library that reports no version shows a dash.
    m_library->setText(QStringLiteral("libdmtx: ") + (dmtx.isEmpty() ? QStringLiteral("-") : dmtx));
    const QString sqlite = sqliteVersion();
    m_database->setText(QStringLiteral("SQLite: ") + (sqlite.isEmpty() ? QStringLiteral("-") : sqlite));
    m_closing->setText(QStringLiteral("\u00a9 ") + b.closingLine);
}

void AboutBox::showEvent(QShowEvent* e)
{
    // Runs on every showing, so a distributor chosen since the last one is picked up before the
    // box appears.
    activate();
    QDialog::showEvent(e);
}

void AboutBox::activate()
{
    const QString distributor = Branding::distributorValue();
    Printout::InfoDistributor(this, Branding::CheckDistributor(distributor), Printout::LogoWindow::About,
                              m_logo);
    const Branding::AboutLines a = Branding::aboutLines(distributor);
    // Without distributor lines that apply, the lines already in the labels stay.
    if (!a.applies) return;
    m_company->setText(a.company);
    m_street->setText(a.street);
    m_town->setText(a.town);
    m_country->setText(a.country);
    m_telephone->setText(a.telephone);
    m_mail->setText(a.email);
    m_web->setText(a.web);
    // An empty closing company keeps the closing line already shown.
    if (!a.closingCompany.isEmpty()) m_closing->setText(QStringLiteral("\u00a9 ") + a.closingCompany);
}

void AboutBox::mailClick(const QString& text)
{
    // The shown text is the address that follows the mailto prefix.
    openWithShell(QStringLiteral("mailto:") + text);
}

void AboutBox::webClick(const QString& text)
{
    openWithShell(text);
}
