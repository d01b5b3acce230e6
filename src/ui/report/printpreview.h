#pragma once

#include "core/app/eventlog.h"
#include "core/report/designer.h"
#include "core/report/pagestore.h"
#include "ui/report/designerpanel.h"

#include <QDialog>
#include <QImage>
#include <QPageSize>
#include <functional>
#include <optional>

class Dialogs;
class PreviewToolBar;
class QLabel;
class QPrinter;
class QScrollArea;
class QStatusBar;
class QToolButton;
class Ruler;
class PageView;

// The print preview: owns the page store of the report being built, shows one page at a
// time with rulers, prints a page range, saves and loads layout files, and hosts the layout
// designer (Panel5).
//
// A client builds a report like this:
//   auto& s = preview.store();
//   s.clearPage(1);
//   preview.setUpPage("Hoch", false);
//   s.seite = 1; s.max = n; preview.setPageCountBox(1);
//   s.Printtext(s.seite, ...); s.PrintLine(...); ...
//   ++s.seite; s.clearPage(s.seite); preview.setPageCountBox(s.seite); ...
//   preview.zeigen();   // page 1 on screen, window modal
class PrintPreview : public QDialog
{
    Q_OBJECT
public:
    explicit PrintPreview(Dialogs& dialogs, QWidget* parent = nullptr);
    ~PrintPreview() override;

    PageStore& store() { return m_store; }
    Designer& designer() { return m_designer; }

    // --- the engine's operations ---
    // Speichern = true appends a record to page `seite`; false draws it now on Canvas in the
    // current factors.
    void Printtext(bool save, QPainter* Canvas, int seite, int x, int y, int groesse, int FontStyle,
                   const QString& FontName, const QString& Text, const QString& Richtung, const QColor& Farbe);
    void PrintLine(bool save, QPainter* Canvas, int seite, int x1, int y1, int x2, int y2, int pen);
    void PrintRectangle(bool save, QPainter* Canvas, int seite, int x1, int y1, int x2, int y2,
                        const QColor& HFarbe, const QColor& VFarbe, int Style);
    void Logo(int seite, int bild, int x1, int y1, int x2, int y2);

    // Renders page `seite` on screen ("Bildschirm"); other modes print it on the printer that a
    // print job set up. BerichtLaden: the records also become designer objects.
    void SpeicherLesen(int seite, const QString& Modus, bool BerichtLaden);
    void setUpPage(const QString& s, bool init);
    // Runs the print dialog; false when it was cancelled.
    bool PrintFormat(QPrinter& printer);
    void Lineal(const QString& ausrichtung, const QString& einheit);
    void LinealZeichnen(int x, int y);
    QString WinBenutzername();
    // Hands the file to the mail program and returns; a failure is shown when it has ended.
    void SendMailMAPI(const QString& Subject, const QString& Body, const QString& FileName,
                      const QString& SenderName, const QString& SenderEMail, const QString& RecepientName,
                      const QString& RecepientEMail);
    bool MussAusgedrucktWerden() const { return m_mussdrucken; }
    void setMussAusgedrucktWerden(bool v) { m_mussdrucken = v; }
    void BerichtvorlageSpeichern();

    // The two page boxes ("n "): the page on screen and the number of pages.
    void setPageCountBox(int n);
    int pageCountBox() const;
    int currentPageBox() const;
    // No paging while a report is being built; showing its first page sets the buttons again.
    void disablePageNavigation();

    // Shows page 1 with the navigation set for the page count and runs the window modally.
    int zeigen();
    // The first half of zeigen: page 1 on screen, navigation set; for callers that show the
    // window themselves.
    void ersteSeiteZeigen();

    // A layout file named on the command line: loaded at the first activation.
    void setStartFile(const QString& path) { m_startFile = path; }
    // Loads a layout file and shows its page 1 (the steps of the load button after the choice).
    int ladeBerichtdatei(const QString& path);
    // The first argument that is no option (arguments after the program name), or empty.
    static QString startFileFromArguments(const QStringList& args);

    // Actions of the tool bar, also for the main window and tests.
    void naechsteSeite();
    void vorherigeSeite();
    void drucken();
    void alsPdfSpeichern();
    void berichtSpeichern();
    void berichtLaden();
    void berichtMailen();
    void berichtvorlageErstellen();

    // Designer tool bar.
    void neuerText();
    void neueLinie();
    void neuesRechteck();
    void hochformat();
    void querformat();
    // An empty layout on a fresh page of that orientation.
    void newLayout(bool portrait);
    void designerSchliessen();
    void objektLoeschen();
    void speichernButton();
    void schriftart();
    void rahmenfarbe();
    void fuellfarbe();
    void schriftfarbe();

