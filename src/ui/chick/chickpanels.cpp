/*
 * Builds four frames for the chick weighing window: control (tare, house number, mode and
 * commands), live (weight, status and results), series (log and list of stored series) and
 * statistics (weighings of one series). Each panel lays out widgets and turns edits and clicks
 * into its own signals. Content arrives through its show and set calls. Each translate takes a
 * ChickTr callable, so captions follow whichever language the caller supplies. The two grids come
 * from makeListGrid and receive their models from outside, and the statistics grid formats its
 * weight column with a function the caller passes in. The step label and the test data button
 * appear only through setDebugVisible.
 */
#include "ui/chick/chickpanels.h"

#include "ui/common/listgrid.h"

#include <QAbstractItemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Returns the same pointer, so creating, naming and storing a widget fit in one expression.
template <typename W> W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A pointSize of 0 keeps the label's current size and only makes the font bold.
QLabel* bold(QLabel* l, int pointSize = 0)
{
    QFont f = l->font();
    f.setBold(true);
    if (pointSize > 0) f.setPointSize(pointSize);
    l->setFont(f);
    return l;
}

// Weights in a grid written as the labels above it write them.
class WeightDelegate : public QStyledItemDelegate
{
public:
    // Holds the caller's formatting function, which decides units and decimals for every weight
    // cell.
    WeightDelegate(std::function<QString(double)> format, QObject* parent)
        : QStyledItemDelegate(parent), m_format(std::move(format))
    {
    }
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        bool ok = false;
        const double v = value.toDouble(&ok);
        // Only a non-null value that converts to a number is formatted; 12.5 goes to
        // m_format(12.5). A null cell or text gets the default display.
        return ok && !value.isNull() ? m_format(v) : QStyledItemDelegate::displayText(value, locale);
    }

private:
    std::function<QString(double)> m_format;
};

} // namespace

ChickControlPanel::ChickControlPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlcontrol"));
    setFrameShape(QFrame::StyledPanel);
    m_tareLabel = new QLabel(this);
    // Besides the existing rule, the pattern allows an optional leading minus, up to five whole
    // digits and two decimals. For example, "-12,5" and "12345.67" pass, while "123456" does not.
    // Partial input such as "-" or an empty field also passes, so anything connected to
    // tareTextChanged sees it.
    m_tare = named(new QLineEdit(this), "etara");
    // Grams with a point or a comma.
    m_tare->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,5}([.,][0-9]{0,2})?")), m_tare));
    m_tare->setMaximumWidth(90);
    m_houseLabel = named(new QLabel(this), "lblstall");
    m_house = named(new QLineEdit(this), "estall");
    m_houseLabel->setBuddy(m_house);
    // Up to six digits; an empty field is allowed.
    m_house->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_house));
    m_house->setMaximumWidth(90);
    m_tareButton = named(new QPushButton(this), "bntTara");
    m_modeLabel = new QLabel(this);
    m_modeButton = named(new QPushButton(this), "btnmode");
    m_modeButton->setMinimumWidth(40);
    m_finishButton = named(new QPushButton(this), "Button2");
    m_statisticsButton = named(new QPushButton(this), "Button1");
    // Checkable, so statisticsToggled carries whether the statistics view is on.
    m_statisticsButton->setCheckable(true);
    m_testDataButton = named(new QPushButton(QStringLiteral("TestData"), this), "Button3");
    // Hidden until setDebugVisible(true).
    m_testDataButton->hide();
    m_endButton = named(new QPushButton(this), "btnend");

    // Fields and mode above, commands below: the window fits a 1024 pixel wide screen.
    auto* fields = new QHBoxLayout;
    fields->addWidget(m_tareLabel);
    fields->addWidget(m_tare);
    fields->addSpacing(12);
    fields->addWidget(m_houseLabel);
    fields->addWidget(m_house);
    fields->addSpacing(12);
    fields->addWidget(m_tareButton);
    fields->addSpacing(12);
    fields->addWidget(m_modeLabel);
    fields->addWidget(m_modeButton);
    fields->addStretch(1);
    auto* commands = new QHBoxLayout;
    commands->addStretch(1);
    commands->addWidget(m_testDataButton);
    commands->addWidget(m_statisticsButton);
    commands->addWidget(m_finishButton);
    commands->addWidget(m_endButton);
    auto* col = new QVBoxLayout(this);
    col->addLayout(fields);
    col->addLayout(commands);

    // textChanged is also sent for text set by program, so these signals fire on filling as well
    // as typing.
    connect(m_tare, &QLineEdit::textChanged, this, &ChickControlPanel::tareTextChanged);
    connect(m_house, &QLineEdit::textChanged, this, &ChickControlPanel::houseTextChanged);
    connect(m_tareButton, &QPushButton::clicked, this, &ChickControlPanel::tareRequested);
    connect(m_modeButton, &QPushButton::clicked, this, &ChickControlPanel::modeSwitchRequested);
    connect(m_finishButton, &QPushButton::clicked, this, &ChickControlPanel::finishRequested);
    connect(m_endButton, &QPushButton::clicked, this, &ChickControlPanel::endRequested);
    connect(m_statisticsButton, &QPushButton::toggled, this, &ChickControlPanel::statisticsToggled);
    connect(m_testDataButton, &QPushButton::clicked, this, &ChickControlPanel::testDataRequested);
}

