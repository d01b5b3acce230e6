#include "ui/exchange/resetscale.h"

#include "core/exchange/cloudupload.h"
#include "ui/common/titlepanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmResetScale::TfrmResetScale(Tdm& dm, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmResetScale"));
    setWindowTitle(QStringLiteral("frmResetScale"));
    setFixedSize(240, 416);

    QFrame* top = titlePanel(QStringLiteral("Reset Scale"), this);

    auto* label = new QLabel(QStringLiteral("Seriennummer"), this);
    lb_sn = new QLineEdit(this);
    lb_sn->setObjectName(QStringLiteral("lb_sn"));
    label->setBuddy(lb_sn);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnput = new QPushButton(QStringLiteral("Speichern"), this);
    btnput->setObjectName(QStringLiteral("btnput"));
    btncancel = new QPushButton(QStringLiteral("Abbrechen"), this);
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

    connect(btnput, &QPushButton::clicked, this, &TfrmResetScale::btnputClick);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmResetScale::btnputClick()
{
    if (lb_sn->text().isEmpty()) {
        Memo1->appendPlainText(QStringLiteral("Bitte das Feld ausfüllen!"));
        return;
    }
    CloudUpload up(m_dm, m_dialogs);
    const QString line = up.resetScale(lb_sn->text());
    if (!line.isNull())
        Memo1->appendPlainText(line);
}
