#include "ui/flocks/targetcurveswindow.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/datamodule.h"
#include "core/flocks/growthcompare.h"
#include "core/flocks/targetbook.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

TargetListPanel::TargetListPanel(QWidget* parent) : QWidget(parent)
{
    grid = new QTableWidget(0, 4, this);
    grid->setObjectName(QStringLiteral("gridCurves"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->viewport()->installEventFilter(this);
    btnImport = new QPushButton(this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnRename = new QPushButton(this);
    btnRename->setObjectName(QStringLiteral("btnRename"));
    btnDelete = new QPushButton(this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnImport);
    buttons->addWidget(btnRename);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    emptyHint = new QLabel(grid->viewport());
    emptyHint->setObjectName(QStringLiteral("emptyHint"));
    emptyHint->setWordWrap(true);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setMargin(12);
    emptyHint->hide();
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(grid, 1);
    l->addLayout(buttons);
}

bool TargetListPanel::eventFilter(QObject* o, QEvent* e)
{
    if (o == grid->viewport() && e->type() == QEvent::Resize)
        emptyHint->setGeometry(grid->viewport()->rect());
    return QWidget::eventFilter(o, e);
}

void TargetListPanel::translate(Tdm& dm)
{
    const QStringList titles = {dm.tr(QStringLiteral("Bezeichnung")), dm.tr(QStringLiteral("Tage")),
                                dm.tr(QStringLiteral("Erster Tag")), dm.tr(QStringLiteral("Letzter Tag"))};
    for (int c = 0; c < titles.size(); ++c)
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(titles.at(c)));
    btnImport->setText(dm.tr(QStringLiteral("Importieren...")));
    btnRename->setText(dm.tr(QStringLiteral("Umbenennen...")));
    btnDelete->setText(dm.tr(QStringLiteral("Löschen")));
    emptyHint->setText(
        dm.tr(QStringLiteral("Noch keine Sollkurven gespeichert. Mit \"%1\" eine Sollkurve "
                             "aus einer CSV-Datei laden: eine Kopfzeile mit den Spalten day und "
                             "mixed (female, male nach Wunsch), darunter je Zeile ein Lebenstag "
                             "und die Sollgewichte in Gramm."))
            .arg(btnImport->text()));
    grid->resizeColumnsToContents();
}

void TargetListPanel::load(Tdm& dm)
{
    const int keep = currentCurveId();
    TargetBook book(dm);
    const QList<TargetCurve> list = book.list();
    grid->setRowCount(int(list.size()));
    int current = list.isEmpty() ? -1 : 0;
    for (int r = 0; r < list.size(); ++r) {
        const TargetCurve c = book.curve(list.at(r).id).value_or(list.at(r));
        const QStringList cells = {c.name, QString::number(c.points.size()),
                                   c.points.isEmpty() ? QString() : QString::number(c.points.first().day),
                                   c.points.isEmpty() ? QString() : QString::number(c.points.last().day)};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells.at(col));
            item->setData(Qt::UserRole, c.id);
            if (col > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, col, item);
        }
        if (c.id == keep) current = r;
    }
    if (current >= 0) grid->setCurrentCell(current, 0);
    grid->resizeColumnsToContents();
    btnRename->setEnabled(!list.isEmpty());
    btnDelete->setEnabled(!list.isEmpty());
    emptyHint->setGeometry(grid->viewport()->rect());
    emptyHint->setVisible(list.isEmpty());
}

int TargetListPanel::currentCurveId() const
{
    const int r = grid->currentRow();
    return r >= 0 && grid->item(r, 0) ? grid->item(r, 0)->data(Qt::UserRole).toInt() : 0;
}

GrowthLimitsPanel::GrowthLimitsPanel(QWidget* parent) : QGroupBox(parent)
{
    const auto percent = [this](const char* name) {
        auto* s = new QDoubleSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 100);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" %"));
        return s;
    };
    sbBand = percent("sbBand");
    sbAlertBelow = percent("sbAlertBelow");
    sbAlertCv = percent("sbAlertCv");
    sbSmallSample = new QSpinBox(this);
    sbSmallSample->setObjectName(QStringLiteral("sbSmallSample"));
    sbSmallSample->setRange(0, 100000);
    cbUniformity15 = new QCheckBox(this);
    cbUniformity15->setObjectName(QStringLiteral("cbUniformity15"));
    auto* f = new QFormLayout(this);
    QWidget* fields[4] = {sbBand, sbSmallSample, sbAlertBelow, sbAlertCv};
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(this);
        f->addRow(m_labels[i], fields[i]);
    }
    f->addRow(cbUniformity15);
}

void GrowthLimitsPanel::translate(Tdm& dm)
{
    setTitle(dm.tr(QStringLiteral("Grenzen")));
    m_labels[0]->setText(dm.tr(QStringLiteral("Band um das Sollgewicht ±")));
    m_labels[1]->setText(dm.tr(QStringLiteral("Kleine Stichprobe unter (Tiere)")));
    m_labels[2]->setText(dm.tr(QStringLiteral("Alarm unter Sollgewicht ab")));
    m_labels[3]->setText(dm.tr(QStringLiteral("Alarm bei VK über")));
    cbUniformity15->setText(dm.tr(QStringLiteral("Uniformität ±15 % zusätzlich zeigen")));
}

