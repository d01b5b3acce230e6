#include "ui/chick/chickpanels.h"

#include "ui/common/listgrid.h"

#include <QAbstractItemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

template <typename W> W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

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
    WeightDelegate(std::function<QString(double)> format, QObject* parent)
        : QStyledItemDelegate(parent), m_format(std::move(format))
    {
    }
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        bool ok = false;
        const double v = value.toDouble(&ok);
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
    etara = named(new QLineEdit(this), "etara");
    // Grams with a point or a comma.
    etara->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,5}([.,][0-9]{0,2})?")), etara));
    etara->setMaximumWidth(90);
    m_houseLabel = named(new QLabel(this), "lblstall");
    estall = named(new QLineEdit(this), "estall");
    m_houseLabel->setBuddy(estall);
    estall->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), estall));
    estall->setMaximumWidth(90);
    bntTara = named(new QPushButton(this), "bntTara");
    m_modeLabel = new QLabel(this);
    btnmode = named(new QPushButton(this), "btnmode");
    btnmode->setMinimumWidth(40);
    Button2 = named(new QPushButton(this), "Button2");
    Button1 = named(new QPushButton(this), "Button1");
    Button1->setCheckable(true);
    Button3 = named(new QPushButton(QStringLiteral("TestData"), this), "Button3");
    Button3->hide();
    btnend = named(new QPushButton(this), "btnend");

    // Fields and mode above, commands below: the window fits a 1024 pixel wide screen.
    auto* fields = new QHBoxLayout;
    fields->addWidget(m_tareLabel);
    fields->addWidget(etara);
    fields->addSpacing(12);
    fields->addWidget(m_houseLabel);
    fields->addWidget(estall);
    fields->addSpacing(12);
    fields->addWidget(bntTara);
    fields->addSpacing(12);
    fields->addWidget(m_modeLabel);
    fields->addWidget(btnmode);
    fields->addStretch(1);
    auto* commands = new QHBoxLayout;
    commands->addStretch(1);
    commands->addWidget(Button3);
    commands->addWidget(Button1);
    commands->addWidget(Button2);
    commands->addWidget(btnend);
    auto* col = new QVBoxLayout(this);
    col->addLayout(fields);
    col->addLayout(commands);
}

void ChickControlPanel::translate(const ChickTr& tr)
{
    m_tareLabel->setText(tr(QStringLiteral("Taragewicht")));
    // The number stored with each series is the house's.
    m_houseLabel->setText(tr(QStringLiteral("Stall-Nr")));
    bntTara->setText(tr(QStringLiteral("Tara")));
    m_modeLabel->setText(tr(QStringLiteral("Modus")));
    Button2->setText(tr(QStringLiteral("Abschließen")));
    btnend->setText(tr(QStringLiteral("Beenden")));
    Button1->setText(tr(QStringLiteral("Statistik")));
}

void ChickControlPanel::showMode(const QString& mode, const ChickTr& tr)
{
    QString name, hint;
    if (mode == QLatin1String("0")) {
        name = tr(QStringLiteral("Auflegen"));
        hint = tr(QStringLiteral("Jedes Küken wird einzeln auf die Waage gelegt und gewogen."));
    } else if (mode == QLatin1String("1")) {
        name = tr(QStringLiteral("Entnehmen"));
        hint = tr(QStringLiteral("Eine Kiste mit Küken steht auf der Waage; jedes herausgenommene Küken wird "
                                 "gewogen."));
    } else {
        name = tr(QStringLiteral("Nur Anzeige"));
        hint = tr(QStringLiteral("Die Waage zeigt nur das Gewicht; nichts wird aufgezeichnet."));
    }
    btnmode->setText(name);
    btnmode->setToolTip(hint + QLatin1Char('\n') +
                        tr(QStringLiteral("Ein Klick wechselt zum nächsten Modus.")));
}

ChickLivePanel::ChickLivePanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnllive"));
    setFrameShape(QFrame::StyledPanel);
    lbllivegewicht = bold(named(new QLabel(this), "lbllivegewicht"), 28);
    lbllivegewicht->setMinimumWidth(260);
    lblstatus = bold(named(new QLabel(this), "lblstatus"), 13);
    lblstatus->setWordWrap(true);
    Label18 = named(new QLabel(this), "Label18");
    Label18->hide();
    m_bruttoCaption = new QLabel(this);
    m_nettoCaption = new QLabel(this);
    m_avgCaption = new QLabel(this);
    lblbrutto = bold(named(new QLabel(this), "lblbrutto"));
    lblgewichteier = bold(named(new QLabel(this), "lblgewichteier"));
    lblavgproei = bold(named(new QLabel(this), "lblavgproei"));

    auto* results = new QGridLayout;
    results->addWidget(m_bruttoCaption, 0, 0);
    results->addWidget(lblbrutto, 0, 1);
    results->addWidget(m_nettoCaption, 1, 0);
    results->addWidget(lblgewichteier, 1, 1);
    results->addWidget(m_avgCaption, 2, 0);
    results->addWidget(lblavgproei, 2, 1);
    results->setColumnMinimumWidth(1, 110);

    auto* middle = new QVBoxLayout;
    middle->addWidget(lblstatus, 1);
    middle->addWidget(Label18);
    auto* row = new QHBoxLayout(this);
    row->addWidget(lbllivegewicht);
    row->addLayout(middle, 1);
    row->addLayout(results);
}

