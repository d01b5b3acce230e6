#include "ui/scale/readoutdebugbar.h"

#include "core/scale/readoutsession.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ReadoutDebugBar::ReadoutDebugBar(ReadoutSession& session, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlspook"));
    setFrameShape(QFrame::StyledPanel);
    m_btnTranslate = new QPushButton(QStringLiteral("Translate"), this);
    m_btnTranslate->setObjectName(QStringLiteral("btnTranslate"));
    m_lbldebugs = new QLabel(this);
    m_lbldebugs->setObjectName(QStringLiteral("lbldebugs"));
    m_btnSpeichern = new QPushButton(this);
    m_btnSpeichern->setObjectName(QStringLiteral("btnSpeichern"));
    // Recovery for the technician: the scale's whole list, and every series the database lacks.
    m_btnAlleSpeichern = new QPushButton(QStringLiteral("Alle fehlenden speichern"), this);
    m_btnAlleSpeichern->setObjectName(QStringLiteral("btnAlleSpeichern"));
    m_lblvvn = new QLabel(this);
    m_lblvvn->setObjectName(QStringLiteral("lblvvn"));
    m_lblOffset = new QLabel(this);
    m_lblOffset->setObjectName(QStringLiteral("lblOffset"));
    m_lbltemp = new QLabel(this);
    m_lbltemp->setObjectName(QStringLiteral("lbltemp"));
    m_btnClose = new QPushButton(QStringLiteral("Close"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* row = new QHBoxLayout(this);
    row->addWidget(m_btnTranslate);
    row->addWidget(m_lbldebugs, 1);
    row->addWidget(m_btnSpeichern);
    row->addWidget(m_btnAlleSpeichern);
    row->addWidget(m_lblvvn);
    row->addWidget(m_lblOffset);
    row->addWidget(m_lbltemp);
    row->addWidget(m_btnClose);

    connect(&session, &ReadoutSession::offsetText, m_lblOffset, &QLabel::setText);
    connect(&session, &ReadoutSession::debugLabel, m_lbldebugs, &QLabel::setText);
    connect(&session, &ReadoutSession::newDataLabel, m_lbltemp, &QLabel::setText);
    connect(m_btnTranslate, &QPushButton::clicked, this, &ReadoutDebugBar::translateClicked);
    connect(m_btnSpeichern, &QPushButton::clicked, this, &ReadoutDebugBar::storeClicked);
    connect(m_btnAlleSpeichern, &QPushButton::clicked, this, &ReadoutDebugBar::storeAllMissingClicked);
    connect(m_btnClose, &QPushButton::clicked, this, &ReadoutDebugBar::closeClicked);
}

void ReadoutDebugBar::setStatus(const QString& text)
{
    m_lbldebugs->setText(text);
}

void ReadoutDebugBar::setJobsEnabled(bool on)
{
    m_btnSpeichern->setEnabled(on);
    m_btnAlleSpeichern->setEnabled(on);
}

void ReadoutDebugBar::retranslate()
{
    m_btnSpeichern->setText(QStringLiteral("Speichern"));
}
