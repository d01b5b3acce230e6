#include "ui/chick/chickwindow.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/chick/sinebeeper.h"
#include "core/db/datamodule.h"
#include "ui/chick/chickpanels.h"
#include "ui/chick/balancesettingswindow.h"
#include "ui/common/windowsize.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

void openChickWeighing(Tdm& dm, QWidget* mainWindow, std::function<void()> onClosed)
{
    auto* w = mainWindow->findChild<TfrmKucken*>(QStringLiteral("frmKucken"), Qt::FindDirectChildrenOnly);
    if (!w) {
        w = new TfrmKucken(dm, nullptr, mainWindow);
        QObject::connect(w, &TfrmKucken::closed, mainWindow, std::move(onClosed));
    }
    w->show();
    w->raise();
    w->activateWindow();
}

TfrmKucken::TfrmKucken(Tdm& dm, Beeper* beeper, QWidget* parent) : QMainWindow(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmKucken"));
    setWindowFlag(Qt::Window);
    if (!beeper) {
        // Silence is no error worth a box.
        auto* sine = new SineBeeper([this](const QString& line) { m_dm.logIfPossible(line); });
        m_ownBeeper.reset(sine);
        beeper = sine;
    }
    m_session = std::make_unique<ChickSession>(dm, dm.dialogs(), *beeper);

    auto* central = new QWidget(this);
    m_control = new ChickControlPanel(central);
    m_live = new ChickLivePanel(central);
    m_series = new ChickSeriesPanel(central);
    m_stats = new ChickStatsPanel(central);
    m_stats->hide();
    auto* split = new QSplitter(Qt::Horizontal, central);
    split->addWidget(m_series);
    split->addWidget(m_stats);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* col = new QVBoxLayout(central);
    col->addWidget(m_control);
    col->addWidget(m_live);
    col->addWidget(split, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("statusVersion"));
    statusBar()->addWidget(m_version);

    buildMenus();
    connectSession();
    connectControls();
    translate();
    WindowSize::restore(this, Keys::WindowChick, QSize(1100, 680));
}

TfrmKucken::~TfrmKucken()
{
    m_session->FormClose();
}

template <typename F> void TfrmKucken::guarded(F&& fn)
{
    try {
        fn();
    } catch (const FlokaError& e) {
        m_dm.dialogs().showError(e.text());
    }
}

TfrmEinstellung& TfrmKucken::configuration()
{
    if (!m_config) m_config = new TfrmEinstellung(m_dm, *m_session, this);
    return *m_config;
}

void TfrmKucken::buildMenus()
{
    mnuEinstellungen = menuBar()->addMenu(QString());
    mnuEinstellungen->setObjectName(QStringLiteral("Einstellungen1"));
    actKonfiguration = mnuEinstellungen->addAction(QString());
    actKonfiguration->setObjectName(QStringLiteral("Konfiguration1"));
    // The hidden debug entry shows itself with the debug tools; its short-cut lives on the
    // window, because a hidden entry takes no short-cut.
    Debug1 = mnuEinstellungen->addAction(QStringLiteral("Debug"));
    Debug1->setObjectName(QStringLiteral("Debug1"));
    Debug1->setVisible(false);
    auto* debugKey = new QAction(this);
    debugKey->setObjectName(QStringLiteral("Debug1Shortcut"));
    debugKey->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10));
    debugKey->setShortcutContext(Qt::WindowShortcut);
    addAction(debugKey);
    connect(actKonfiguration, &QAction::triggered, this,
            [this] { guarded([this] { configuration().exec(); }); });
    connect(Debug1, &QAction::triggered, this, [this] { Debug1Click(); });
    connect(debugKey, &QAction::triggered, this, [this] { Debug1Click(); });
}