void ChickControlPanel::translate(const ChickTr& tr)
{
    m_tareLabel->setText(tr(QStringLiteral("Taragewicht")));
    // The number stored with each series is the house's.
    m_houseLabel->setText(tr(QStringLiteral("Stall-Nr")));
    m_tareButton->setText(tr(QStringLiteral("Tara")));
    m_modeLabel->setText(tr(QStringLiteral("Modus")));
    m_finishButton->setText(tr(QStringLiteral("Abschließen")));
    m_endButton->setText(tr(QStringLiteral("Beenden")));
    m_statisticsButton->setText(tr(QStringLiteral("Statistik")));
}

// Each of the three modes sets a name and a hint. The tooltip joins the hint with a line telling
// that a click moves to the next mode.
void ChickControlPanel::showMode(ChickMode mode, const ChickTr& tr)
{
    QString name, hint;
    switch (mode) {
    case ChickMode::Placing:
        name = tr(QStringLiteral("Auflegen"));
        hint = tr(QStringLiteral("Jedes Küken wird einzeln auf die Waage gelegt und gewogen."));
        break;
    case ChickMode::Removal:
        name = tr(QStringLiteral("Entnehmen"));
        hint = tr(QStringLiteral("Eine Kiste mit Küken steht auf der Waage; jedes herausgenommene Küken wird "
                                 "gewogen."));
        break;
    case ChickMode::DisplayOnly:
        name = tr(QStringLiteral("Nur Anzeige"));
        hint = tr(QStringLiteral("Die Waage zeigt nur das Gewicht; nichts wird aufgezeichnet."));
        break;
    }
    m_modeButton->setText(name);
    m_modeButton->setToolTip(hint + QLatin1Char('\n') +
                             tr(QStringLiteral("Ein Klick wechselt zum nächsten Modus.")));
}

void ChickControlPanel::setDebugVisible(bool on)
{
    m_testDataButton->setVisible(on);
}

