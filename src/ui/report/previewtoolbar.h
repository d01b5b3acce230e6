#pragma once

#include <QPageSize>
#include <QToolBar>

class Dialogs;
class QAction;
class QComboBox;
class QLabel;
class QToolButton;

// The preview's tool bar: page navigation with the two page boxes, print, PDF with its paper,
// the layout file's save, load and mail, the designer, and the name of the loaded file. It
// shows what the preview sets and reports clicks by signals.
class PreviewToolBar : public QToolBar
{
    Q_OBJECT
public:
    PreviewToolBar(Dialogs& dialogs, QWidget* parent);

    // The two page boxes: the page on screen and the number of pages.
    void setCurrentPage(int n);
    int currentPage() const;
    void setPageCount(int n);
    int pageCount() const;

    // Backwards and forwards through the pages.
    void setNavigation(bool previous, bool next);
    void setPreviousEnabled(bool on);
    void setNextEnabled(bool on);
    bool canGoBack() const;
    bool canGoForward() const;
    // Print, PDF and saving the layout file: there is something to print.
    void setReportActionsEnabled(bool on);
    // The file name shown beside the buttons; empty shows nothing.
    void setFileName(const QString& name);
    void setMailShown(bool on);
    // The paper the PDF box shows.
    void setPaper(QPageSize::PageSizeId paper);

Q_SIGNALS:
    void previousClicked();
    void nextClicked();
    void printClicked();
    void pdfClicked();
    void paperChosen(QPageSize::PageSizeId paper);
    void saveClicked();
    void loadClicked();
    void mailClicked();
    void designerClicked();

private:
    QToolButton* tool(const char* name, const QString& text, const QString& hint, const QIcon& icon);
    void addNavigation(Dialogs& dialogs);
    void addFileButtons(Dialogs& dialogs);
    void addPaperBox(Dialogs& dialogs);

    QToolButton* m_printButton = nullptr;
    QToolButton* m_previousButton = nullptr;
    QToolButton* m_nextButton = nullptr;
    QToolButton* m_saveButton = nullptr;
    QToolButton* m_loadButton = nullptr;
    QToolButton* m_mailButton = nullptr;
    QToolButton* m_designerButton = nullptr;
    QToolButton* m_pdfButton = nullptr;
    QAction* m_mailAction = nullptr; // a tool bar shows and hides its widgets through these
    QComboBox* m_paperBox = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_pageCountLabel = nullptr;
    QLabel* m_fileNameLabel = nullptr;
};
