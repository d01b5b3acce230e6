/*
 * Provides two panels for the lower half of the overview. The first is a bar to choose a flock's
 * target curve and to ask for the curves dialog, an export or a print. The second is a read-only
 * table of the flock's growth days. Both only display data and emit signals; the window stores a
 * new target choice and reloads them. The combo box holds two fixed entries followed by one per
 * curve, with a curve id or a negative marker as item data. The day table's columns follow the
 * Column enum.
 */
#include "ui/flocks/growthpanels.h"

#include "core/db/appcontext.h"
#include "core/flocks/flockoverview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The combo box's entries before the curves: by breed, none.
constexpr int kByBreed = -1;
// Distinct from kByBreed; the activated handler tells the two fixed entries apart by these values.
constexpr int kNone = -2;

// The order of the day table's columns; ColumnCount sizes the grid, and both the titles in
// translate() and the cells from dayCells are read up to it.
enum Column {
    ColDate,
    ColAge,
    ColCount,
    ColMean,
    ColCi,
    ColTarget,
    ColDeviation,
    ColAhead,
    ColGain,
    ColCv,
    ColUniformity,
    ColUniformity15,
    ColumnCount
};

} // namespace

GrowthTargetPanel::GrowthTargetPanel(QWidget* parent) : QWidget(parent)
{
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblTarget"));
    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("cbTarget"));
    m_choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_curvesButton = new QPushButton(this);
    m_curvesButton->setObjectName(QStringLiteral("btnCurves"));
    m_exportButton = new QPushButton(this);
    m_exportButton->setObjectName(QStringLiteral("btnExport"));
    m_printButton = new QPushButton(this);
    m_printButton->setObjectName(QStringLiteral("btnPrint"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_caption);
    l->addWidget(m_choice);
    l->addWidget(m_curvesButton);
    l->addStretch(1);
    l->addWidget(m_exportButton);
    l->addWidget(m_printButton);
    connect(m_curvesButton, &QPushButton::clicked, this, &GrowthTargetPanel::curvesRequested);
    connect(m_exportButton, &QPushButton::clicked, this, &GrowthTargetPanel::exportRequested);
    connect(m_printButton, &QPushButton::clicked, this, &GrowthTargetPanel::printRequested);
    // Only a user's pick emits activated. kNone becomes a None choice, a curve id becomes a Curve
    // choice, and for kByBreed c stays default-constructed.
    connect(m_choice, &QComboBox::activated, this, [this](int index) {
        const int v = m_choice->itemData(index).toInt();
        TargetBook::Choice c;
        if (v == kNone)
            c.kind = TargetBook::ChoiceKind::None;
        else if (v != kByBreed)
            c = {TargetBook::ChoiceKind::Curve, v};
        Q_EMIT choiceChanged(c);
    });
}

void GrowthTargetPanel::translate(AppContext& dm)
{
    m_caption->setText(dm.tr(QStringLiteral("Sollgewicht nach:")));
    m_curvesButton->setText(dm.tr(QStringLiteral("Sollkurven...")));
    m_exportButton->setText(dm.tr(QStringLiteral("Tage exportieren...")));
    m_printButton->setText(dm.tr(QStringLiteral("Drucken")));
    // Before load() has filled the box the two fixed entries do not exist yet, so only their texts
    // are skipped then.
    if (m_choice->count() >= 2) {
        m_choice->setItemText(0, dm.tr(QStringLiteral("Kurve wie die Tierart")));
        m_choice->setItemText(1, dm.tr(QStringLiteral("Keine Sollkurve")));
    }
}

void GrowthTargetPanel::load(AppContext& dm, int flockId)
{
    // Keeps the box silent while it is cleared and refilled.
    const QSignalBlocker block(m_choice);
    m_choice->clear();
    m_choice->addItem(QString(), kByBreed);
    m_choice->addItem(QString(), kNone);
    TargetBook book(dm);
    for (const TargetCurve& c : book.list())
        m_choice->addItem(c.name, c.id);
    // Gives the two fixed entries, just added with empty text, their translated names.
    translate(dm);
    const TargetBook::Choice c = flockId != 0 ? book.choice(flockId) : TargetBook::Choice();
    const int want = c.kind == TargetBook::ChoiceKind::None    ? kNone
                     : c.kind == TargetBook::ChoiceKind::Curve ? c.curveId
                                                               : kByBreed;
    // A stored curve that is no longer in the list makes findData return -1, and max picks index
    // 0, the by-breed entry.
    m_choice->setCurrentIndex(std::max(0, m_choice->findData(want)));
    // Without a flock there is nothing to choose, export or print; the curves button stays usable.
    m_choice->setEnabled(flockId != 0);
    m_exportButton->setEnabled(flockId != 0);
    m_printButton->setEnabled(flockId != 0);
}

GrowthDaysPanel::GrowthDaysPanel(QWidget* parent) : QWidget(parent)
{
    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("gridDays"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_grid);
}

void GrowthDaysPanel::translate(AppContext& dm)
{
    const QStringList titles = {
        dm.tr(QStringLiteral("Datum")),          dm.tr(QStringLiteral("Alter")),
        dm.tr(QStringLiteral("Anzahl")),         dm.tr(QStringLiteral("Durchschnitt")),
        dm.tr(QStringLiteral("95 % Konfidenz")), dm.tr(QStringLiteral("Sollgewicht")),
        dm.tr(QStringLiteral("Abweichung")),     dm.tr(QStringLiteral("Tage vor/zurück")),
        dm.tr(QStringLiteral("Zunahme/Tag")),    dm.tr(QStringLiteral("VK")),
        dm.tr(QStringLiteral("Uniformität")),    dm.tr(QStringLiteral("Uniformität 15 %"))};
    for (int c = 0; c < ColumnCount; ++c)
        m_grid->setHorizontalHeaderItem(c, new QTableWidgetItem(titles.at(c)));
    // The translated tooltip texts are kept as properties on the grid, where show() reads them for
    // each cell.
    m_grid->setProperty("smallSampleText", dm.tr(QStringLiteral("Kleine Stichprobe")));
    m_grid->setProperty("alertText", dm.tr(QStringLiteral("Alarm: unter Sollgewicht oder VK zu hoch")));
    m_grid->resizeColumnsToContents();
}

void GrowthDaysPanel::show(const QList<GrowthDay>& days, const QLocale& locale)
{
    // Weights as the statistics block writes them: without thousands separators.
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    m_grid->setRowCount(int(days.size()));
    // The uniformity 15 % column is shown only if at least one day has that value.
    bool u15 = false;
    for (int r = 0; r < days.size(); ++r) {
        const GrowthDay& d = days.at(r);
        u15 = u15 || d.uniformity15.has_value();
        const QStringList cells = dayCells(d, l, DayCellStyle::Screen);
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c != ColDate) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Alert days get the tint and an explanatory tooltip on every cell.
            if (d.alert()) {
                item->setBackground(alertColor());
                item->setToolTip(m_grid->property("alertText").toString());
            }
            // In the count column the small-sample tooltip replaces any alert tooltip set just
            // above.
            if (c == ColCount && d.smallSample)
                item->setToolTip(m_grid->property("smallSampleText").toString());
            m_grid->setItem(r, c, item);
        }
    }
    m_u15 = u15;
    m_grid->setColumnHidden(ColUniformity15, !u15);
    m_grid->resizeColumnsToContents();
    // Scrolls to the last row so that it is visible when the table is filled.
    if (!days.isEmpty()) m_grid->scrollToBottom();
}
