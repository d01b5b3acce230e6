#include "ui/main/mainwindow.h"

#include "core/app/appinfo.h"
#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/datamodule.h"
#include "core/db/sqldate.h"
#include "core/exchange/cloudupload.h"
#include "core/exchange/csvexport.h"
#include "core/i18n/translator.h"
#include "core/i18n/uilocale.h"
#include "core/printout/branding.h"
#include "ui/chick/kuckenwindow.h"
#include "ui/common/flags.h"
#include "ui/exchange/cloudgeraet.h"
#include "ui/exchange/resetscale.h"
#include "ui/exchange/uploadprogresspanel.h"
#include "ui/flocks/flocks.h"
#include "ui/i18n/translatoreditor.h"
#include "ui/main/fieldtablemodel.h"
#include "ui/main/histogramview.h"
#include "ui/printout/printout.h"
#include "ui/report/druckvorschau.h"
#include "ui/scale/scalewindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QString kSeparatorLine = QStringLiteral("-----------------------------------------------------");

// Dates as the selected UI language writes them in short.
QString shortDate(const QDate& d)
{
    return UiLanguage::shortDate(d);
}

QString localDate(const QVariant& v)
{
    const QDate d = SqlDate::dateFromVariant(v);
    return d.isValid() ? shortDate(d) : v.toString();
}

QString localDateTime(const QVariant& v)
{
    const QDateTime dt = SqlDate::fromVariant(v);
    if (!dt.isValid())
        return v.toString();
    return shortDate(dt.date()) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
}

QFrame* panel(const QString& name, QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

} // namespace

TfrmMain::TfrmMain(Tdm& dm, QWidget* parent)
    : QMainWindow(parent), m_dm(dm), m_dialogs(dm.dialogs()), m_eval(dm), m_maint(dm, dm.dialogs()),
      m_gen(dm, dm.dialogs())
{
    Q_INIT_RESOURCE(common);
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Floka"));
    resize(1280, 800);
    buildUi();
    buildMenus();
    m_activated = false;
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TfrmMain::onFocusWindowChanged);
}

TfrmMain::~TfrmMain() = default;

