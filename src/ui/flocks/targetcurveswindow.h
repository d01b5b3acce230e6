#pragma once

#include <QDialog>
#include <QGroupBox>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class Tdm;

// The stored target curves: import from a CSV file, rename, delete.
class TargetListPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TargetListPanel(QWidget* parent);
    void translate(Tdm& dm);
    void load(Tdm& dm);
    int currentCurveId() const;
    bool eventFilter(QObject* o, QEvent* e) override;

    QTableWidget* grid = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnRename = nullptr;
    QPushButton* btnDelete = nullptr;
    // Shown instead of an empty list: how a curve gets in.
    QLabel* emptyHint = nullptr;
};

// The limits of the comparison, kept in settings.ini.
class GrowthLimitsPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit GrowthLimitsPanel(QWidget* parent);
    void translate(Tdm& dm);
    void load();
    void save() const;

    QDoubleSpinBox* sbBand = nullptr;
    QSpinBox* sbSmallSample = nullptr;
    QDoubleSpinBox* sbAlertBelow = nullptr;
    QDoubleSpinBox* sbAlertCv = nullptr;
    QCheckBox* cbUniformity15 = nullptr;

private:
    QLabel* m_labels[4] = {};
};

// "Sollkurven": the curves and the limits, opened from the flock overview.
class TargetCurvesWindow : public QDialog
{
    Q_OBJECT
public:
    explicit TargetCurvesWindow(Tdm& dm, QWidget* parent = nullptr);

    void importClick();
    void renameClick();
    void deleteClick();

    TargetListPanel* curves() const { return m_list; }
    GrowthLimitsPanel* limits() const { return m_limits; }
    QPushButton* btnClose = nullptr;

private:
    void translate();
    Tdm& m_dm;
    TargetListPanel* m_list = nullptr;
    GrowthLimitsPanel* m_limits = nullptr;
};
