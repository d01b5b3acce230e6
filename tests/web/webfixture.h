#pragma once

// A small farm for the pages: a data folder with house 3's flock of 20 weighing days compared
// with a target curve, and house 5's flock checked in without a weighing yet, made by floka-cli
// as a farm PC would make it.
#include "core/i18n/translator.h"
#include "support/cliprocess.h"
#include "support/testenv.h"

#include <QDate>
#include <QFile>
#include <QTest>
#include <memory>

struct WebFarm
{
    std::unique_ptr<TempDataDir> dir;

    CliRun cli(const QStringList& args) const
    {
        return runCli(QStringList{QStringLiteral("--data-dir"), dir->path()} + args);
    }

    // False with the failing command's output in `why`.
    bool make(const QString& lang, QString& why)
    {
        dir = std::make_unique<TempDataDir>();
        dir->writeSettings(QStringLiteral("[General]\nlang=%1\n").arg(lang));
        if (!TranslatorFile::installShipped(dir->path(), qEnvironmentVariable("FLOKA_BINARY_DIR"))) {
            why = QStringLiteral("no shipped translations");
            return false;
        }
        QFile curve(dir->file(QStringLiteral("curve.csv")));
        if (!curve.open(QIODevice::WriteOnly)) return false;
        curve.write("day,mixed\n");
        for (int day = 0; day <= 70; ++day)
            curve.write(QByteArray::number(day) + ',' + QByteArray::number(42 + day * 38) + '\n');
        curve.close();
        const QString checkin = QDate::currentDate().addDays(-30).toString(Qt::ISODate);
        const QString hatch = QDate::currentDate().addDays(-32).toString(Qt::ISODate);
        const QList<QStringList> steps = {
            {"generate", "gaustest", "--days", "20", "--per-day", "40", "--house", "3", "--sn", "2313-0124",
             "--mean", "400", "--kind", "M", "--seed", "11"},
            {"target", "import", curve.fileName(), "--name", "Mast 42"},
            {"flock", "checkin", "--house", "3", "--name", "Durchgang <12>", "--breed", "Ross 308", "--origin", "Nord",
             "--hatch", hatch, "--checkin", checkin},
            {"flock", "target", "--house", "3", "--curve", "Mast 42"},
            {"flock", "checkin", "--house", "5", "--name", "Durchgang 4", "--breed", "Cobb", "--origin", "Süd",
             "--hatch", hatch, "--checkin", QDate::currentDate().toString(Qt::ISODate)},
        };
        for (const QStringList& s : steps) {
            const CliRun r = cli(s);
            if (r.exitCode != 0) {
                why = s.join(QLatin1Char(' ')) + QStringLiteral(": ") + r.out + r.err;
                return false;
            }
        }
        return true;
    }
};
