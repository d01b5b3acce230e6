/*
 * Implements the dialog for stored target curves and comparison limits. TargetListPanel fills its
 * grid from TargetBook and stores the curve id in every cell's UserRole. Its buttons only emit
 * signals, which TargetCurvesWindow turns into importCurve, renameCurve and deleteCurve; each of
 * these reloads the list afterwards. GrowthLimitsPanel mirrors GrowthSettings: load() fills the
 * fields with signals blocked, and the window saves all limits on every change. The window's
 * handlers are wrapped so that a FlokaError ends up as an error dialog instead of leaving the
 * slot.
 */
#include "ui/flocks/targetcurveswindow.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/appcontext.h"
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

// There are four columns: name, number of points, first day and last day.
TargetListPanel::TargetListPanel(QWidget* parent) : QWidget(parent)
{
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("gridCurves"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The filter watches the viewport's resizes, so that the hint label on top of it can follow
    // its size.
    m_grid->viewport()->installEventFilter(this);
    m_import = new QPushButton(this);
    m_import->setObjectName(QStringLiteral("btnImport"));
    m_rename = new QPushButton(this);
    m_rename->setObjectName(QStringLiteral("btnRename"));
    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("btnDelete"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_import);
    buttons->addWidget(m_rename);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    // A child of the viewport, so the hint covers the table area rather than the header.
    m_emptyHint = new QLabel(m_grid->viewport());
    m_emptyHint->setObjectName(QStringLiteral("emptyHint"));
    m_emptyHint->setWordWrap(true);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setMargin(12);
    m_emptyHint->hide();
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_grid, 1);
    l->addLayout(buttons);
    connect(m_import, &QPushButton::clicked, this, &TargetListPanel::importClicked);
    connect(m_rename, &QPushButton::clicked, this, &TargetListPanel::renameClicked);
    connect(m_delete, &QPushButton::clicked, this, &TargetListPanel::deleteClicked);
}

// Rows are matched through the UserRole id in column 0. An id that is not listed leaves the
// current row unchanged.
void TargetListPanel::selectCurve(int id)
{
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->item(r, 0)->data(Qt::UserRole).toInt() == id) m_grid->setCurrentCell(r, 0);
}

bool TargetListPanel::eventFilter(QObject* o, QEvent* e)
{
    // Keeps the hint covering the whole viewport. The event is always passed on, never consumed.
    if (o == m_grid->viewport() && e->type() == QEvent::Resize)
        m_emptyHint->setGeometry(m_grid->viewport()->rect());
    return QWidget::eventFilter(o, e);
}

void TargetListPanel::translate(AppContext& dm)
{
    const QStringList titles = {dm.tr(QStringLiteral("Bezeichnung")), dm.tr(QStringLiteral("Tage")),
                                dm.tr(QStringLiteral("Erster Tag")), dm.tr(QStringLiteral("Letzter Tag"))};
    for (int c = 0; c < titles.size(); ++c)
        m_grid->setHorizontalHeaderItem(c, new QTableWidgetItem(titles.at(c)));
    m_import->setText(dm.tr(QStringLiteral("Importieren...")));
    m_rename->setText(dm.tr(QStringLiteral("Umbenennen...")));
    m_delete->setText(dm.tr(QStringLiteral("Löschen")));
    // %1 is filled with the import button's text, so the hint names the button as it is labelled.
    // This works because m_import gets its text above this line.
    m_emptyHint->setText(
        dm.tr(QStringLiteral("Noch keine Sollkurven gespeichert. Mit \"%1\" eine Sollkurve "
                             "aus einer CSV-Datei laden: eine Kopfzeile mit den Spalten day und "
                             "mixed (female, male nach Wunsch), darunter je Zeile ein Lebenstag "
                             "und die Sollgewichte in Gramm."))
            .arg(m_import->text()));
    m_grid->resizeColumnsToContents();
}

