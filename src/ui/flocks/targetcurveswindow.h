#pragma once

#include <QDialog>
#include <QGroupBox>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class AppContext;

// The stored target curves: import from a CSV file, rename, delete.
class TargetListPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TargetListPanel(QWidget* parent);
    void translate(AppContext& dm);
    void load(AppContext& dm);
    int currentCurveId() const;
    bool eventFilter(QObject* o, QEvent* e) override;
    // Makes the curve with this id the current row.
    void selectCurve(int id);

Q_SIGNALS:
    void importClicked();
    void renameClicked();
    void deleteClicked();

private:
    QTableWidget* m_grid = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_delete = nullptr;
    // Shown instead of an empty list: how a curve gets in.
    QLabel* m_emptyHint = nullptr;
};

// The limits of the comparison, kept in settings.ini.
class GrowthLimitsPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit GrowthLimitsPanel(QWidget* parent);
    void translate(AppContext& dm);
    // Shows the stored limits without reporting them as changed.
    void load();
    void save() const;

Q_SIGNALS:
    // The user changed a limit.
    void changed();

private:
    QDoubleSpinBox* m_band = nullptr;
    QSpinBox* m_smallSample = nullptr;
    QDoubleSpinBox* m_alertBelow = nullptr;
    QDoubleSpinBox* m_alertCv = nullptr;
    QCheckBox* m_uniformity15 = nullptr;
    QLabel* m_labels[4] = {};
};

// "Sollkurven": the curves and the limits, opened from the flock overview.
class TargetCurvesWindow : public QDialog
{
    Q_OBJECT
public:
    explicit TargetCurvesWindow(AppContext& dm, QWidget* parent = nullptr);

    void importCurve();
    void renameCurve();
    void deleteCurve();

    TargetListPanel* curves() const { return m_list; }
    GrowthLimitsPanel* limits() const { return m_limits; }

private:
    void translate();
    QPushButton* m_close = nullptr;
    AppContext& m_dm;
    TargetListPanel* m_list = nullptr;
    GrowthLimitsPanel* m_limits = nullptr;
};
