#include "ui/scale/downloadprogress.h"

#include "core/db/datamodule.h"
#include "core/scale/readoutsession.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

DownloadProgressPanel::DownloadProgressPanel(Tdm& dm, ReadoutSession& session, QWidget* parent)
    : QFrame(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("pnlProgress"));
    m_lblProgress = new QLabel(this);
    m_lblProgress->setObjectName(QStringLiteral("lblProgress"));
    m_pbBlocks = new QProgressBar(this);
    m_pbBlocks->setObjectName(QStringLiteral("pbBlocks"));
    m_pbBlocks->setTextVisible(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_lblProgress, 1);
    row->addWidget(m_pbBlocks, 1);
    hide();

    connect(&session, &ReadoutSession::progress, this, &DownloadProgressPanel::showProgress);
    connect(&session, &ReadoutSession::progressReset, this, &QWidget::hide);
}

void DownloadProgressPanel::showProgress(int k, int n, int parsed, int expected, int blocks)
{
    show();
    // A series shown by a double click on the header list is no part of a storing run: no "k of n".
    const QString series =
        n > 0 ? m_dm.tr(QStringLiteral("Messreihe %1 von %2")).arg(k).arg(n) + QStringLiteral(": ")
              : QString();
    m_lblProgress->setText(series + m_dm.tr(QStringLiteral("%1 von %2 Wägungen")).arg(parsed).arg(expected) +
                           QStringLiteral(", ") + m_dm.tr(QStringLiteral("Blöcke")) + QLatin1Char(' ') +
                           QString::number(blocks));
    m_pbBlocks->setRange(0, qMax(1, expected));
    m_pbBlocks->setValue(qMin(parsed, qMax(1, expected)));
}
