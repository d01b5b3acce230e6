#include "ui/flocks/growthpanels.h"

#include "core/db/datamodule.h"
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
constexpr int kNone = -2;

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
    lblTarget = new QLabel(this);
    lblTarget->setObjectName(QStringLiteral("lblTarget"));
    cbTarget = new QComboBox(this);
    cbTarget->setObjectName(QStringLiteral("cbTarget"));
    cbTarget->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    btnCurves = new QPushButton(this);
    btnCurves->setObjectName(QStringLiteral("btnCurves"));
    btnExport = new QPushButton(this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnPrint = new QPushButton(this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(lblTarget);
    l->addWidget(cbTarget);
    l->addWidget(btnCurves);
    l->addStretch(1);
    l->addWidget(btnExport);
    l->addWidget(btnPrint);
    connect(cbTarget, &QComboBox::activated, this, [this](int index) {
        const int v = cbTarget->itemData(index).toInt();
        TargetBook::Choice c;
        if (v == kNone)
            c.kind = TargetBook::ChoiceKind::None;
        else if (v != kByBreed)
            c = {TargetBook::ChoiceKind::Curve, v};
        Q_EMIT choiceChanged(c);
    });
}

void GrowthTargetPanel::translate(Tdm& dm)
{
    lblTarget->setText(dm.tr(QStringLiteral("Sollgewicht nach:")));
    btnCurves->setText(dm.tr(QStringLiteral("Sollkurven...")));
    btnExport->setText(dm.tr(QStringLiteral("Tage exportieren...")));
    btnPrint->setText(dm.tr(QStringLiteral("Drucken")));
    if (cbTarget->count() >= 2) {
        cbTarget->setItemText(0, dm.tr(QStringLiteral("Kurve wie die Tierart")));
        cbTarget->setItemText(1, dm.tr(QStringLiteral("Keine Sollkurve")));
    }
}

void GrowthTargetPanel::load(Tdm& dm, int flockId)
{
    const QSignalBlocker block(cbTarget);
    cbTarget->clear();
    cbTarget->addItem(QString(), kByBreed);
    cbTarget->addItem(QString(), kNone);
    TargetBook book(dm);
    for (const TargetCurve& c : book.list())
        cbTarget->addItem(c.name, c.id);
    translate(dm);
    const TargetBook::Choice c = flockId != 0 ? book.choice(flockId) : TargetBook::Choice();
    const int want = c.kind == TargetBook::ChoiceKind::None    ? kNone
                     : c.kind == TargetBook::ChoiceKind::Curve ? c.curveId
                                                               : kByBreed;
    cbTarget->setCurrentIndex(std::max(0, cbTarget->findData(want)));
    cbTarget->setEnabled(flockId != 0);
    btnExport->setEnabled(flockId != 0);
    btnPrint->setEnabled(flockId != 0);
}

GrowthDaysPanel::GrowthDaysPanel(QWidget* parent) : QWidget(parent)
{
    grid = new QTableWidget(0, ColumnCount, this);
    grid->setObjectName(QStringLiteral("gridDays"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(grid);
}

void GrowthDaysPanel::translate(Tdm& dm)
{
    const QStringList titles = {
        dm.tr(QStringLiteral("Datum")),          dm.tr(QStringLiteral("Alter")),
        dm.tr(QStringLiteral("Anzahl")),         dm.tr(QStringLiteral("Durchschnitt")),
        dm.tr(QStringLiteral("95 % Konfidenz")), dm.tr(QStringLiteral("Sollgewicht")),
        dm.tr(QStringLiteral("Abweichung")),     dm.tr(QStringLiteral("Tage vor/zurück")),
        dm.tr(QStringLiteral("Zunahme/Tag")),    dm.tr(QStringLiteral("VK")),
        dm.tr(QStringLiteral("Uniformität")),    dm.tr(QStringLiteral("Uniformität 15 %"))};
    for (int c = 0; c < ColumnCount; ++c)
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(titles.at(c)));
    grid->setProperty("smallSampleText", dm.tr(QStringLiteral("Kleine Stichprobe")));
    grid->setProperty("alertText", dm.tr(QStringLiteral("Alarm: unter Sollgewicht oder VK zu hoch")));
    grid->resizeColumnsToContents();
}

void GrowthDaysPanel::show(const QList<GrowthDay>& days, const QLocale& locale)
{
    // Weights as the statistics block writes them: without thousands separators.
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    grid->setRowCount(int(days.size()));
    bool u15 = false;
    for (int r = 0; r < days.size(); ++r) {
        const GrowthDay& d = days.at(r);
        u15 = u15 || d.uniformity15.has_value();
        const QStringList cells = dayCells(d, l, DayCellStyle::Screen);
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c != ColDate) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (d.alert()) {
                item->setBackground(alertColor());
                item->setToolTip(grid->property("alertText").toString());
            }
            if (c == ColCount && d.smallSample)
                item->setToolTip(grid->property("smallSampleText").toString());
            grid->setItem(r, c, item);
        }
    }
    m_u15 = u15;
    grid->setColumnHidden(ColUniformity15, !u15);
    grid->resizeColumnsToContents();
    if (!days.isEmpty()) grid->scrollToBottom();
}