ChickLivePanel::ChickLivePanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnllive"));
    setFrameShape(QFrame::StyledPanel);
    // The live weight uses 28 point bold and the status 13 point bold with word wrap, so long
    // messages take extra lines instead of widening the panel.
    m_liveWeight = bold(named(new QLabel(this), "lbllivegewicht"), 28);
    m_liveWeight->setMinimumWidth(260);
    m_status = bold(named(new QLabel(this), "lblstatus"), 13);
    m_status->setWordWrap(true);
    m_step = named(new QLabel(this), "Label18");
    m_step->hide();
    m_grossCaption = new QLabel(this);
    m_netCaption = new QLabel(this);
    m_averageCaption = new QLabel(this);
    m_gross = bold(named(new QLabel(this), "lblbrutto"));
    m_net = bold(named(new QLabel(this), "lblgewichteier"));
    m_average = bold(named(new QLabel(this), "lblavgproei"));

    auto* results = new QGridLayout;
    results->addWidget(m_grossCaption, 0, 0);
    results->addWidget(m_gross, 0, 1);
    results->addWidget(m_netCaption, 1, 0);
    results->addWidget(m_net, 1, 1);
    results->addWidget(m_averageCaption, 2, 0);
    results->addWidget(m_average, 2, 1);
    // Keeps the value column at least 110 pixels wide, whatever the text.
    results->setColumnMinimumWidth(1, 110);

    auto* middle = new QVBoxLayout;
    middle->addWidget(m_status, 1);
    middle->addWidget(m_step);
    auto* row = new QHBoxLayout(this);
    row->addWidget(m_liveWeight);
    row->addLayout(middle, 1);
    row->addLayout(results);
}

void ChickLivePanel::translate(const ChickTr& tr)
{
    m_grossCaption->setText(tr(QStringLiteral("Brutto")));
    m_netCaption->setText(tr(QStringLiteral("Netto")));
    m_averageCaption->setText(tr(QStringLiteral("Durchschnitt")));
    // The "no weight" text is set only while m_noWeight holds. After showLiveWeight clears it, a
    // language change never overwrites a live reading.
    if (m_noWeight) m_liveWeight->setText(tr(QStringLiteral("Kein Gewicht")));
}

void ChickLivePanel::showLiveWeight(const QString& text)
{
    m_noWeight = false;
    m_liveWeight->setText(text);
}

void ChickLivePanel::showStatus(const QString& text)
{
    m_status->setText(text);
}

void ChickLivePanel::showState(ChickState state)
{
    // Shows the state as its underlying integer, for the debug step label.
    m_step->setText(QString::number(int(state)));
}

void ChickLivePanel::showGross(const QString& text)
{
    m_gross->setText(text);
}

void ChickLivePanel::showResults(const QString& average, const QString& net)
{
    m_average->setText(average);
    m_net->setText(net);
}

void ChickLivePanel::setDebugVisible(bool on)
{
    m_step->setVisible(on);
}

ChickSeriesPanel::ChickSeriesPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlseries"));
    m_logCaption = bold(new QLabel(this));
    m_log = named(new QPlainTextEdit(this), "Memo2");
    m_log->setReadOnly(true);
    m_listCaption = bold(new QLabel(this));
    m_seriesGrid = makeListGrid(this, "dbtestkern");
    m_fillButton = named(new QPushButton(this), "Button6");
    // Checkable; toggling only emits fillWidthToggled, and the column mode changes when fillWidth
    // is called.
    m_fillButton->setCheckable(true);

    auto* left = new QVBoxLayout;
    left->addWidget(m_logCaption);
    left->addWidget(m_log, 1);
    auto* listHead = new QHBoxLayout;
    listHead->addWidget(m_listCaption, 1);
    listHead->addWidget(m_fillButton);
    auto* right = new QVBoxLayout;
    right->addLayout(listHead);
    right->addWidget(m_seriesGrid, 1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(left, 2);
    row->addLayout(right, 5);

    connect(m_fillButton, &QPushButton::toggled, this, &ChickSeriesPanel::fillWidthToggled);
}

void ChickSeriesPanel::translate(const ChickTr& tr)
{
    m_logCaption->setText(tr(QStringLiteral("Protokoll")));
    m_listCaption->setText(tr(QStringLiteral("Gespeicherte Messreihen")));
    m_fillButton->setText(tr(QStringLiteral("Spalten anpassen")));
}

