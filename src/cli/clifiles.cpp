// What the commands that list and print write: CSV cells and PDF pages. Apart from cli.cpp, so
// that the programs whose commands write neither link no export or report code.
#include "cli/cli.h"
#include "core/exchange/csvexport.h"
#include "core/report/pagestore.h"
#include "core/report/reportrenderer.h"

#include <QFileInfo>
#include <QPdfWriter>

QString Cli::csvText(const QString& text)
{
    const QString cell = CsvExport::textCell(text);
    if (!cell.contains(QLatin1Char(',')) && !cell.contains(QLatin1Char('"')) &&
        !cell.contains(QLatin1Char('\n')) && !cell.contains(QLatin1Char('\r')))
        return cell;
    return QLatin1Char('"') + QString(cell).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

bool Cli::writePdf(const QString& path, const PageStore& store, int pages, int dpi)
{
    int printed = 0;
    {
        QPdfWriter writer(path);
        writer.setResolution(dpi);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator(QStringLiteral("Floka"));
        printed = ReportRenderer::print(writer, store, 1, pages).pages;
    }
    return printed == pages && QFileInfo::exists(path);
}
