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
    lb_sn = new QLineEdit(this);
    lb_sn->setObjectName(QStringLiteral("lb_sn"));
    label->setBuddy(lb_sn);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnput = new QPushButton(m_dm.tr(QStringLiteral("Speichern")), this);
    btnput->setObjectName(QStringLiteral("btnput"));
    btncancel = new QPushButton(m_dm.tr(QStringLiteral("Abbrechen")), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnput);
    bottom->addWidget(btncancel);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(top);
    box->addWidget(label);
    box->addWidget(lb_sn);
    box->addWidget(Memo1, 1);
    box->addLayout(bottom);

    connect(btnput, &QPushButton::clicked, this, &ResetScaleWindow::requestReset);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);
}

ResetScaleWindow::~ResetScaleWindow() = default;

void ResetScaleWindow::requestReset()
{
    if (lb_sn->text().isEmpty()) {
        Memo1->appendPlainText(m_dm.tr(QStringLiteral("Bitte das Feld ausfüllen!")));
        return;
    }
    // The request under way is dropped for the new one, as is the upload that sends it.
    m_request = {};
    m_upload = std::make_unique<CloudUpload>(m_dm, m_dm.translator(), m_dm.eventLog(), m_dialogs);
    m_request = m_upload->resetScale(lb_sn->text());
    m_request.start([this] {
        const QString line = m_request.result();
        if (!line.isNull()) Memo1->appendPlainText(line);
        Q_EMIT requestFinished();
    });
}
