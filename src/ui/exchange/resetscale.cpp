/*
 * Dialog that asks the cloud service to reset a scale by its serial number and keeps a running log
 * of the answers. When the field is empty, requestReset() appends a hint to the log. Otherwise it
 * starts a CloudUpload request, appends the answer line when the task calls back, and then emits
 * requestFinished().
 */
#include "ui/exchange/resetscale.h"

#include "core/db/appcontext.h"
#include "core/exchange/cloudupload.h"
#include "ui/common/titlepanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ResetScaleWindow::ResetScaleWindow(AppContext& dm, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmResetScale"));
    // The window is made when it is opened, so its texts are translated once, here.
    setWindowTitle(m_dm.tr(QStringLiteral("Waage zurücksetzen")));
    setFixedSize(240, 416);

    QFrame* top = titlePanel(m_dm.tr(QStringLiteral("Waage zurücksetzen")), this);

    auto* label = new QLabel(m_dm.tr(QStringLiteral("Seriennummer")), this);
    m_serialEdit = new QLineEdit(this);
    m_serialEdit->setObjectName(QStringLiteral("lb_sn"));
    label->setBuddy(m_serialEdit);
    m_answers = new QPlainTextEdit(this);
    m_answers->setObjectName(QStringLiteral("Memo1"));
    // No wrapping and permanent scroll bars keep each answer on one line of the log, however long.
    m_answers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_answers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_answers->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_sendButton = new QPushButton(m_dm.tr(QStringLiteral("Speichern")), this);
    m_sendButton->setObjectName(QStringLiteral("btnput"));
    m_cancelButton = new QPushButton(m_dm.tr(QStringLiteral("Abbrechen")), this);
    m_cancelButton->setObjectName(QStringLiteral("btncancel"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_sendButton);
    bottom->addWidget(m_cancelButton);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(top);
    box->addWidget(label);
    box->addWidget(m_serialEdit);
    box->addWidget(m_answers, 1);
    box->addLayout(bottom);

    connect(m_sendButton, &QPushButton::clicked, this, &ResetScaleWindow::requestReset);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

ResetScaleWindow::~ResetScaleWindow() = default;

void ResetScaleWindow::requestReset()
{
    if (m_serialEdit->text().isEmpty()) {
        // The hint is appended to the log rather than shown separately, so earlier answers stay
        // visible.
        m_answers->appendPlainText(m_dm.tr(QStringLiteral("Bitte das Feld ausfüllen!")));
        return;
    }
    // The request under way is dropped for the new one, as is the upload that sends it.
    m_request = {};
    m_upload = std::make_unique<CloudUpload>(m_dm, m_dm.translator(), m_dm.eventLog(), m_dialogs);
    m_request = m_upload->resetScale(m_serialEdit->text());
    m_request.start([this] {
        const QString line = m_request.result();
        // A null line adds nothing, but requestFinished() is still emitted, so a caller can tell
        // the request has ended.
        if (!line.isNull()) m_answers->appendPlainText(line);
        Q_EMIT requestFinished();
    });
}
