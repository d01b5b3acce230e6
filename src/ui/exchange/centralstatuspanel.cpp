/*
 * Shows one wrapped, selectable status text, in red when it reports a failure, and runs the
 * connection check whose outcome it displays. checkConnection() starts a CentralCheck task and
 * holds a wait cursor while it runs. When the task calls back, it shows the check's text and emits
 * checked().
 */
#include "ui/exchange/centralstatuspanel.h"

#include "core/app/waitcursor.h"
#include "core/central/centralcheck.h"
#include "core/db/appcontext.h"

#include <QLabel>
#include <QVBoxLayout>

CentralStatusPanel::CentralStatusPanel(AppContext& dm, QWidget* parent) : QWidget(parent), m_dm(dm)
{
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lblStatus"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Three lines of height are reserved so the layout does not jump when a longer message
    // arrives.
    m_text->setMinimumHeight(m_text->fontMetrics().lineSpacing() * 3);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_text);
}

void CentralStatusPanel::setStatus(const QString& text, bool good)
{
    m_text->setText(text);
    m_text->setStyleSheet(good ? QString() : QStringLiteral("color: #a00000;"));
}

QString CentralStatusPanel::text() const
{
    return m_text->text();
}

void CentralStatusPanel::checkConnection(const CentralConfig& config)
{
    setStatus(m_dm.tr(QStringLiteral("Verbinde mit %1 …")).arg(config.target()));
    m_check = CentralCheck::probe(config, [this](const QString& s) { return m_dm.tr(s); });
    // The wait cursor lives as long as this pointer, and the callback resets it when the check
    // ends.
    m_wait = std::make_unique<WaitCursor>();
    m_check.start([this] {
        m_wait.reset();
        const CentralCheck c = m_check.result();
        setStatus(c.text, c.ok);
        Q_EMIT checked(c.ok);
    });
}
