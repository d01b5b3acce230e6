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
    return Clock::instance().now().date();
}

} // namespace

ReadoutTopBar::ReadoutTopBar(ReadoutSession& session, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlTop"));
    setFrameShape(QFrame::StyledPanel);
    m_lblIDStatus = new QLabel(this);
    m_lblIDStatus->setObjectName(QStringLiteral("lblIDStatus"));
    QFont bold = m_lblIDStatus->font();
    bold.setBold(true);
    m_lblIDStatus->setFont(bold);
    m_dtpDate = new QDateEdit(today(), this);
    m_dtpDate->setObjectName(QStringLiteral("dtpDate"));
    m_dtpDate->setEnabled(false);
    m_lblvn = new QLabel(QStringLiteral("VN"), this);
    m_lblvn->setObjectName(QStringLiteral("lblvn"));
    m_lblvn->hide();
    m_cbPorts = new QComboBox(this);
    m_cbPorts->setObjectName(QStringLiteral("cbPorts"));
    m_cbPorts->hide();
    auto* row = new QHBoxLayout(this);
    row->addWidget(m_lblIDStatus, 1);
    row->addWidget(m_cbPorts);
    row->addWidget(m_dtpDate);
    row->addWidget(m_lblvn);

    connect(&session, &ReadoutSession::statusText, m_lblIDStatus, &QLabel::setText);
    connect(&session, &ReadoutSession::portsListed, this, [this](const QStringList& ports) {
        m_cbPorts->clear();
        for (const QString& p : ports)
            m_cbPorts->addItem(PortAddress::parse(p).displayName(), p);
    });
    connect(&session, &ReadoutSession::portSelected, m_cbPorts, &QComboBox::setCurrentIndex);
}

void ReadoutTopBar::reset()
{
    m_lblIDStatus->clear();
    m_cbPorts->hide();
    m_dtpDate->setDate(today());
    m_lblvn->hide();
}