template <typename F>
void TfrmMain::guarded(F&& fn)
{
    try {
        fn();
    } catch (const FlokaError& e) {
        m_dialogs.showError(e.text());
    } catch (const std::exception& e) {
        m_dialogs.showError(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------------------------------------
// Layout

void TfrmMain::buildUi()
{
    // Tool bar: reading, printing, export, the three filters, the gender choice.
    auto* tb = new QToolBar(this);
    tb->setObjectName(QStringLiteral("ToolBar1"));
    tb->setMovable(false);
    tb->setIconSize(QSize(28, 28));
    tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::TopToolBarArea, tb);

    actScale = new QAction(QIcon(QStringLiteral(":/ui/icons/scale.svg")), QString(), this);
    actScale->setObjectName(QStringLiteral("scale_wage"));
    actPrint = new QAction(QIcon(QStringLiteral(":/ui/icons/print.svg")), QString(), this);
    actPrint->setObjectName(QStringLiteral("btnprint"));
    actExport = new QAction(QIcon(QStringLiteral(":/ui/icons/export.svg")), QString(), this);
    actExport->setObjectName(QStringLiteral("MTool"));
    auto addButton = [&](QAction* a) {
        auto* b = new QToolButton(tb);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setObjectName(a->objectName() + QStringLiteral("Button"));
        tb->addWidget(b);
        return b;
    };
    m_btnScale = addButton(actScale);
    m_btnPrint = addButton(actPrint);
    m_btnExport = addButton(actExport);
    m_btnExport->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tb->addSeparator();

    auto filter = [&](QLabel*& label, QComboBox*& box, const QString& name) {
        auto* w = new QWidget(tb);
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(6, 0, 6, 0);
        l->setSpacing(1);
        label = new QLabel(w);
        box = new QComboBox(w);
        box->setObjectName(name);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setMinimumContentsLength(9);
        label->setBuddy(box);
        l->addWidget(label);
        l->addWidget(box);
        tb->addWidget(w);
    };
    filter(m_lblSn, cbfilterbox, QStringLiteral("cbfilterbox"));
    filter(m_lblStall, cbfilterboxstall, QStringLiteral("cbfilterboxstall"));
    filter(m_lblFarm, cbfilterfarm, QStringLiteral("cbfilterfarm"));
    connect(cbfilterbox, &QComboBox::activated, this, [this] { guarded([this] { cbfilterboxClick(); }); });
    connect(cbfilterboxstall, &QComboBox::activated, this, [this] { guarded([this] { cbfilterboxstallClick(); }); });
    connect(cbfilterfarm, &QComboBox::activated, this, [this] { guarded([this] { cbfilterfarmClick(); }); });
    tb->addSeparator();

    rg_geschlecht = new QGroupBox(tb);
    rg_geschlecht->setObjectName(QStringLiteral("rg_geschlecht"));
    auto* gl = new QHBoxLayout(rg_geschlecht);
    gl->setContentsMargins(8, 2, 8, 2);
    rb_weiblich = new QRadioButton(QStringLiteral("♀"), rg_geschlecht);
    rb_weiblich->setObjectName(QStringLiteral("rb_weiblich"));
    rb_mannlich = new QRadioButton(QStringLiteral("♂"), rg_geschlecht);
    rb_mannlich->setObjectName(QStringLiteral("rb_mannlich"));
    rb_alle = new QRadioButton(QStringLiteral("⚤"), rg_geschlecht);
    rb_alle->setObjectName(QStringLiteral("rb_alle"));
    for (QRadioButton* rb : {rb_weiblich, rb_mannlich, rb_alle}) {
        QFont f = rb->font();
        f.setPointSize(f.pointSize() + 3);
        rb->setFont(f);
        gl->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, [this] { guarded([this] { reload(); }); });
    }
    rb_weiblich->setChecked(true);
    tb->addWidget(rg_geschlecht);

    auto* spacer = new QWidget(tb);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tb->addWidget(spacer);
    m_logo = new QLabel(tb);
    m_logo->setObjectName(QStringLiteral("Image1"));
    tb->addWidget(m_logo);
    FastEnglish = new QToolButton(tb);
    FastEnglish->setObjectName(QStringLiteral("FastEnglish"));
    FastEnglish->setIcon(flagIcon(UiLanguage::English));
    FastEnglish->setIconSize(QSize(30, 20));
    FastEnglish->setText(QStringLiteral("English"));
    FastEnglish->setToolTip(QStringLiteral("English"));
    FastEnglish->setAutoRaise(true);
    connect(FastEnglish, &QToolButton::clicked, this, [this] { guarded([this] { FastEnglishClick(); }); });
    // A tool bar shows or hides its widgets through their actions.
    m_fastEnglishAction = tb->addWidget(FastEnglish);

    // Test-series list.
    dbtestseries = new QTableView(this);
    dbtestseries->setObjectName(QStringLiteral("dbtestseries"));
    m_seriesModel = new FieldTableModel(&m_dm.fd_testseries, this);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    m_seriesModel->setColumns({
        {QStringLiteral("date(t.date)"), QString(), Qt::AlignLeft | Qt::AlignVCenter, localDate},
        {QStringLiteral("description"), QString(), Qt::AlignLeft | Qt::AlignVCenter, {}},
        {QStringLiteral("dev_sn"), QString(), right, {}},
        {QStringLiteral("houses_id"), QString(), right, {}},
        {QStringLiteral("farms_id"), QString(), right, {}},
        {QStringLiteral("testseries_id"), QString(), right, {}},
        {QStringLiteral("_id"), QString(), right, {}},
    });
    dbtestseries->setModel(m_seriesModel);
    dbtestseries->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbtestseries->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbtestseries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbtestseries->verticalHeader()->hide();
    dbtestseries->verticalHeader()->setDefaultSectionSize(24);
    dbtestseries->setAlternatingRowColors(true);
    dbtestseries->horizontalHeader()->setHighlightSections(false);
    dbtestseries->setColumnHidden(6, true);
    dbtestseries->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbtestseries, &QTableView::clicked, this, [this] { guarded([this] { dbtestseriesCellClick(); }); });
    connect(dbtestseries, &QTableView::customContextMenuRequested, this, &TfrmMain::seriesPopup);
    connect(dbtestseries->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                for (const QModelIndex& i : deselected.indexes())
                    if (i.column() == 0)
                        m_selectionOrder.removeAll(m_seriesModel->value(i.row(), QStringLiteral("_id")).toInt());
                for (const QModelIndex& i : selected.indexes())
                    if (i.column() == 0) {
                        const int id = m_seriesModel->value(i.row(), QStringLiteral("_id")).toInt();
                        if (!m_selectionOrder.contains(id))
                            m_selectionOrder << id;
                    }
            });
    connect(m_seriesModel, &QAbstractItemModel::modelReset, this, [this] { m_selectionOrder.clear(); });
    // Keyboard moves, Shift+arrows and right-clicks change the selection without a click: the
    // evaluation follows shortly after (a held arrow key does not recompute every row), and
    // every action catches up at once before it runs.
    m_followTimer = new QTimer(this);
    m_followTimer->setSingleShot(true);
    m_followTimer->setInterval(150);
    connect(m_followTimer, &QTimer::timeout, this, [this] { guarded([this] { followSelection(); }); });
    connect(dbtestseries->selectionModel(), &QItemSelectionModel::selectionChanged, m_followTimer,
            qOverload<>(&QTimer::start));
    connect(dbtestseries->selectionModel(), &QItemSelectionModel::currentRowChanged, m_followTimer,
            qOverload<>(&QTimer::start));

    // Statistics panel.
    Pnlstat = panel(QStringLiteral("Pnlstat"), this);
    auto* sl = new QVBoxLayout(Pnlstat);
    gbstatistic = new QLabel(Pnlstat);
    gbstatistic->setObjectName(QStringLiteral("gbstatistic"));
    QFont hf = gbstatistic->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 3);
    gbstatistic->setFont(hf);
    statistikgrid1 = new QTableWidget(4, 5, Pnlstat);
    statistikgrid1->setObjectName(QStringLiteral("statistikgrid1"));
    statistikgrid1->horizontalHeader()->hide();
    statistikgrid1->verticalHeader()->hide();
    statistikgrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    statistikgrid1->setSelectionMode(QAbstractItemView::NoSelection);
    statistikgrid1->setFocusPolicy(Qt::NoFocus);
    statistikgrid1->setShowGrid(true);
    statistikgrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statistikgrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statistikgrid1->horizontalHeader()->setStretchLastSection(true);
    statistikgrid1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lbldate = new QLabel(Pnlstat);
    lbldate->setObjectName(QStringLiteral("lbldate"));
    lblMinTime = new QLabel(Pnlstat);
    lblMinTime->setObjectName(QStringLiteral("lblMinTime"));
    lblMaxTime = new QLabel(Pnlstat);
    lblMaxTime->setObjectName(QStringLiteral("lblMaxTime"));
    auto* times = new QHBoxLayout;
    times->addWidget(lbldate);
    times->addSpacing(24);
    times->addWidget(lblMinTime);
    times->addWidget(lblMaxTime);
    times->addStretch();
    sl->addWidget(gbstatistic);
    sl->addWidget(statistikgrid1);
    sl->addLayout(times);
    sl->addStretch();

    // Weighing list.
    pnldbgrid = panel(QStringLiteral("pnldbgrid"), this);
    auto* ml = new QVBoxLayout(pnldbgrid);
    ml->setContentsMargins(0, 0, 0, 0);
    dbmeasurements = new QTableView(pnldbgrid);
    dbmeasurements->setObjectName(QStringLiteral("dbmeasurements"));
    m_measModel = new FieldTableModel(&m_dm.fd_measurements, this);
    m_measModel->setColumns({
        {QStringLiteral("number"), QString(), right, {}},
        {QStringLiteral("timestamp"), QString(), Qt::AlignLeft | Qt::AlignVCenter, localDateTime},
        {QStringLiteral("value"), QString(), right, {}},
        {QStringLiteral("mt"), QString(), right, {}},
        {QStringLiteral("g"), QString(), Qt::AlignCenter, {}},
        {QStringLiteral("gender1"), QString(), right, {}},
        {QStringLiteral("testseries_id"), QString(), right, {}},
        {QStringLiteral("_id"), QString(), right, {}},
    });
    dbmeasurements->setModel(m_measModel);
    dbmeasurements->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbmeasurements->setSelectionMode(QAbstractItemView::SingleSelection);
    dbmeasurements->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbmeasurements->verticalHeader()->hide();
    dbmeasurements->verticalHeader()->setDefaultSectionSize(24);
    dbmeasurements->setAlternatingRowColors(true);
    dbmeasurements->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbmeasurements, &QTableView::customContextMenuRequested, this, &TfrmMain::measurementPopup);
    ml->addWidget(dbmeasurements);

    // Histogram panel.
    Pnl_Grafik_Anzeige = panel(QStringLiteral("Pnl_Grafik_Anzeige"), this);
    auto* hl = new QVBoxLayout(Pnl_Grafik_Anzeige);
    auto* top = new QHBoxLayout;
    m_lblIntervall = new QLabel(Pnl_Grafik_Anzeige);
    tenkg = new QComboBox(Pnl_Grafik_Anzeige);
    tenkg->setObjectName(QStringLiteral("tenkg"));
    tenkg->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_lblIntervall->setBuddy(tenkg);
    connect(tenkg, &QComboBox::activated, this, [this](int i) { guarded([this, i] { tenkgClick(i); }); });
    top->addWidget(m_lblIntervall);
    top->addWidget(tenkg);
    top->addStretch();
    m_histo = new HistogramView(Pnl_Grafik_Anzeige);
    m_histo->valueAt = [this](int x, int w) { return m_eval.histo.valueAt(x, w); };
    connect(m_histo, &HistogramView::leftClicked, this, [this] { guarded([this] { stepInterval(true); }); });
    connect(m_histo, &HistogramView::rightClicked, this, [this] { guarded([this] { stepInterval(false); }); });
    auto* redraw = new QTimer(this);
    redraw->setSingleShot(true);
    redraw->setInterval(120);
    connect(m_histo, &HistogramView::widthChanged, redraw, qOverload<>(&QTimer::start));
    connect(redraw, &QTimer::timeout, this, [this] {
        if (m_eval.hasData() && m_eval.I_Histo.width() != m_histo->chartWidth())
            guarded([this] { showHistogram(); });
    });
    hl->addLayout(top);
    hl->addWidget(m_histo, 1);

    // Debug panel with its button; shown in debug mode, draggable.
    pnlDebug = new QFrame(this);
    pnlDebug->setObjectName(QStringLiteral("pnlDebug"));
    pnlDebug->setFrameShape(QFrame::Box);
    pnlDebug->setStyleSheet(QStringLiteral("#pnlDebug { background: #fff3e0; }"));
    auto* dl = new QHBoxLayout(pnlDebug);
    btnDebug = new QToolButton(pnlDebug);
    btnDebug->setObjectName(QStringLiteral("btnDebug"));
    btnDebug->setText(QStringLiteral("Debug(STRG+B)"));
    dl->addWidget(btnDebug);
    pnlDebug->adjustSize();
    pnlDebug->move(20, 120);
    pnlDebug->hide();
    pnlDebug->installEventFilter(this);

    // The two rows: list and statistics above, weighings and histogram below.
    auto* upper = new QSplitter(Qt::Horizontal);
    upper->addWidget(dbtestseries);
    upper->addWidget(Pnlstat);
    upper->setStretchFactor(0, 3);
    upper->setStretchFactor(1, 2);
    auto* lower = new QSplitter(Qt::Horizontal);
    lower->addWidget(pnldbgrid);
    lower->addWidget(Pnl_Grafik_Anzeige);
    lower->setStretchFactor(0, 2);
    lower->setStretchFactor(1, 3);
    lower->setSizes({560, 840});
    upper->setSizes({820, 580});
    auto* vertical = new QSplitter(Qt::Vertical, this);
    vertical->setObjectName(QStringLiteral("splitter"));
    vertical->addWidget(upper);
    vertical->addWidget(lower);
    vertical->setStretchFactor(0, 2);
    vertical->setStretchFactor(1, 3);
    setCentralWidget(vertical);
    pnlDebug->raise();
    setTabOrder(cbfilterbox, cbfilterboxstall);
    setTabOrder(cbfilterboxstall, cbfilterfarm);
    setTabOrder(cbfilterfarm, rb_weiblich);
    setTabOrder(rb_weiblich, dbtestseries);
    setTabOrder(dbtestseries, dbmeasurements);
    setTabOrder(dbmeasurements, tenkg);

    // The upload's progress panel floats over the content while an upload runs.
    m_uploadPanel = new TUploadProgressPanel(this);
    m_uploadPanel->move(40, 160);
    m_uploadPanel->hide();

    m_status0 = new QLabel(this);
    m_status0->setObjectName(QStringLiteral("statusVersion"));
    m_status1 = new QLabel(this);
    m_status1->setObjectName(QStringLiteral("statusInfo"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(m_status0);
    statusBar()->addWidget(m_status1);

    Pnlstat->hide();
    Pnl_Grafik_Anzeige->hide();
    pnldbgrid->hide();
}

void TfrmMain::buildMenus()
{
    QMenuBar* mb = menuBar();
    mnuEinstellungen = mb->addMenu(QString());
    mnuEinstellungen->setObjectName(QStringLiteral("Einstellungen1"));
    Sprache1 = mnuEinstellungen->addMenu(QString());
    Sprache1->setObjectName(QStringLiteral("Sprache1"));
    mnuDruckoptionen = mnuEinstellungen->addMenu(QString());
    actLogo = mnuDruckoptionen->addAction(QString());
    actLogo->setObjectName(QStringLiteral("Logo1"));
    mnuUpload = mnuEinstellungen->addMenu(QString());
    actCloud = mnuUpload->addAction(QString());
    actCloud->setObjectName(QStringLiteral("Cloud1"));
    mnuEinheit = mnuEinstellungen->addMenu(QString());
    Gramm1 = mnuEinheit->addAction(QString());
    Gramm1->setObjectName(QStringLiteral("Gramm1"));
    Gramm1->setCheckable(true);
    lbs1 = mnuEinheit->addAction(QString());
    lbs1->setObjectName(QStringLiteral("lbs1"));
    lbs1->setCheckable(true);
    actKueken = mnuEinstellungen->addAction(QString());
    actKueken->setObjectName(QStringLiteral("Kkenwiegung1"));
    actAnalyse = mnuEinstellungen->addAction(QString());
    actAnalyse->setObjectName(QStringLiteral("Gewichtsanalyse1"));
    actParameter = mnuEinstellungen->addAction(QString());
    actParameter->setObjectName(QStringLiteral("Parameterndern1"));

    mnuHilfe = mb->addMenu(QStringLiteral("?"));
    actAbout = mnuHilfe->addAction(QStringLiteral("About"));
    actAbout->setObjectName(QStringLiteral("About1"));
    actManual = mnuHilfe->addAction(QStringLiteral("Manual"));
    actManual->setObjectName(QStringLiteral("Manual1"));
    actManual->setShortcut(QKeySequence::HelpContents);

    mnuAdmin = mb->addMenu(QStringLiteral("Admin"));
    mnuAdmin->setObjectName(QStringLiteral("Admin1"));
    actUploadDevice = mnuAdmin->addAction(QStringLiteral("Upload Device"));
    actUploadDevice->setObjectName(QStringLiteral("UploadDevice1"));
    actTranslator = mnuAdmin->addAction(QStringLiteral("translator"));
    actTranslator->setObjectName(QStringLiteral("translator1"));
    actTestdaten = mnuAdmin->addAction(QStringLiteral("Testdaten"));
    actTestdaten->setObjectName(QStringLiteral("Testdaten1"));
    actGaustest = mnuAdmin->addAction(QStringLiteral("Gaustest"));
    actGaustest->setObjectName(QStringLiteral("Gaustest1"));
    actResetScale = mnuAdmin->addAction(QStringLiteral("Reset Scale"));
    actResetScale->setObjectName(QStringLiteral("ResetScale"));
    mnuAdmin->menuAction()->setVisible(false);
    actTranslator->setVisible(false);

    // The hidden entry that toggles debug mode: reachable by its short-cut only.
    actHelloWorld = new QAction(QStringLiteral("Hello World"), this);
    actHelloWorld->setObjectName(QStringLiteral("HelloWorld1"));
    actHelloWorld->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    actHelloWorld->setShortcutContext(Qt::ApplicationShortcut);
    addAction(actHelloWorld);
    connect(actHelloWorld, &QAction::triggered, this, [this] { guarded([this] { HelloWorld1Click(); }); });
    connect(btnDebug, &QToolButton::clicked, actHelloWorld, &QAction::trigger);
    auto* ctrlB = new QAction(this);
    ctrlB->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    addAction(ctrlB);
    connect(ctrlB, &QAction::triggered, actHelloWorld, &QAction::trigger);

    connect(Gramm1, &QAction::triggered, this, [this] {
        guarded([this] {
            einheitladen();
            einheitspeichern(QStringLiteral("g"));
            reload();
        });
    });
    connect(lbs1, &QAction::triggered, this, [this] {
        guarded([this] {
            einheitspeichern(QStringLiteral("lbs"));
            reload();
        });
    });
    connect(actTestdaten, &QAction::triggered, this, [this] {
        guarded([this] {
            if (m_gen.testdaten())
                reload();
        });
    });
    connect(actGaustest, &QAction::triggered, this, [this] {
        guarded([this] {
            if (m_gen.gaustest())
                reload();
        });
    });

    connect(actScale, &QAction::triggered, this, [this] {
        guarded([this] {
            if (runScaleReadout(m_dm, this))
                reload();
        });
    });
    connect(actPrint, &QAction::triggered, this,
            [this] { guarded([this] { Printout::printEvaluation(m_dm, evaluation(), m_langPos, this); }); });
    connect(actLogo, &QAction::triggered, this, [this] { guarded([this] { Printout::showLogoWindow(m_dm, this); }); });
    connect(actAbout, &QAction::triggered, this, [this] { guarded([this] { Printout::showAbout(m_dm, this); }); });
    connect(actManual, &QAction::triggered, this,
            [this] { guarded([this] { Printout::openManual(&m_dm, m_langPos, this); }); });
    connect(actExport, &QAction::triggered, this,
            [this] { guarded([this] { exportSelection(m_dm, evaluation(), m_dialogs); }); });
    connect(actTranslator, &QAction::triggered, this, [this] {
        guarded([this] {
            TTransForm editor(m_dm.Translator1, m_dialogs, this);
            editor.exec();
        });
    });
    connect(actCloud, &QAction::triggered, this, [this] {
        guarded([this] {
            TCloudUpload upload(m_dm, m_dialogs, m_uploadPanel);
            upload.uploadcloudClick();
        });
    });
    connect(actUploadDevice, &QAction::triggered, this, [this] {
        guarded([this] {
            TfrmCloudGeraet w(m_dm, m_dialogs, this);
            w.exec();
        });
    });
    connect(actResetScale, &QAction::triggered, this, [this] {
        guarded([this] {
            TfrmResetScale w(m_dm, m_dialogs, this);
            w.exec();
        });
    });

    connect(actAnalyse, &QAction::triggered, this, [this] {
        guarded([this] {
            const TEvaluation& eval = evaluation();
            if (!eval.hasData())
                return;
            Flocks::runCheckIn(m_dm, eval.seriesData(currentSeriesId()), this);
            reload();
        });
    });

    connect(actKueken, &QAction::triggered, this, [this] {
        guarded([this] { openChickWeighing(m_dm, this, [this] { guarded([this] { reload(); }); }); });
    });

    // Windows that come with later work.
    for (QAction* a : {actParameter})
        a->setEnabled(false);

    // Pop-up menus of the two lists.
    m_seriesMenu = new QMenu(this);
    m_seriesMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_actDelSeries = m_seriesMenu->addAction(QString());
    m_actDelSeries->setObjectName(QStringLiteral("loeschen1"));
    m_actDelAll = m_seriesMenu->addAction(QString());
    m_actDelAll->setObjectName(QStringLiteral("AlleLschen1"));
    m_measMenu = new QMenu(this);
    m_measMenu->setObjectName(QStringLiteral("PopupMenu2"));
    m_actDelMeas = m_measMenu->addAction(QString());
    m_actDelMeas->setObjectName(QStringLiteral("loeschen"));
    m_actGender = m_measMenu->addAction(QString());
    m_actGender->setObjectName(QStringLiteral("Gender1"));
    connect(m_actDelSeries, &QAction::triggered, this, [this] {
        guarded([this] {
            // Deleting reloads the list, so the selection is taken as it stands now.
            if (currentSeriesId() > 0 && m_maint.loeschen1Click(currentSelection())) {
                reload();
                Filterauswahl2();
            }
        });
    });
    connect(m_actDelAll, &QAction::triggered, this, [this] {
        guarded([this] {
            if (m_maint.AlleLschen1Click())
                reload();
        });
    });
    connect(m_actDelMeas, &QAction::triggered, this, [this] {
        guarded([this] {
            if (m_maint.loeschenClick(currentSeriesId(), currentMeasurementId()))
                reload();
        });
    });
    connect(m_actGender, &QAction::triggered, this, [this] {
        guarded([this] {
            if (m_maint.Gender1Click(currentSeriesId(), currentMeasurementId()))
                reload();
        });
    });
}

// ---------------------------------------------------------------------------------------------
// Activation, reload, close

void TfrmMain::onFocusWindowChanged(QWindow* w)
{
    // Activation as the user sees it: the window comes back after another window of this
    // program (a modal window) had the focus, not after a message box, a menu or another
    // application.
    if (!w)
        return;
    QWindow* mine = windowHandle();
    if (w == mine) {
        QWindow* prev = m_lastFocusWindow;
        bool fromOwnWindow = false;
        if (prev && prev != mine) {
            const QWidgetList tops = QApplication::topLevelWidgets();
            for (QWidget* t : tops)
                if (t->windowHandle() == prev && !qobject_cast<QMessageBox*>(t)
                    && t->objectName() != QLatin1String("InputQueryDialog") && !(t->windowFlags() & Qt::Popup))
                    fromOwnWindow = true;
        }
        if (m_activated && fromOwnWindow)
            QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
    if (!(w->flags() & Qt::Popup))
        m_lastFocusWindow = w;
}

void TfrmMain::FormActivate()
{
    if (m_inActivation)
        return;
    m_inActivation = true;
    guarded([this] {
        QString geschlecht;
        if (!m_activated) {
            m_activated = true;
            m_eval.histo.rangeStart = 1000;
            m_eval.histo.rangeEnd = 2000;
            m_eval.histo.setItem(THistogram::InitialItem);
            m_eval.histo.lastChosenItem = THistogram::InitialItem;
            const Settings s;
            const QString lang = s.value(Keys::Lang);
            m_distributor = s.value(Keys::Distributor);
            m_scalename = s.value(Keys::Scalename);
            m_dbUpdate = s.value(Keys::DbUpdate);
            geschlecht = s.value(Keys::Geschlecht);
            m_langPos = m_dm.Translator1.SpracheStarten(lang);
            updateLanguageMarks();
        }
        // A database that did not open, or one a newer version made (read only), is not repaired.
        if (m_dbUpdate == QLatin1String("0") && m_dm.isOpen() && !m_dm.isReadOnly()) {
            m_dbUpdate.clear(); // runs once per process, and once per installation through the key
            m_dm.UpdateDatabase();
            Settings().setValue(Keys::DbUpdate, QStringLiteral("1"));
        }
        dbmeasurements->setEnabled(true);
        // The brand sets caption, logo and product name; without a brand the scale name stays.
        const int brand = Branding::CheckDistributor(m_distributor);
        const QString product = Printout::InfoDistributor(this, brand, Printout::LogoWindow::Main, m_logo);
        if (!product.isEmpty())
            m_scalename = product;
        else
            setWindowTitle(m_scalename.isEmpty() ? QStringLiteral("Floka") : m_scalename);
        m_dm.log(kSeparatorLine);
        m_dm.log(QStringLiteral("Start des Programms"));
        SprachItems();
        Filterauswahl2();
        translate();
        einheitladen();
        schriftgr_anpassen();
        filterauswahl3();
        tenkg->setCurrentIndex(THistogram::InitialItem);
        if (!geschlecht.isNull()) {
            // Anything but 1 or 2 means all weighings, and the buttons say so: a button checked
            // beside a different filter would misstate every figure.
            bool ok = false;
            int g = geschlecht.trimmed().toInt(&ok);
            if (!ok || (g != 1 && g != 2)) g = 3;
            (g == 1 ? rb_weiblich : g == 2 ? rb_mannlich : rb_alle)->setChecked(true);
        }
        reload();
        resizeEvent(nullptr);
        updateStatusBar();
    });
    m_inActivation = false;
}

bool TfrmMain::databaseAvailable()
{
    if (m_dm.isOpen()) return true;
    for (QAction* a : {actScale, actCloud, actKueken, actTestdaten, actGaustest})
        if (a) a->setEnabled(false);
    m_status1->setText(m_dm.tr(QStringLiteral("Keine Datenbank geöffnet")) + QStringLiteral(": ") +
                       QDir::toNativeSeparators(m_dm.databasePath()));
    m_status1->setToolTip(m_dm.openError());
    return false;
}

void TfrmMain::reload()
{
    if (!databaseAvailable()) {
        translate();
        updateStatusBar();
        return;
    }
    // The listing repeats the row click on its first row, which computes statistics and
    // histogram of the new current row.
    Filterauswahl();
    Filterauswahl2();
    filterauswahl3();
    schriftgr_anpassen();
    tenkg->setCurrentIndex(m_eval.histo.lastChosenItem);
    cbfilterbox->setCurrentIndex(0);
    cbfilterboxstall->setCurrentIndex(0);
    translate();
    updateStatusBar();
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    guarded([this] {
        Settings().setValue(Keys::Geschlecht, QString::number(CheckGender()));
        m_dm.log(QStringLiteral("Programm beendet"));
        m_dm.log(kSeparatorLine);
    });
    e->accept();
}

void TfrmMain::resizeEvent(QResizeEvent* e)
{
    if (e)
        QMainWindow::resizeEvent(e);
    // Two status-bar panels of equal width.
    const int w = width() / 2;
    m_status0->setFixedWidth(qMax(0, w - 8));
    m_status1->setFixedWidth(qMax(0, w - 8));
}

void TfrmMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The first activation follows the first showing, once the window has its size.
    if (!m_activated && !m_firstActivationQueued) {
        m_firstActivationQueued = true;
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void TfrmMain::openReportFile(const QString& path)
{
    guarded([this, &path] {
        TDruckVorschau preview(m_dialogs, this);
        preview.setStartFile(path);
        preview.exec();
    });
}

void TfrmMain::updateStatusBar()
{
    // The file date as the lists write dates: the UI language's short form with four-digit years.
    m_status0->setText(m_dm.tr(QStringLiteral("Version")) + QLatin1Char(' ') + AppInfo::fileVersionText()
                       + QStringLiteral(" - ") + m_dm.tr(QStringLiteral("vom")) + QLatin1Char(' ')
                       + shortDate(AppInfo::fileDate()));
}

// ---------------------------------------------------------------------------------------------
// Listing and selection

int TfrmMain::currentSeriesId() const
{
    const QModelIndex i = dbtestseries->currentIndex();
    return i.isValid() ? m_seriesModel->value(i.row(), QStringLiteral("_id")).toInt() : 0;
}

int TfrmMain::currentMeasurementId() const
{
    const QModelIndex i = dbmeasurements->currentIndex();
    return i.isValid() ? m_measModel->value(i.row(), QStringLiteral("_id")).toInt() : 0;
}

QStringList TfrmMain::get_houses() const
{
    QStringList r;
    for (int id : m_selectionOrder)
        for (int row = 0; row < m_seriesModel->rowCount(); ++row)
            if (m_seriesModel->value(row, QStringLiteral("_id")).toInt() == id) {
                r << m_seriesModel->value(row, QStringLiteral("houses_id")).toString();
                break;
            }
    return r;
}

void TfrmMain::selectFirstRowOnly()
{
    dbtestseries->selectionModel()->clearSelection();
    m_selectionOrder.clear();
    if (m_seriesModel->rowCount() > 0)
        dbtestseries->selectionModel()->setCurrentIndex(m_seriesModel->index(0, 0), QItemSelectionModel::NoUpdate);
    dbtestseries->setColumnWidth(1, qMax(80, dbtestseries->columnWidth(1)));
}

void TfrmMain::Filterauswahl()
{
    m_dm.Showtestseries();
    selectFirstRowOnly();
    dbtestseriesCellClick();
}

void TfrmMain::cbfilterboxClick()
{
    m_dm.ShowtestseriesBySn(cbfilterbox->currentIndex() > 0 ? cbfilterbox->currentText() : QString());
    selectFirstRowOnly();
    dbtestseriesCellClick();
}

void TfrmMain::cbfilterboxstallClick()
{
    std::optional<int> house;
    if (cbfilterboxstall->currentIndex() > 0)
        house = cbfilterboxstall->currentText().toInt();
    m_dm.ShowtestseriesByHouse(house);
    selectFirstRowOnly();
    dbtestseriesCellClick();
}

void TfrmMain::cbfilterfarmClick()
{
    std::optional<int> farm;
    if (cbfilterfarm->currentIndex() > 0)
        farm = cbfilterfarm->currentText().toInt();
    m_dm.ShowtestseriesByFarm(farm);
    selectFirstRowOnly();
    dbtestseriesCellClick();
}

void TfrmMain::Filterauswahl2()
{
    const QString alle = m_dm.tr(QStringLiteral("Alle"));
    if (!databaseAvailable()) {
        for (QComboBox* box : {cbfilterbox, cbfilterboxstall, cbfilterfarm}) {
            box->clear();
            box->addItem(alle);
        }
        return;
    }
    const std::pair<QComboBox*, Tdm::FilterColumn> boxes[] = {{cbfilterbox, Tdm::FilterColumn::SerialNumber},
                                                              {cbfilterboxstall, Tdm::FilterColumn::House},
                                                              {cbfilterfarm, Tdm::FilterColumn::Farm}};
    for (const auto& [box, column] : boxes) {
        box->clear();
        box->addItem(alle);
        try {
            box->addItems(m_dm.filterValues(column));
        } catch (const FlokaError& e) {
            m_dialogs.showMessage(e.text());
        }
        box->setCurrentIndex(0);
    }
}

void TfrmMain::filterauswahl3()
{
    const QStringList captions = m_eval.intervalCaptions();
    const int keep = tenkg->currentIndex();
    tenkg->clear();
    tenkg->addItems(captions);
    tenkg->setCurrentIndex(keep >= 0 && keep < captions.size() ? keep : m_eval.histo.lastChosenItem);
}

int TfrmMain::CheckGender() const
{
    if (rb_alle->isChecked())
        return 3;
    if (rb_mannlich->isChecked())
        return 2;
    return 1;
}

void TfrmMain::einheitladen()
{
    m_unit = TUnit::load();
    applyUnitChecks();
}

void TfrmMain::applyUnitChecks()
{
    if (m_unit.isPounds()) {
        lbs1->setChecked(true);
        Gramm1->setChecked(false);
    } else if (m_unit.name == QLatin1String("g")) {
        Gramm1->setChecked(true);
        lbs1->setChecked(false);
    }
}

void TfrmMain::einheitspeichern(const QString& unitget)
{
    if ((unitget == QLatin1String("g") && m_unit.isPounds()) ||
        (unitget == QLatin1String("lbs") && !m_unit.isPounds()))
        TUnit::save(unitget);
    einheitladen();
    if (m_eval.hasData()) {
        m_eval.sel = currentSelection();
        m_eval.loadDBData(true);
    }
}

Selection TfrmMain::currentSelection() const
{
    Selection s;
    QList<int> rows;
    for (const QModelIndex& i : dbtestseries->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    for (int r : rows)
        s.selectedIds << m_seriesModel->value(r, QStringLiteral("_id")).toInt();
    s.currentId = currentSeriesId();
    s.gender = CheckGender();
    s.unit = m_unit;
    return s;
}

const TEvaluation& TfrmMain::evaluation()
{
    followSelection();
    return m_eval;
}

void TfrmMain::followSelection()
{
    m_followTimer->stop();
    if (!(currentSelection() == m_eval.sel)) dbtestseriesCellClick();
}

void TfrmMain::dbtestseriesCellClick()
{
    m_followTimer->stop();
    einheitladen();
    m_eval.sel = currentSelection();
    m_eval.onRowClick(true);
    showHistogram();
    schriftgr_anpassen();
    const QModelIndex cur = dbtestseries->currentIndex();
    if (cur.isValid())
        dbtestseries->selectionModel()->setCurrentIndex(m_seriesModel->index(cur.row(), 5), QItemSelectionModel::NoUpdate);
    dbtestseries->horizontalScrollBar()->setValue(0);
    translate();
    updatePanels();
}

void TfrmMain::updatePanels()
{
    const bool on = m_eval.hasData();
    Pnlstat->setVisible(on);
    Pnl_Grafik_Anzeige->setVisible(on);
    pnldbgrid->setVisible(on);

    const TStatBlock block = m_eval.statBlock(m_langPos);
    QFont f = statistikgrid1->font();
    f.setPointSize(block.fontSize);
    statistikgrid1->setFont(f);
    for (int r = 0; r < block.rows; ++r)
        for (int c = 0; c < block.cols; ++c) {
            auto* item = new QTableWidgetItem(block.cell(r, c));
            if (c == 1 || c == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            statistikgrid1->setItem(r, c, item);
        }
    const QList<int> widths = block.columnWidths(f);
    for (int c = 0; c < widths.size(); ++c)
        statistikgrid1->setColumnWidth(c, widths.at(c));
    const int rowH = QFontMetrics(f).height() + 8;
    for (int r = 0; r < block.rows; ++r)
        statistikgrid1->setRowHeight(r, rowH);
    statistikgrid1->setFixedHeight(rowH * block.rows + 2 * statistikgrid1->frameWidth());
    // The whole block stays readable: the panel grows to the grid rather than scrolling it.
    int gridW = 2 * statistikgrid1->frameWidth();
    for (int c = 0; c < block.cols; ++c)
        gridW += statistikgrid1->columnWidth(c);
    statistikgrid1->setMinimumWidth(gridW);
    lbldate->setText(m_eval.lbldate);
    lblMinTime->setText(m_eval.lblMinTime);
    lblMaxTime->setText(m_eval.lblMaxTime);
}

void TfrmMain::applySeriesGridLayout()
{
    // The list's own widths, widened where a title or a date would not fit the font in use.
    const QFontMetrics fm(dbtestseries->font());
    const QFontMetrics hm(dbtestseries->horizontalHeader()->font());
    const int widths[] = {88, 80, 144, 100, 90, 171};
    for (int col = 0; col < 6; ++col) {
        const QString title = m_seriesModel->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        int w = qMax(widths[col], hm.horizontalAdvance(title) + 20);
        if (col == 0)
            w = qMax(w, fm.horizontalAdvance(shortDate(QDate(2088, 12, 28))) + 16);
        dbtestseries->setColumnWidth(col, w);
    }
}

void TfrmMain::applyWeighingGridLayout()
{
    const bool german = m_langPos == UiLanguage::German;
    // Number, time stamp and weight wide enough for their longest text in the list's font.
    const QFontMetrics fm(dbmeasurements->font());
    const QFontMetrics hm(dbmeasurements->horizontalHeader()->font());
    auto fit = [&](int col, const QString& sample) {
        const QString title = m_measModel->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        dbmeasurements->setColumnWidth(col, qMax(fm.horizontalAdvance(sample), hm.horizontalAdvance(title)) + 20);
    };
    fit(0, QStringLiteral("88888"));
    fit(1, localDateTime(QDateTime(QDate(2088, 12, 28), QTime(18, 58, 58))));
    fit(2, QStringLiteral("88888.888"));
    dbmeasurements->setColumnWidth(4, german ? 120 : 80);
    const bool multi = m_eval.sel.currentId > 0 && !m_eval.CheckMulti(m_eval.sel.currentId);
    dbmeasurements->setColumnHidden(3, !multi);
    if (multi)
        dbmeasurements->setColumnWidth(3, german ? 80 : 180);
    for (int c : {5, 6, 7})
        dbmeasurements->setColumnHidden(c, true);
    const bool pounds = m_eval.sel.unit.isPounds();
    m_measModel->setFormat(2, [pounds](const QVariant& v) {
        // "####0" and "####0.000": no thousands separator, the locale's decimal separator.
        QLocale loc;
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        return pounds ? loc.toString(v.toDouble(), 'f', 3) : loc.toString(qRound64(v.toDouble()));
    });
}

void TfrmMain::showHistogram()
{
    if (m_eval.I_Histo.width() != m_histo->chartWidth())
        m_eval.zeichnegrafik(m_histo->chartWidth(), m_distributor);
    m_histo->setImages(m_eval.I_Histo, m_eval.I_arrow);
    m_histo->setLeftArrowsVisible(m_eval.histo.leftOverflow);
    m_histo->setRightArrowsVisible(m_eval.histo.rightOverflow);
}

void TfrmMain::tenkgClick(int index)
{
    m_eval.checkBorderHisto(9, index);
    m_eval.histo.lastChosenItem = m_eval.histo.item();
    showHistogram();
}

void TfrmMain::stepInterval(bool left)
{
    const bool moved = left ? m_eval.histo.stepLeft() : m_eval.histo.stepRight();
    if (moved) {
        tenkg->setCurrentIndex(m_eval.histo.item());
        m_eval.checkBorderHisto(9, m_eval.histo.item());
        m_eval.histo.lastChosenItem = m_eval.histo.item();
        showHistogram();
    }
    if (m_eval.histo.atFirst())
        m_histo->setLeftArrowsVisible(false);
    if (m_eval.histo.atLast())
        m_histo->setRightArrowsVisible(false);
}

// ---------------------------------------------------------------------------------------------
// Language, fonts, captions

void TfrmMain::updateLanguageMarks()
{
    // Dates and numbers everywhere the user reads them follow the UI language.
    QLocale::setDefault(UiLanguage::locale(m_langPos));
    Sprache1->setIcon(flagIcon(m_langPos));
    m_fastEnglishAction->setVisible(m_langPos != UiLanguage::English);
    for (int i = 0; i < m_langActions.size(); ++i)
        m_langActions.at(i)->setChecked(i == m_langPos);
}

void TfrmMain::SprachItems()
{
    LanguageList* list = m_dm.Translator1.Sprache();
    if (m_langActions.isEmpty() && list) {
        for (int i = 0; i < list->count(); ++i) {
            QAction* a = Sprache1->addAction(flagIcon(i), list->item(i));
            a->setObjectName(QStringLiteral("Sprache%1").arg(i));
            a->setCheckable(true);
            connect(a, &QAction::triggered, this, [this, a] {
                guarded([this, a] {
                    QString caption = a->text();
                    caption.remove(QLatin1Char('&'));
                    a->setText(caption);
                    const int pos = m_dm.Translator1.positionOfCaption(caption);
                    if (pos >= 0)
                        SpracheSetzen(pos);
                });
            });
            m_langActions << a;
        }
    }
    if (list)
        list->setCurrentIndex(m_langPos);
    m_dm.Translator1.Laden();
    updateLanguageMarks();
    updateStatusBar();
}

void TfrmMain::SpracheSetzen(int position)
{
    m_langPos = position;
    m_dm.Translator1.Sprache()->setCurrentIndex(position);
    m_dm.log(QStringLiteral("Sprache: ") + QString::number(position));
    m_dm.Translator1.Laden();
    UiLanguage::SpracheSpeichern(position);
    // One reload is enough: a second one (after an evaluated row) would list and compute the
    // same again.
    reload();
    updateLanguageMarks();
}

void TfrmMain::FastEnglishClick()
{
    if (m_langPos == UiLanguage::English)
        return;
    m_langPos = UiLanguage::English;
    SpracheSetzen2();
    m_fastEnglishAction->setVisible(false);
}

void TfrmMain::SpracheSetzen2()
{
    for (QAction* a : m_langActions)
        a->setChecked(false);
    m_dm.Translator1.Sprache()->setCurrentIndex(m_langPos);
    m_dm.log(QStringLiteral("Sprache: ") + QString::number(m_langPos));
    m_dm.Translator1.Laden();
    translate();
    UiLanguage::SpracheSpeichern(m_langPos);
    updateLanguageMarks();
    if (m_eval.hasData()) {
        cbfilterboxstallClick();
        cbfilterboxClick();
        schriftgr_anpassen();
    }
}

void TfrmMain::schriftgr_anpassen()
{
    const bool ruEs = m_langPos == UiLanguage::Russian || m_langPos == UiLanguage::Spanish;
    const bool enLbs = m_langPos == UiLanguage::English && m_unit.isPounds();
    auto setSize = [](QWidget* w, int pt) {
        QFont f = w->font();
        f.setPointSize(pt);
        w->setFont(f);
    };
    for (QWidget* w : {static_cast<QWidget*>(m_btnScale), static_cast<QWidget*>(m_btnPrint), static_cast<QWidget*>(m_lblSn),
                       static_cast<QWidget*>(m_lblStall), static_cast<QWidget*>(m_lblFarm),
                       static_cast<QWidget*>(m_lblIntervall)})
        setSize(w, ruEs ? 14 : 15);
    for (QWidget* w : {lbldate, lblMinTime, lblMaxTime})
        setSize(w, ruEs ? 13 : (enLbs ? 14 : 15));
    for (QTableView* v : {dbtestseries, dbmeasurements}) {
        setSize(v, ruEs ? 10 : 11);
        setSize(v->horizontalHeader(), ruEs ? 13 : 16);
        v->verticalHeader()->setDefaultSectionSize(QFontMetrics(v->font()).height() + 8);
    }
    applySeriesGridLayout();
    applyWeighingGridLayout();
}

void TfrmMain::translate()
{
    actScale->setText(m_dm.tr(QStringLiteral("Waage einlesen")));
    actPrint->setText(m_dm.tr(QStringLiteral("Drucken")));
    actExport->setText(m_dm.tr(QStringLiteral("Exportieren")));
    actExport->setToolTip(m_dm.tr(QStringLiteral("Exportieren")));
    m_lblSn->setText(m_dm.tr(QStringLiteral("Seriennummer")));
    m_lblStall->setText(m_dm.tr(QStringLiteral("Stall-Nr")));
    m_lblFarm->setText(m_dm.tr(QStringLiteral("Farm-Nr")));
    rg_geschlecht->setTitle(m_dm.tr(QStringLiteral("Geschlecht")));
    rb_weiblich->setToolTip(m_dm.tr(QStringLiteral("Weiblich")));
    rb_mannlich->setToolTip(m_dm.tr(QStringLiteral("Männlich")));
    rb_alle->setToolTip(m_dm.tr(QStringLiteral("Alle")));
    m_lblIntervall->setText(m_dm.tr(QStringLiteral("Intervall")));
    const QString alle = m_dm.tr(QStringLiteral("Alle"));
    for (QComboBox* b : {cbfilterbox, cbfilterboxstall, cbfilterfarm})
        if (b->count() > 0)
            b->setItemText(0, alle);

    m_seriesModel->setTitle(0, m_dm.tr(QStringLiteral("Datum")));
    m_seriesModel->setTitle(1, m_dm.tr(QStringLiteral("Herde")));
    m_seriesModel->setTitle(2, m_dm.tr(QStringLiteral("Seriennummer")));
    m_seriesModel->setTitle(3, m_dm.tr(QStringLiteral("Stall-Nr")));
    m_seriesModel->setTitle(4, m_dm.tr(QStringLiteral("Farm-Nr")));
    m_seriesModel->setTitle(5, m_dm.tr(QStringLiteral("Messreihen-Nr")));
    m_measModel->setTitle(0, m_dm.tr(QStringLiteral("Nr.")));
    m_measModel->setTitle(1, m_dm.tr(QStringLiteral("Zeitstempel")));
    m_measModel->setTitle(2, m_dm.tr(QStringLiteral("Gewicht")));
    m_measModel->setTitle(3, m_dm.tr(QStringLiteral("Multitier")));
    m_measModel->setTitle(4, m_dm.tr(QStringLiteral("Geschlecht")));

    gbstatistic->setText((m_scalename.isEmpty() ? QStringLiteral("Floka") : m_scalename) + QStringLiteral(" - ")
                         + m_dm.tr(QStringLiteral("Auswertung")));

    mnuEinstellungen->setTitle(m_dm.tr(QStringLiteral("Einstellungen")));
    Sprache1->setTitle(m_dm.tr(QStringLiteral("Sprache")));
    mnuDruckoptionen->setTitle(m_dm.tr(QStringLiteral("Druckoptionen")));
    actLogo->setText(m_dm.tr(QStringLiteral("Logo")));
    mnuUpload->setTitle(m_dm.tr(QStringLiteral("Upload")));
    actCloud->setText(m_dm.tr(QStringLiteral("Cloud")));
    mnuEinheit->setTitle(m_dm.tr(QStringLiteral("Einheit")));
    Gramm1->setText(m_dm.tr(QStringLiteral("Gramm")));
    lbs1->setText(m_dm.tr(QStringLiteral("lbs")));
    actKueken->setText(m_dm.tr(QStringLiteral("Kükenwiegung")));
    actAnalyse->setText(m_dm.tr(QStringLiteral("Gewichtsanalyse")));
    actParameter->setText(m_dm.tr(QStringLiteral("Parameter ändern")));
    m_actDelSeries->setText(m_dm.tr(QStringLiteral("Löschen")));
    m_actDelAll->setText(m_dm.tr(QStringLiteral("Alle Löschen")));
    m_actDelMeas->setText(m_dm.tr(QStringLiteral("Löschen")));
    m_actGender->setText(m_dm.tr(QStringLiteral("Gender")));
    updateStatusBar();
}

// ---------------------------------------------------------------------------------------------
// Debug mode, pop-up menus, dragging

void TfrmMain::HelloWorld1Click()
{
    const bool wasHidden = !mnuAdmin->menuAction()->isVisible();
    mnuAdmin->menuAction()->setVisible(wasHidden);
    actTranslator->setVisible(wasHidden);
    pnlDebug->setVisible(wasHidden);
    pnlDebug->raise();
    AppInfo::setDebugMode(!AppInfo::debugMode());
    m_dm.log(wasHidden ? QStringLiteral("Debugmodus aktiviert") : QStringLiteral("Debugmodus Deaktiviert"));
}

void TfrmMain::seriesPopup(const QPoint& pos)
{
    // The menu acts on the row under the mouse: outside the selection it becomes the selection,
    // inside it the selection stays and the row becomes current.
    const QModelIndex at = dbtestseries->indexAt(pos);
    if (at.isValid()) {
        QItemSelectionModel* sm = dbtestseries->selectionModel();
        if (sm->isRowSelected(at.row(), QModelIndex()))
            sm->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        else
            sm->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    guarded([this] { followSelection(); });
    if (currentSeriesId() > 0)
        m_seriesMenu->popup(dbtestseries->viewport()->mapToGlobal(pos));
}

void TfrmMain::measurementPopup(const QPoint& pos)
{
    const QModelIndex at = dbmeasurements->indexAt(pos);
    if (at.isValid()) dbmeasurements->setCurrentIndex(at);
    if (currentSeriesId() > 0)
        m_measMenu->popup(dbmeasurements->viewport()->mapToGlobal(pos));
}

bool TfrmMain::eventFilter(QObject* o, QEvent* e)
{
    // The debug panel (and the upload progress panel) can be dragged with the mouse.
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
        return QMainWindow::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        m_dragStart = static_cast<QMouseEvent*>(e)->position().toPoint();
        m_dragging = w;
        w->grabMouse();
        return true;
    case QEvent::MouseMove:
        if (m_dragging == w) {
            w->move(w->pos() + static_cast<QMouseEvent*>(e)->position().toPoint() - m_dragStart);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging == w) {
            w->releaseMouse();
            m_dragging = nullptr;
        }
        return false;
    default:
        break;
    }
    return QMainWindow::eventFilter(o, e);
}