    // Designer mouse handling (page units = pixels of the page image).
    void pageMouseDown(QPoint p);
    void pageMouseMove(Qt::MouseButtons b, QPoint p);
    void pageMouseUp(QPoint p);

    // The visible page image, or nullptr.
    const QImage* visibleImage() const;
    bool designerOffen() const;
    QString ausrichtung() const { return m_store.ausrichtung; }
    QString dateiname;
    QString Benutzer;

    // Replaceable dialogs of the platform, for tests: print (sets up the printer, false when
    // cancelled), font (false when cancelled), colour (invalid when cancelled).
    std::function<bool(QPrinter&)> printDialog;
    // The printers set up on this computer; unset: the system's list.
    std::function<QStringList()> printerNames;
    std::function<bool(QFont&)> fontDialog;
    std::function<QColor(const QColor&)> colourDialog;

    // Shows or hides "@", which mails a layout file chosen from the report folder: a report
    // built for the screen is no such file.
    void setLayoutMailShown(bool on);
    // The paper saved PDF files are written on (the setting, else the system locale's).
    QPageSize::PageSizeId pdfPaper() const;
    // The name proposed for a saved PDF, in the UI language, without folder.
    QString proposedPdfName() const;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString tr(const QString& german) const;
    // The user's report folder, created when missing; empty after its error was shown.
    QString userFolder(const QString& user);
    // The file-dialog filter of layout files.
    QString layoutFilter() const;
    // The colour dialog (or the test's replacement) starting at `start`; invalid when cancelled.
    QColor chooseColour(const QColor& start);
    // Frame or fill colour of the current designer object, starting at `shown`; invalid when
    // cancelled or no object is chosen.
    QColor chooseObjectColour(const QColor& shown, QColor tObjekte::*member);
    void buildUi();
    QWidget* buildToolBar();
    QWidget* buildPageArea();
    QWidget* buildDesignerPanel();
    void choosePaper(QPageSize::PageSizeId paper);
    // Shows the name of a file, or nothing for an empty path.
    void showFileName(const QString& path);
    void showPage(int n);
    void setButtons(int pages);
    void updateStatus(int x, int y);
    void refreshList();
    void redraw();
    void showGroups(int n);
    void EingabefelderAktualisieren(int n);
    void applyField(DesignerPanel::Field which);
    void setSample(const QString& name, int size, int style, const QColor& colour);
    bool fieldValue(DesignerPanel::Field which, int& v);
    double screenPpi() const;
    // The number of sheets printed.
    int printPages(QPrinter& printer, int from, int to);
    // No printer is set up: says so and offers the PDF instead.
    void offerPdfInstead();
    // A line in the event log that must not interrupt printing.
    void logLine(const QString& text);
    // Writes pages 1..count as a PDF; the number of pages written.
    int writePdf(const QString& path);

    Dialogs& m_dialogs;
    PageStore m_store;
    Designer m_designer;
    bool m_initialisiert = false;
    bool m_mussdrucken = false;
    bool m_startLoaded = false;
    QString m_startFile;
    EventLog m_log;
    // The report on screen when the designer opened: shown again when it closes.
    std::optional<PageStore> m_reportBeforeDesigner;
    QString m_dateinameBeforeDesigner;
    double FaktorX = 1.0;
    double FaktorY = 1.0;
    double PixelsPerInch = 96.0;

    QImage HochDrucken;
    QImage QuerDrucken;
    bool m_hochVisible = false;
    bool m_querVisible = false;

    // designer state
    QPoint m_anfang;
    QPoint m_temp;
    bool selektieren = false;
    bool Zeichnenoch = false;
    bool m_markerBusy = false;
    QString m_sampleName;
    int m_sampleSize = 8;
    int m_sampleStyle = 0;
    QColor m_sampleColour = Qt::black;

    // Widgets; tests find them by their object names (SpeedButton1, Panel14, PaintBox1 …).
    PreviewToolBar* m_toolBar = nullptr;
    DesignerPanel* m_designerPanel = nullptr; // Panel5
    QToolButton* m_unitButton = nullptr;      // Panel14: cm or pixels on the rulers
    Ruler* m_topRuler = nullptr;
    Ruler* m_leftRuler = nullptr;
    PageView* m_pageView = nullptr;
    QScrollArea* m_pageArea = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusPanels[3] = {}; // X, Y and an empty third
};
