/*
 * Shows one line of text and a progress bar for a running download. The panel stays hidden until
 * ReadoutSession emits progress, and a progressReset hides it again. showProgress rebuilds both
 * the text and the bar on every call.
 */
#include "ui/scale/downloadprogress.h"

#include "core/db/appcontext.h"
#include "core/scale/readoutsession.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

DownloadProgressPanel::DownloadProgressPanel(AppContext& dm, ReadoutSession& session, QWidget* parent)
    : QFrame(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("pnlProgress"));
    m_progressLabel = new QLabel(this);
    m_progressLabel->setObjectName(QStringLiteral("lblProgress"));
    m_pbBlocks = new QProgressBar(this);
    m_pbBlocks->setObjectName(QStringLiteral("pbBlocks"));
    m_pbBlocks->setTextVisible(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_progressLabel, 1);
    row->addWidget(m_pbBlocks, 1);
    // The panel is hidden at start; the first progress signal shows it.
    hide();

    connect(&session, &ReadoutSession::progress, this, &DownloadProgressPanel::showProgress);
    connect(&session, &ReadoutSession::progressReset, this, &QWidget::hide);
}

void DownloadProgressPanel::showProgress(int k, int n, int parsed, int expected, int blocks)
{
    show();
    // A series shown by a double click on the header list is no part of a storing run: no "k of n".
    const QString weighings =
        m_dm.tr(QStringLiteral("%1 von %2 Wägungen, Blöcke %3"))
            .arg(QString::number(parsed), QString::number(expected), QString::number(blocks));
    m_progressLabel->setText(n > 0 ? m_dm.tr(QStringLiteral("Messreihe %1 von %2: %3"))
                                         .arg(QString::number(k), QString::number(n), weighings)
                                   : weighings);
    // The range is at least 0..1, because a 0..0 range would make QProgressBar show a busy
    // indicator. The value is clamped to that range. For example, expected 0 and parsed 0 gives
    // range 0..1 and value 0, and parsed 120 of expected 100 shows a full bar.
    m_pbBlocks->setRange(0, qMax(1, expected));
    m_pbBlocks->setValue(qMin(parsed, qMax(1, expected)));
}
