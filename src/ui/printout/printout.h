#pragma once

#include "core/analysis/histogram.h"
#include "core/i18n/translator.h"

#include <QString>

class QLabel;
class QWidget;
class PrintPreview;
class Evaluation;
class ManualWindow;
class AppContext;

// What the main window calls for printing, branding, the print header window, the About box
// and the manual.
namespace Printout {

// The print button (printt): with a busy cursor, writes the evaluation report of the main
// window's current evaluation into a new preview and shows it modally, the histogram as wide as
// the window shows it (`chartWidth`, at least the paper's width). Returns false, showing nothing,
// when there is no current series or no bird. Database errors are shown in the error box.
bool printEvaluation(AppContext& dm, const Evaluation& eval, UiLanguage::Position language, QWidget* parent,
                     int chartWidth = Histogram::MinChartWidth);

// The same report written into a given preview without showing it (tests, or a caller that
// keeps its preview). Returns false when there is nothing to print; errors reach the caller.
bool buildEvaluationReport(AppContext& dm, const Evaluation& eval, UiLanguage::Position language,
                           PrintPreview& preview, int chartWidth = Histogram::MinChartWidth);

// "Einstellungen" -> "Druckoptionen" -> "Logo": the print header window, modal.
void showLogoWindow(AppContext& dm, QWidget* parent);

// Before the first printout while the header still shows the maker's lines: asks once whether
// the farmer wants to enter his own, and opens the print header window when he does. True
// when the window was shown.
bool offerPrintHeader(AppContext& dm, QWidget* parent);

// "?" -> "About": the About box, modal.
void showAbout(AppContext& dm, QWidget* parent);

// "?" -> "Manual" and F1: shows the manual in its own window (one per parent, raised again when
// open), in the UI language `language` where a translation is shipped, else in English. Null
// when no manual was found; with dm the user is told so.
ManualWindow* openManual(AppContext* dm, UiLanguage::Position language, QWidget* parent);
// Where openManual looks: manual.<code>.md, else manual.md, beside the program, in its docs/
// folder, or in ../share/doc/floka; first match wins. Empty when there is none.
QString manualPath(UiLanguage::Position language);

// The windows that carry a brand logo, for the logo sizes.
enum class LogoWindow { Main, PrintHeader, FlockCheckIn, About, Parameter };

// Brands a window for brand number 0..3 (other numbers change nothing): caption
// "<product> - <file date> <company>  Tel. <telephone>" and, when a logo label is given, the
// brand's logo sized for the window. Returns the product name for 0..3, else an empty text.
QString InfoDistributor(QWidget* form, int number, LogoWindow kind = LogoWindow::Main,
                        QLabel* logo = nullptr);

// Sizes a window's logo label and loads pfad + dateiname into it when that file exists.
void loadpictures(QLabel* logo, LogoWindow kind, int index, const QString& pfad, const QString& dateiname);

// The product name of the configured distributor (scalename when it names no brand).
QString productName();

// Binds the optional DataMatrix library once (start-up); true when it is present.
bool loadDataMatrix();

// Start-up: draws the built-in report pictures into their slots (so that layout files naming
// them show them too) and binds the DataMatrix library. Call once after QApplication exists.
void startUp();

} // namespace Printout