void GrowthLimitsPanel::load()
{
    const GrowthSettings g = GrowthSettings::load();
    sbBand->setValue(g.bandPct);
    sbSmallSample->setValue(g.smallSample);
    sbAlertBelow->setValue(g.alertBelowPct);
    sbAlertCv->setValue(g.alertCvPct);
    cbUniformity15->setChecked(g.uniformity15);
}

void GrowthLimitsPanel::save() const
{
    const Settings st;
    st.setValue(Keys::GrowthBand, QString::number(sbBand->value()));
    st.setValue(Keys::GrowthSmallSample, QString::number(sbSmallSample->value()));
    st.setValue(Keys::GrowthAlertBelow, QString::number(sbAlertBelow->value()));
    st.setValue(Keys::GrowthAlertCv, QString::number(sbAlertCv->value()));
    st.setValue(Keys::GrowthUniformity15,
                cbUniformity15->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

TargetCurvesWindow::TargetCurvesWindow(Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmTargetCurves"));
    m_list = new TargetListPanel(this);
    m_limits = new GrowthLimitsPanel(this);
    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_list, 1);
    l->addWidget(m_limits);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    l->addLayout(bottom);
    resize(640, 480);
    const auto guarded = [this](void (TargetCurvesWindow::*f)()) {
        return [this, f] {
            try {
                (this->*f)();
            } catch (const FlokaError& e) {
                m_dm.dialogs().showError(e.text());
            }
        };
    };
    connect(m_list->btnImport, &QPushButton::clicked, this, guarded(&TargetCurvesWindow::importClick));
    connect(m_list->btnRename, &QPushButton::clicked, this, guarded(&TargetCurvesWindow::renameClick));
    connect(m_list->btnDelete, &QPushButton::clicked, this, guarded(&TargetCurvesWindow::deleteClick));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The limits are kept as soon as they change, so a closed window never loses them.
    connect(m_limits->sbBand, &QDoubleSpinBox::valueChanged, this, [this] { m_limits->save(); });
    connect(m_limits->sbSmallSample, &QSpinBox::valueChanged, this, [this] { m_limits->save(); });
    connect(m_limits->sbAlertBelow, &QDoubleSpinBox::valueChanged, this, [this] { m_limits->save(); });
    connect(m_limits->sbAlertCv, &QDoubleSpinBox::valueChanged, this, [this] { m_limits->save(); });
    connect(m_limits->cbUniformity15, &QCheckBox::toggled, this, [this] { m_limits->save(); });
    {
        const QSignalBlocker b1(m_limits->sbBand), b2(m_limits->sbSmallSample), b3(m_limits->sbAlertBelow),
            b4(m_limits->sbAlertCv), b5(m_limits->cbUniformity15);
        m_limits->load();
    }
    translate();
    try {
        m_list->load(m_dm);
    } catch (const FlokaError& e) {
        m_dm.dialogs().showError(e.text());
    }
}

void TargetCurvesWindow::translate()
{
    setWindowTitle(m_dm.tr(QStringLiteral("Sollkurven und Grenzen")));
    m_list->translate(m_dm);
    m_limits->translate(m_dm);
    btnClose->setText(m_dm.tr(QStringLiteral("Schließen")));
}

void TargetCurvesWindow::importClick()
{
    Dialogs& d = m_dm.dialogs();
    const QString file = d.openFileName(m_dm.tr(QStringLiteral("Sollkurve importieren")), QString(),
                                        m_dm.tr(QStringLiteral("CSV-Dateien (*.csv);;Alle Dateien (*)")));
    if (file.isEmpty()) return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        d.showError(file + QStringLiteral(": ") + f.errorString());
        return;
    }
    const QByteArray text = f.readAll();
    QString name = QFileInfo(file).completeBaseName();
    if (!d.InputQuery(m_dm.tr(QStringLiteral("Sollkurve importieren")),
                      m_dm.tr(QStringLiteral("Name der Sollkurve:")), name, Dialogs::Reference::Flocks))
        return;
    QString error;
    const auto id = TargetBook(m_dm).importCsv(name, text, error);
    if (!id) {
        d.showError(error);
        return;
    }
    m_list->load(m_dm);
    for (int r = 0; r < m_list->grid->rowCount(); ++r)
        if (m_list->grid->item(r, 0)->data(Qt::UserRole).toInt() == *id) m_list->grid->setCurrentCell(r, 0);
}

void TargetCurvesWindow::renameClick()
{
    const int id = m_list->currentCurveId();
    if (id == 0) return;
    TargetBook book(m_dm);
    const auto c = book.curve(id);
    if (!c) return;
    QString name = c->name;
    if (!m_dm.dialogs().InputQuery(m_dm.tr(QStringLiteral("Umbenennen...")),
                                   m_dm.tr(QStringLiteral("Name der Sollkurve:")), name,
                                   Dialogs::Reference::Flocks))
        return;
    QString error;
    if (!book.rename(id, name, error)) m_dm.dialogs().showError(error);
    m_list->load(m_dm);
}

void TargetCurvesWindow::deleteClick()
{
    const int id = m_list->currentCurveId();
    if (id == 0) return;
    TargetBook book(m_dm);
    const auto c = book.curve(id);
    if (!c) return;
    const QString q = m_dm.tr(QStringLiteral("Die Sollkurve \"%1\" löschen?")).arg(c->name);
    if (m_dm.dialogs().MyMessageDlgYN(q) != Dialogs::mrYes) return;
    book.remove(id);
    m_list->load(m_dm);
}