void TfrmKucken::connectSession()
{
    ChickSession* s = m_session.get();
    connect(s, &ChickSession::statusChanged, m_live->lblstatus, &QLabel::setText);
    connect(s, &ChickSession::liveWeight, m_live->lbllivegewicht,
            [label = m_live->lbllivegewicht](const QString& t) {
                label->setProperty("noWeight", false);
                label->setText(t);
            });
    connect(s, &ChickSession::stateShown, this,
            [this](int st) { m_live->Label18->setText(QString::number(st)); });
    connect(s, &ChickSession::brutto, m_live->lblbrutto, &QLabel::setText);
    connect(s, &ChickSession::results, this, [this](const QString& avg, const QString& net) {
        m_live->lblavgproei->setText(avg);
        m_live->lblgewichteier->setText(net);
    });
    connect(s, &ChickSession::logLine, m_series->Memo2, &QPlainTextEdit::appendPlainText);
    connect(s, &ChickSession::modeChanged, this, [this](const QString& mode) {
        m_control->showMode(mode, [this](const QString& t) { return m_dm.tr(t); });
    });
    connect(s, &ChickSession::versionLine, m_version, &QLabel::setText);
    connect(s, &ChickSession::seriesListChanged, this, [this] { guarded([this] { showdb(); }); });
}

void TfrmKucken::connectControls()
{
    ChickControlPanel* c = m_control;
    connect(c->etara, &QLineEdit::textChanged, this, [this](const QString& t) { m_session->setTareText(t); });
    connect(c->estall, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_session->setHouseText(t); });
    connect(c->bntTara, &QPushButton::clicked, this, [this] { guarded([this] { bntTaraClick(); }); });
    connect(c->Button2, &QPushButton::clicked, this,
            [this] { guarded([this] { m_session->StatusEnde(); }); });
    connect(c->btnend, &QPushButton::clicked, this, [this] { btnendClick(); });
    connect(c->btnmode, &QPushButton::clicked, this, [this] { guarded([this] { btnmodeClick(); }); });
    connect(c->Button1, &QPushButton::toggled, m_stats, &QWidget::setVisible);
    connect(c->Button3, &QPushButton::clicked, this, [this] { guarded([this] { Button3Click(); }); });
    connect(m_stats->Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(m_series->Button6, &QPushButton::toggled, this, [this](bool on) {
        m_series->fillWidth(on);
        guarded([this] { showdb(); });
    });
}

void TfrmKucken::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (m_shown || e->spontaneous()) return;
    m_shown = true;
    guarded([this] { m_session->FormActivate(); });
}

void TfrmKucken::closeEvent(QCloseEvent* e)
{
    if (!settleCurrentSeries()) {
        e->ignore();
        return;
    }
    m_session->FormClose();
    m_shown = false;
    QMainWindow::closeEvent(e);
    Q_EMIT closed();
}

void TfrmKucken::hideEvent(QHideEvent* e)
{
    if (!e->spontaneous()) WindowSize::remember(this, Keys::WindowChick);
    QMainWindow::hideEvent(e);
}

bool TfrmKucken::settleCurrentSeries()
{
    if (!m_session->hasUnstoredWeighings()) return true;
    // Storing comes first and is the default; "stay" is the escape; discarding must be chosen.
    const int r = m_dm.dialogs().MyMessageDlg(
        m_dm.tr(QStringLiteral("Die laufende Messreihe hat %1 gewogene Küken, die noch nicht gespeichert "
                               "sind. Wollen Sie sie speichern?"))
            .arg(m_session->currentSlot().weights.size()),
        Dialogs::mtWarning, Dialogs::mbYes | Dialogs::mbCancel | Dialogs::mbAbort,
        {m_dm.tr(QStringLiteral("Speichern")), m_dm.tr(QStringLiteral("Weiter wiegen")),
         m_dm.tr(QStringLiteral("Verwerfen"))});
    if (r == Dialogs::mrYes) {
        bool stored = false;
        guarded([this, &stored] { stored = m_session->StatusEnde(); });
        return stored;
    }
    if (r == Dialogs::mrAbort) {
        m_session->discardSeries();
        return true;
    }
    return false;
}

void TfrmKucken::showdb()
{
    m_dm.showdbkern();
    m_series->setModel(m_dm.chickSeriesModel(), [this](const QString& s) { return m_dm.tr(s); });
    QItemSelectionModel* sel = m_series->dbtestkern->selectionModel();
    if (sel && !m_selectionWired) {
        m_selectionWired = true;
        connect(sel, &QItemSelectionModel::currentRowChanged, this,
                [this] { guarded([this] { showSelectedSeries(); }); });
    }
    translate();
}