void ChickSeriesPanel::setModel(QAbstractItemModel* model, const ChickTr& tr)
{
    m_seriesGrid->setModel(model);
    QItemSelectionModel* sel = m_seriesGrid->selectionModel();
    // A new model can bring a new selection model. Remembering the watched one avoids connecting
    // the same one twice when it comes back.
    if (sel && sel != m_watched) {
        m_watched = sel;
        connect(sel, &QItemSelectionModel::currentRowChanged, this, &ChickSeriesPanel::currentSeriesChanged);
    }
    // _id, date, dev_sn, houses_id, description, testseries_id
    const QStringList titles{QString(),
                             tr(QStringLiteral("Datum")),
                             tr(QStringLiteral("Seriennummer")),
                             tr(QStringLiteral("Stall-Nr")),
                             tr(QStringLiteral("Herde")),
                             tr(QStringLiteral("Messreihe"))};
    // Stops at whichever is shorter, the titles or the model's columns, so a narrower model gets
    // no header beyond its last column.
    for (int c = 0; c < titles.size() && c < model->columnCount(); ++c)
        model->setHeaderData(c, Qt::Horizontal, titles.at(c));
    // Column 0 holds the id and stays hidden.
    m_seriesGrid->setColumnHidden(0, true);
    // Reapplies the current fill mode, since a new model brings new columns.
    fillWidth(m_fill);
}

void ChickSeriesPanel::fillWidth(bool on)
{
    // Kept so the next setModel applies the same mode.
    m_fill = on;
    m_seriesGrid->horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch
                                                              : QHeaderView::Interactive);
    // Interactive mode alone would keep old widths, so columns are sized to their contents on
    // leaving stretch mode.
    if (!on) m_seriesGrid->resizeColumnsToContents();
}

void ChickSeriesPanel::appendLog(const QString& line)
{
    m_log->appendPlainText(line);
}

int ChickSeriesPanel::currentRow() const
{
    const QModelIndex current = m_seriesGrid->currentIndex();
    // -1 when no row is current, for example on an empty list.
    return current.isValid() ? current.row() : -1;
}

ChickStatsPanel::ChickStatsPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlstats"));
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(300);
    m_caption = bold(new QLabel(this));
    m_summary = named(new QLabel(this), "lblsummary");
    m_weighingsGrid = makeListGrid(this, "dbmeasure");
    m_timeZoneButton = named(new QPushButton(this), "Button9");
    auto* col = new QVBoxLayout(this);
    col->addWidget(m_caption);
    col->addWidget(m_summary);
    col->addWidget(m_weighingsGrid, 1);
    col->addWidget(m_timeZoneButton);
    connect(m_timeZoneButton, &QPushButton::clicked, this, &ChickStatsPanel::timeZoneRequested);
}

void ChickStatsPanel::translate(const ChickTr& tr)
{
    m_caption->setText(tr(QStringLiteral("Wägungen der Messreihe")));
    m_timeZoneButton->setText(tr(QStringLiteral("Zeitzone")));
}

void ChickStatsPanel::setModel(QAbstractItemModel* model, const ChickTr& tr,
                               std::function<QString(double)> weight)
{
    m_weighingsGrid->setModel(model);
    // Deletes the previous column 2 delegate before setting a new one, so repeated setModel calls
    // do not pile up delegates. The new one is owned by the grid.
    delete m_weighingsGrid->itemDelegateForColumn(2);
    m_weighingsGrid->setItemDelegateForColumn(2, new WeightDelegate(std::move(weight), m_weighingsGrid));
    // _id, Zeitstempel, Gewicht, testseries_id, number, mt
    const QStringList titles{QString(), tr(QStringLiteral("Zeitstempel")), tr(QStringLiteral("Gewicht"))};
    for (int c = 0; c < titles.size() && c < model->columnCount(); ++c)
        model->setHeaderData(c, Qt::Horizontal, titles.at(c));
    // Shows only the timestamp and weight columns; with six columns, 0, 3, 4 and 5 are hidden.
    for (int c = 0; c < model->columnCount(); ++c)
        m_weighingsGrid->setColumnHidden(c, c != 1 && c != 2);
    m_weighingsGrid->resizeColumnsToContents();
}

void ChickStatsPanel::setSummary(const QString& text)
{
    m_summary->setText(text);
}
