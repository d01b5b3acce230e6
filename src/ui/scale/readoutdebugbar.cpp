/*
 * Builds the debug row of the readout window: one horizontal line of buttons and labels, each with
 * its own object name. The session's offset, debug and new-data texts go straight into three
 * labels. The four buttons only re-emit their clicks as the bar's own signals, leaving the work to
 * whoever listens. setStatus writes to the same label as the session's debugLabel signal, so
 * whichever comes last shows.
 */
#include "ui/scale/readoutdebugbar.h"

#include "core/scale/readoutsession.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ReadoutDebugBar::ReadoutDebugBar(ReadoutSession& session, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlspook"));
    setFrameShape(QFrame::StyledPanel);
    m_translateButton = new QPushButton(QStringLiteral("Translate"), this);
    m_translateButton->setObjectName(QStringLiteral("btnTranslate"));
    m_debugLabel = new QLabel(this);
    m_debugLabel->setObjectName(QStringLiteral("lbldebugs"));
    m_storeButton = new QPushButton(this);
    m_storeButton->setObjectName(QStringLiteral("btnSpeichern"));
    // Recovery for the technician: the scale's whole list, and every series the database lacks.
    m_storeAllMissingButton = new QPushButton(QStringLiteral("Alle fehlenden speichern"), this);
    m_storeAllMissingButton->setObjectName(QStringLiteral("btnAlleSpeichern"));
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("lblvvn"));
    m_offsetLabel = new QLabel(this);
    m_offsetLabel->setObjectName(QStringLiteral("lblOffset"));
    m_tempLabel = new QLabel(this);
    m_tempLabel->setObjectName(QStringLiteral("lbltemp"));
    m_closeButton = new QPushButton(QStringLiteral("Close"), this);
    m_closeButton->setObjectName(QStringLiteral("btnClose"));
    auto* row = new QHBoxLayout(this);
    row->addWidget(m_translateButton);
    // Stretch 1: the debug label takes the spare width of the row.
    row->addWidget(m_debugLabel, 1);
    row->addWidget(m_storeButton);
    row->addWidget(m_storeAllMissingButton);
    row->addWidget(m_versionLabel);
    row->addWidget(m_offsetLabel);
    row->addWidget(m_tempLabel);
    row->addWidget(m_closeButton);

    connect(&session, &ReadoutSession::offsetText, m_offsetLabel, &QLabel::setText);
    connect(&session, &ReadoutSession::debugLabel, m_debugLabel, &QLabel::setText);
    // The session's new-data text lands in the label named lbltemp.
    connect(&session, &ReadoutSession::newDataLabel, m_tempLabel, &QLabel::setText);
    connect(m_translateButton, &QPushButton::clicked, this, &ReadoutDebugBar::translateClicked);
    connect(m_storeButton, &QPushButton::clicked, this, &ReadoutDebugBar::storeClicked);
    connect(m_storeAllMissingButton, &QPushButton::clicked, this, &ReadoutDebugBar::storeAllMissingClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &ReadoutDebugBar::closeClicked);
}

void ReadoutDebugBar::setStatus(const QString& text)
{
    m_debugLabel->setText(text);
}

void ReadoutDebugBar::setJobsEnabled(bool on)
{
    // Both store buttons switch together; Translate and Close stay usable.
    m_storeButton->setEnabled(on);
    m_storeAllMissingButton->setEnabled(on);
}

void ReadoutDebugBar::retranslate()
{
    // Only the store button gets its text here, and it is always the German one; the other buttons
    // keep the texts set in the constructor.
    m_storeButton->setText(QStringLiteral("Speichern"));
}

void ReadoutDebugBar::showVersion(const QString& text, bool makeVisible)
{
    m_versionLabel->setText(text);
    // With makeVisible false the visibility is left as it is, so a hidden label gets the new text
    // but stays hidden.
    if (makeVisible) m_versionLabel->show();
}