void TfrmKucken::showSelectedSeries()
{
    const QModelIndex current = m_series->dbtestkern->currentIndex();
    if (!current.isValid()) return;
    const int id = m_dm.chickSeriesModel()->index(current.row(), 0).data().toInt();
    m_dm.showdbkernmeasure(id, 1.0);
    m_stats->setModel(
        m_dm.chickWeighingsModel(), [this](const QString& s) { return m_dm.tr(s); },
        [this](double g) { return m_session->weightText(g, ChickSession::kWeightDecimals); });
    const ChickSeries::Summary sum = ChickSeries::summary(m_dm, id);
    m_stats->setSummary(m_dm.tr(QStringLiteral("Anzahl: %1   Durchschnitt: %2 g"))
                            .arg(QString::number(sum.count),
                                 m_session->weightText(sum.average, ChickSession::kWeightDecimals)));
}

void TfrmKucken::translate()
{
    const ChickTr tr = [this](const QString& s) { return m_dm.tr(s); };
    setWindowTitle(m_dm.tr(QStringLiteral("Kükenwiegung")));
    mnuEinstellungen->setTitle(m_dm.tr(QStringLiteral("Einstellungen")));
    actKonfiguration->setText(m_dm.tr(QStringLiteral("Konfiguration")));
    m_control->translate(tr);
    m_live->translate(tr);
    m_series->translate(tr);
    m_stats->translate(tr);
    m_control->showMode(m_session->mode(), tr);
    // Texts shown later, so that they have their entries before they are first shown.
    m_dm.tr(QStringLiteral("Wollen Sie die Waage tarieren?"));
    m_dm.tr(QStringLiteral("Sind Sie sicher, dass Sie das Programm beenden wollen?"));
    m_dm.tr(QStringLiteral("Waage nicht gefunden"));
    m_dm.tr(QStringLiteral("Comport nicht gefunden"));
}

void TfrmKucken::bntTaraClick()
{
    const int r =
        m_dm.dialogs().MyMessageDlg(m_dm.tr(QStringLiteral("Wollen Sie die Waage tarieren?")),
                                    Dialogs::mtWarning, Dialogs::mbYes | Dialogs::mbCancel,
                                    {m_dm.tr(QStringLiteral("Ja")), m_dm.tr(QStringLiteral("Abbrechen"))});
    if (r == Dialogs::mrYes) m_session->send_command_tara();
}

void TfrmKucken::btnendClick()
{
    // Weighed chicks make closing a question about them, asked as the window closes.
    if (m_session->hasUnstoredWeighings()) {
        close();
        return;
    }
    const int r = m_dm.dialogs().MyMessageDlg(
        m_dm.tr(QStringLiteral("Sind Sie sicher, dass Sie das Programm beenden wollen?")), Dialogs::mtWarning,
        Dialogs::mbYes | Dialogs::mbCancel,
        {m_dm.tr(QStringLiteral("Ja")), m_dm.tr(QStringLiteral("Abbrechen"))});
    if (r == Dialogs::mrYes) close();
}

void TfrmKucken::btnmodeClick()
{
    m_session->SetMode(m_session->mode());
}

void TfrmKucken::Button3Click()
{
    QString answer;
    if (!m_dm.dialogs().InputQuery(QStringLiteral("Anzahl Daten einlesen"), QStringLiteral("los"), answer,
                                   Dialogs::Reference::Other))
        return;
    bool ok = false;
    const int count = answer.trimmed().toInt(&ok);
    if (!ok)
        throw FlokaError(m_dm.tr(QStringLiteral("'%1' ist kein gültiger ganzzahliger Wert")).arg(answer));
    m_session->TestData(count);
}

void TfrmKucken::Button9Click()
{
    m_dm.dialogs().showMessage(m_session->GetTimeZone());
}

void TfrmKucken::Debug1Click()
{
    const bool on = !Debug1->isVisible();
    Debug1->setVisible(on);
    m_control->Button3->setVisible(on);
    m_live->Label18->setVisible(on);
}