void TargetListPanel::load(AppContext& dm)
{
    // Taken before the rows are overwritten, so the same curve can be made current again.
    const int keep = currentCurveId();
    TargetBook book(dm);
    const QList<TargetCurve> list = book.list();
    // setRowCount grows or shrinks the table, and setItem below replaces every cell of each
    // remaining row.
    m_grid->setRowCount(int(list.size()));
    int current = list.isEmpty() ? -1 : 0;
    for (int r = 0; r < list.size(); ++r) {
        // The full curve is fetched for its points. When curve() returns nothing, value_or falls
        // back to the list entry.
        const TargetCurve c = book.curve(list.at(r).id).value_or(list.at(r));
        // A curve with 42 points running from day 1 to day 42 shows "42", "1" and "42"; a curve
        // with no points shows "0" and two empty cells.
        const QStringList cells = {c.name, QString::number(c.points.size()),
                                   c.points.isEmpty() ? QString() : QString::number(c.points.first().day),
                                   c.points.isEmpty() ? QString() : QString::number(c.points.last().day)};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells.at(col));
            // Every cell carries the id, so currentCurveId() and selectCurve() can read it from
            // column 0.
            item->setData(Qt::UserRole, c.id);
            if (col > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, col, item);
        }
        if (c.id == keep) current = r;
    }
    if (current >= 0) m_grid->setCurrentCell(current, 0);
    m_grid->resizeColumnsToContents();
    // Rename and delete need a current curve, so they are disabled on an empty list; import stays
    // available.
    m_rename->setEnabled(!list.isEmpty());
    m_delete->setEnabled(!list.isEmpty());
    // Set here as well, because the viewport may not have been resized since the label was
    // created.
    m_emptyHint->setGeometry(m_grid->viewport()->rect());
    m_emptyHint->setVisible(list.isEmpty());
}

int TargetListPanel::currentCurveId() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && m_grid->item(r, 0) ? m_grid->item(r, 0)->data(Qt::UserRole).toInt() : 0;
}

GrowthLimitsPanel::GrowthLimitsPanel(QWidget* parent) : QGroupBox(parent)
{
    // Builds the percentage boxes: 0 to 100 with one decimal and a " %" suffix.
    const auto percent = [this](const char* name) {
        auto* s = new QDoubleSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 100);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" %"));
        return s;
    };
    m_band = percent("sbBand");
    m_alertBelow = percent("sbAlertBelow");
    m_alertCv = percent("sbAlertCv");
    m_smallSample = new QSpinBox(this);
    m_smallSample->setObjectName(QStringLiteral("sbSmallSample"));
    m_smallSample->setRange(0, 100000);
    m_uniformity15 = new QCheckBox(this);
    m_uniformity15->setObjectName(QStringLiteral("cbUniformity15"));
    auto* f = new QFormLayout(this);
    // This order defines the index into m_labels that translate() uses: 0 band, 1 small sample, 2
    // alert below, 3 alert CV.
    QWidget* fields[4] = {m_band, m_smallSample, m_alertBelow, m_alertCv};
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(this);
        f->addRow(m_labels[i], fields[i]);
    }
    f->addRow(m_uniformity15);
    // Any edit in any field emits changed(), and the window saves on that signal.
    for (QDoubleSpinBox* b : {m_band, m_alertBelow, m_alertCv})
        connect(b, &QDoubleSpinBox::valueChanged, this, &GrowthLimitsPanel::changed);
    connect(m_smallSample, &QSpinBox::valueChanged, this, &GrowthLimitsPanel::changed);
    connect(m_uniformity15, &QCheckBox::toggled, this, &GrowthLimitsPanel::changed);
}

void GrowthLimitsPanel::translate(AppContext& dm)
{
    setTitle(dm.tr(QStringLiteral("Grenzen")));
    m_labels[0]->setText(dm.tr(QStringLiteral("Band um das Sollgewicht ±")));
    m_labels[1]->setText(dm.tr(QStringLiteral("Kleine Stichprobe unter (Tiere)")));
    m_labels[2]->setText(dm.tr(QStringLiteral("Alarm unter Sollgewicht ab")));
    m_labels[3]->setText(dm.tr(QStringLiteral("Alarm bei VK über")));
    m_uniformity15->setText(dm.tr(QStringLiteral("Uniformität ±15 % zusätzlich zeigen")));
}

void GrowthLimitsPanel::load()
{
    // setValue and setChecked would otherwise emit changed(), which makes the window save the
    // values that were only just read.
    const QSignalBlocker b1(m_band), b2(m_smallSample), b3(m_alertBelow), b4(m_alertCv), b5(m_uniformity15);
    const GrowthSettings g = GrowthSettings::load();
    m_band->setValue(g.bandPct);
    m_smallSample->setValue(g.smallSample);
    m_alertBelow->setValue(g.alertBelowPct);
    m_alertCv->setValue(g.alertCvPct);
    m_uniformity15->setChecked(g.uniformity15);
}