void ChickLivePanel::translate(const ChickTr& tr)
{
    m_bruttoCaption->setText(tr(QStringLiteral("Brutto")));
    m_nettoCaption->setText(tr(QStringLiteral("Netto")));
    m_avgCaption->setText(tr(QStringLiteral("Durchschnitt")));
    // Until the balance sends its first weight, the live field says so in the user's language.
    if (lbllivegewicht->text().isEmpty() || lbllivegewicht->property("noWeight").toBool()) {
        lbllivegewicht->setText(tr(QStringLiteral("Kein Gewicht")));
        lbllivegewicht->setProperty("noWeight", true);
    }
}

ChickSeriesPanel::ChickSeriesPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlseries"));
    m_logCaption = bold(new QLabel(this));
    Memo2 = named(new QPlainTextEdit(this), "Memo2");
    Memo2->setReadOnly(true);
    m_listCaption = bold(new QLabel(this));
    dbtestkern = makeListGrid(this, "dbtestkern");
    Button6 = named(new QPushButton(this), "Button6");
    Button6->setCheckable(true);

    auto* left = new QVBoxLayout;
    left->addWidget(m_logCaption);
    left->addWidget(Memo2, 1);
    auto* listHead = new QHBoxLayout;
    listHead->addWidget(m_listCaption, 1);
    listHead->addWidget(Button6);
    auto* right = new QVBoxLayout;
    right->addLayout(listHead);
    right->addWidget(dbtestkern, 1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(left, 2);
    row->addLayout(right, 5);
}

void ChickSeriesPanel::translate(const ChickTr& tr)
{
    m_logCaption->setText(tr(QStringLiteral("Protokoll")));
    m_listCaption->setText(tr(QStringLiteral("Gespeicherte Messreihen")));
    Button6->setText(tr(QStringLiteral("Spalten anpassen")));
}

void ChickSeriesPanel::setModel(QAbstractItemModel* model, const ChickTr& tr)
{
    dbtestkern->setModel(model);
    // _id, date, dev_sn, houses_id, description, testseries_id
    const QStringList titles{QString(),
                             tr(QStringLiteral("Datum")),
                             tr(QStringLiteral("Seriennummer")),
                             tr(QStringLiteral("Stall-Nr")),
                             tr(QStringLiteral("Herde")),
                             tr(QStringLiteral("Messreihe"))};
    for (int c = 0; c < titles.size() && c < model->columnCount(); ++c)
        model->setHeaderData(c, Qt::Horizontal, titles.at(c));
    dbtestkern->setColumnHidden(0, true);
    fillWidth(m_fill);
}

void ChickSeriesPanel::fillWidth(bool on)
{
    m_fill = on;
    dbtestkern->horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch
                                                            : QHeaderView::Interactive);
    if (!on) dbtestkern->resizeColumnsToContents();
}

ChickStatsPanel::ChickStatsPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlstats"));
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(300);
    m_caption = bold(new QLabel(this));
    lblsummary = named(new QLabel(this), "lblsummary");
    dbmeasure = makeListGrid(this, "dbmeasure");
    Button9 = named(new QPushButton(this), "Button9");
    auto* col = new QVBoxLayout(this);
    col->addWidget(m_caption);
    col->addWidget(lblsummary);
    col->addWidget(dbmeasure, 1);
    col->addWidget(Button9);
}

void ChickStatsPanel::translate(const ChickTr& tr)
{
    m_caption->setText(tr(QStringLiteral("Wägungen der Messreihe")));
    Button9->setText(tr(QStringLiteral("Zeitzone")));
}

void ChickStatsPanel::setModel(QAbstractItemModel* model, const ChickTr& tr,
                               std::function<QString(double)> weight)
{
    dbmeasure->setModel(model);
    delete dbmeasure->itemDelegateForColumn(2);
    dbmeasure->setItemDelegateForColumn(2, new WeightDelegate(std::move(weight), dbmeasure));
    // _id, Zeitstempel, Gewicht, testseries_id, number, mt
    const QStringList titles{QString(), tr(QStringLiteral("Zeitstempel")), tr(QStringLiteral("Gewicht"))};
    for (int c = 0; c < titles.size() && c < model->columnCount(); ++c)
        model->setHeaderData(c, Qt::Horizontal, titles.at(c));
    for (int c = 0; c < model->columnCount(); ++c)
        dbmeasure->setColumnHidden(c, c != 1 && c != 2);
    dbmeasure->resizeColumnsToContents();
}

void ChickStatsPanel::setSummary(const QString& text)
{
    lblsummary->setText(text);
}
