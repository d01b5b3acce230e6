#include "ui/main/mainwindow.h"

#include "core/app/appinfo.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/db/datamodule.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>

TfrmMain::TfrmMain(Tdm& dm, QWidget* parent) : QMainWindow(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Floka"));
    resize(1280, 800);

    m_series = new QTableView(this);
    m_series->setObjectName(QStringLiteral("dbtestseries"));
    m_series->setModel(&m_dm.fd_testseries);
    m_series->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_series->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_series->verticalHeader()->hide();
    m_series->setAlternatingRowColors(true);
    setCentralWidget(m_series);

    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("statusVersion"));
    statusBar()->addWidget(m_version, 1);
    reload();
}

void TfrmMain::reload()
{
    try {
        m_dm.Showtestseries();
        m_series->setColumnHidden(0, true);
        m_series->setColumnWidth(1, 80);
    } catch (const FlokaError& e) {
        m_dm.dialogs().showError(e.text());
    }
    m_version->setText(AppInfo::versionLine(m_dm.tr(QStringLiteral("Version")), m_dm.tr(QStringLiteral("vom"))));
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    try {
        m_dm.log(QStringLiteral("Programm beendet"));
        m_dm.log(QStringLiteral("-----------------------------------------------------"));
    } catch (const FlokaError& err) {
        m_dm.dialogs().showError(err.text());
    }
    e->accept();
}