void GrowthLimitsPanel::save() const
{
    const Settings st;
    // Values are stored as text; a band of 12.5 is written as "12.5".
    st.setValue(Keys::GrowthBand, QString::number(m_band->value()));
    st.setValue(Keys::GrowthSmallSample, QString::number(m_smallSample->value()));
    st.setValue(Keys::GrowthAlertBelow, QString::number(m_alertBelow->value()));
    st.setValue(Keys::GrowthAlertCv, QString::number(m_alertCv->value()));
    // The checkbox is stored as "1" or "0".
    st.setValue(Keys::GrowthUniformity15,
                m_uniformity15->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

TargetCurvesWindow::TargetCurvesWindow(AppContext& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmTargetCurves"));
    m_list = new TargetListPanel(this);
    m_limits = new GrowthLimitsPanel(this);
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(m_list, 1);
    l->addWidget(m_limits);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_close);
    l->addLayout(bottom);
    resize(640, 480);
    // Turns a member function into a slot that shows a FlokaError's text in an error dialog. Other
    // exception types are not caught here.
    const auto guarded = [this](void (TargetCurvesWindow::*f)()) {
        return [this, f] {
            try {
                (this->*f)();
            } catch (const FlokaError& e) {
                m_dm.dialogs().showError(e.text());
            }
        };
    };
    connect(m_list, &TargetListPanel::importClicked, this, guarded(&TargetCurvesWindow::importCurve));
    connect(m_list, &TargetListPanel::renameClicked, this, guarded(&TargetCurvesWindow::renameCurve));
    connect(m_list, &TargetListPanel::deleteClicked, this, guarded(&TargetCurvesWindow::deleteCurve));
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // The limits are kept as soon as they change, so a closed window never loses them.
    connect(m_limits, &GrowthLimitsPanel::changed, this, [this] { m_limits->save(); });
    // Connected before load(), but load() blocks the fields' signals, so opening the window writes
    // nothing.
    m_limits->load();
    // Runs before the list is loaded, so that the empty hint already has its text when it becomes
    // visible.
    translate();
    // A failed load is reported, and the window still opens with whatever the list holds.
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
    m_close->setText(m_dm.tr(QStringLiteral("Schließen")));
}

void TargetCurvesWindow::importCurve()
{
    Dialogs& d = m_dm.dialogs();
    const QString file = d.openFileName(m_dm.tr(QStringLiteral("Sollkurve importieren")), QString(),
                                        m_dm.tr(QStringLiteral("CSV-Dateien (*.csv);;Alle Dateien (*)")));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty()) return;
    QFile f(file);
    // The error is reported with the file name and Qt's error string.
    if (!f.open(QIODevice::ReadOnly)) {
        d.showError(file + QStringLiteral(": ") + f.errorString());
        return;
    }
    // The whole file is read into memory; TargetBook::importCsv parses it.
    const QByteArray text = f.readAll();
    // The proposed name is the file name without its last suffix: "broiler.v2.csv" gives
    // "broiler.v2".
    QString name = QFileInfo(file).completeBaseName();
    // askText edits name in place. A false result means cancel, and nothing is imported.
    if (!d.askText(m_dm.tr(QStringLiteral("Sollkurve importieren")),
                      m_dm.tr(QStringLiteral("Name der Sollkurve:")), name, Dialogs::Reference::Flocks))
        return;
    QString error;
    // An empty optional means the import failed, and error holds the message.
    const auto id = TargetBook(m_dm).importCsv(name, text, error);
    if (!id) {
        d.showError(error);
        return;
    }
    // The list is reloaded first so that the new curve has a row to select.
    m_list->load(m_dm);
    m_list->selectCurve(*id);
}

void TargetCurvesWindow::renameCurve()
{
    const int id = m_list->currentCurveId();
    // An id of 0 means no row is current.
    if (id == 0) return;
    TargetBook book(m_dm);
    const auto c = book.curve(id);
    // The curve may have been removed since the list was loaded; then nothing happens.
    if (!c) return;
    QString name = c->name;
    if (!m_dm.dialogs().askText(m_dm.tr(QStringLiteral("Umbenennen...")),
                                   m_dm.tr(QStringLiteral("Name der Sollkurve:")), name,
                                   Dialogs::Reference::Flocks))
        return;
    QString error;
    // The list is reloaded even after a failure, so it shows what is actually stored.
    if (!book.rename(id, name, error)) m_dm.dialogs().showError(error);
    m_list->load(m_dm);
}

void TargetCurvesWindow::deleteCurve()
{
    const int id = m_list->currentCurveId();
    if (id == 0) return;
    TargetBook book(m_dm);
    const auto c = book.curve(id);
    if (!c) return;
    const QString q = m_dm.tr(QStringLiteral("Die Sollkurve \"%1\" löschen?")).arg(c->name);
    // Only an explicit yes deletes the curve.
    if (m_dm.dialogs().askYesNo(q) != Dialogs::AnsweredYes) return;
    book.remove(id);
    m_list->load(m_dm);
}
