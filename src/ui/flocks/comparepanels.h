#pragma once

#include "core/flocks/growthforecast.h"
#include "core/flocks/housecompare.h"

#include <QLocale>
#include <QWidget>

class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QTableWidget;
class AppContext;

// The line under the growth chart: the weight asked for and when the flock will reach it.
class ForecastPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ForecastPanel(QWidget* parent);
    void translate(AppContext& dm);
    // The weight last asked for, from the settings.
    void load();
    void show(const GrowthForecast::Forecast& f, const TranslateFn& tr, const QLocale& locale);
    void clear();
    double weight() const;

Q_SIGNALS:
    // The user asked for another weight; it is kept in the settings.
    void weightChanged();

private:
    QLabel* m_weightLabel = nullptr;
    QSpinBox* m_weight = nullptr;
    QLabel* m_forecast = nullptr;
};

// Houses side by side on a date, and the scales of one house that disagree; the limits that
// mark a house or a scale pair are set here and kept in the settings.
class HouseComparePanel : public QWidget
{
    Q_OBJECT
public:
    explicit HouseComparePanel(QWidget* parent);
    void translate(AppContext& dm);
    // The limits from the settings.
    void load();
    void show(const QList<HouseRow>& houses, const QList<ScalePair>& scales, const QLocale& locale);
    QDate date() const;
    void setDate(const QDate& d);

    static QColor laggingColor() { return QColor(255, 205, 205); }

Q_SIGNALS:
    // The date or a limit changed: the table is to be computed again.
    void changed();

private:
    void save() const;

    QLabel* m_dateLabel = nullptr;
    QDateEdit* m_date = nullptr;
    QLabel* m_lagLabel = nullptr;
    QDoubleSpinBox* m_lagPoints = nullptr;
    QLabel* m_similarAgeLabel = nullptr;
    QSpinBox* m_similarAge = nullptr;
    QLabel* m_scaleDiffLabel = nullptr;
    QDoubleSpinBox* m_scaleDiff = nullptr;
    QTableWidget* m_houses = nullptr;
    QLabel* m_scalesLabel = nullptr;
    QTableWidget* m_scales = nullptr;
    QString m_behind;
    QString m_alert;
};
