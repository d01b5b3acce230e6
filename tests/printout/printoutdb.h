#pragma once

#include "analysis/analysisdb.h"
#include "core/db/gender.h"
#include "core/analysis/evaluation.h"

#include <QDateTime>

// A real database with one test series and its weighings, evaluated as the main window
// evaluates its current row.
struct ReportFixture : AnalysisDb
{
    int series = 0;
    Evaluation eval{*dm, dm->translator()};

    // `count` weighings of `mt` birds each; weights cycle around 1800 g, genders cycle 1, 2, 3.
    void fill(int count, int mt = 1, int seriesGender = 3)
    {
        series = addSeries(12, 3, QStringLiteral("2313-0042"));
        QList<W> ws;
        QDateTime t(QDate(2024, 3, 5), QTime(8, 0, 0));
        for (int i = 0; i < count; ++i) {
            W w;
            w.value = (1600 + (i * 37) % 450) * mt;
            w.mt = mt;
            w.gender = 1 + i % 3;
            w.time = t.addSecs(i * 13).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            ws << w;
        }
        dm->beginTransaction();
        addWeighings(series, ws);
        dm->commit();
        evaluate(seriesGender);
    }

    void evaluate(int gender = 3)
    {
        eval.sel.currentId = series;
        eval.sel.gender = GenderFilter(gender);
        eval.evaluateCurrent(false);
    }
};
