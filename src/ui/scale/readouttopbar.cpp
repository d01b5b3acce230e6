/*
 * Builds the top row of the readout window and keeps it in step with the session. The status label
 * follows statusText, and the port box is refilled from portsListed and follows portSelected. The
 * date box starts at today and the version label starts hidden; reset puts both back to that.
 */
#include "ui/scale/readouttopbar.h"

#include "core/app/clock.h"
#include "core/scale/portaddress.h"
#include "core/scale/readoutsession.h"
#include "core/scale/scalelink.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace {

QDate today()
{
    // Today comes from the app's Clock, not from the system date directly.
    return Clock::instance().now().date();
}

} // namespace

ReadoutTopBar::ReadoutTopBar(ReadoutSession& session, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlTop"));
    setFrameShape(QFrame::StyledPanel);
    m_seriesStatusLabel = new QLabel(this);
    m_seriesStatusLabel->setObjectName(QStringLiteral("lblIDStatus"));
    QFont bold = m_seriesStatusLabel->font();
    bold.setBold(true);
    m_seriesStatusLabel->setFont(bold);
    m_dtpDate = new QDateEdit(today(), this);
    m_dtpDate->setObjectName(QStringLiteral("dtpDate"));
    // Shown for reference only; the date cannot be edited.
    m_dtpDate->setEnabled(false);
    m_versionLabel = new QLabel(QStringLiteral("VN"), this);
    m_versionLabel->setObjectName(QStringLiteral("lblvn"));
    m_versionLabel->hide();
    m_portChoice = new QComboBox(this);
    m_portChoice->setObjectName(QStringLiteral("cbPorts"));
    m_portChoice->hide();
    auto* row = new QHBoxLayout(this);
    row->addWidget(m_seriesStatusLabel, 1);
    row->addWidget(m_portChoice);
    row->addWidget(m_dtpDate);
    row->addWidget(m_versionLabel);

    connect(&session, &ReadoutSession::statusText, m_seriesStatusLabel, &QLabel::setText);
    connect(&session, &ReadoutSession::portsListed, this, [this](const QStringList& ports) {
        m_portChoice->clear();
        for (const QString& p : ports)
            m_portChoice->addItem(PortAddress::parse(p).displayName(), p);
    });
    // The session's index selects the entry directly, so it has to match the order of the last
    // listed ports.
    connect(&session, &ReadoutSession::portSelected, m_portChoice, &QComboBox::setCurrentIndex);
}

void ReadoutTopBar::reset()
{
    m_seriesStatusLabel->clear();
    // Hides the port box but leaves its entries in place.
    m_portChoice->hide();
    m_dtpDate->setDate(today());
    m_versionLabel->hide();
}

void ReadoutTopBar::showVersion(const QString& text, bool makeVisible)
{
    m_versionLabel->setText(text);
    if (makeVisible) m_versionLabel->show();
}
