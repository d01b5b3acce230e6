#pragma once

#include <QTableView>
#include <functional>

class Translator;
class FieldTableModel;
class QMenu;
class QLabel;

// The list of stored test series: its columns, the order in which rows were selected, and
// its pop-up menu (delete the selection, delete all).
class SeriesList : public QTableView
{
    Q_OBJECT
public:
    SeriesList(QAbstractItemModel* source, QWidget* parent);

    FieldTableModel* fields() const { return m_model; }
    // _id of the current row, 0 without one.
    int currentId() const;
    // _ids of the selected rows in list order.
    QList<int> selectedIds() const;
    // _ids of the selected rows in the order they were selected.
    QList<int> selectionOrder() const { return m_selectionOrder; }
    // houses_id of each selected row, in the order they were selected.
    QStringList selectedHouses() const;

    // Clears the selection and makes the first row current without selecting it.
    void selectFirstRowOnly();
    // Where the user stands in the list: what is selected (in the order chosen), the current
    // row and how far the list is scrolled.
    struct Place
    {
        QList<int> selected;
        int currentId = 0;
        int row = -1;
        int scroll = 0;
    };
    Place place() const;
    // After a re-listing: selects what of the place still exists; a current series that is gone
    // is replaced by the row now at its position, which becomes the selection.
    void restorePlace(const Place& p);
    // Moves the current cell to the series number and scrolls back to the first column.
    void settleCurrentRow();
    // Every column as wide as its data or its title (on two lines where that saves width).
    void applyColumnLayout();
    // The width the columns take as laid out, before the last one stretches.
    int columnsWidth() const { return m_columnsWidth; }
    void retranslate(Translator& translator);
    // The width the list needs to show every column beside the scroll bar.
    int neededWidth() const;
    // The rows and titles in the given point sizes.
    void setFontSizes(int bodyPoints, int headerPoints);
    void popupMenu(const QPoint& pos);

    // Answers whether the database holds no series at all (an empty list with filters set is no
    // first start); the hint shows in the empty list when it says so.
    std::function<bool()> databaseEmpty;
    // Shows or hides the hint for the list as it is now.
    void updateEmptyHint();

    // Deleting is offered only where the database can be written.
    void setDeletingEnabled(bool enabled);
    // Delete answers its key in the whole window.
    void installShortcuts(QWidget* window);

Q_SIGNALS:
    void rowClicked();
    // The selection or the current row changed, by mouse, keyboard or code.
    void selectionMoved();
    // A right-click: the row under the mouse is already current (and selected).
    void menuRequested(const QPoint& pos);
    // The pop-up menu's entries: delete the selected series, delete every series.
    void deleteSelectionRequested();
    void deleteAllRequested();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // Measures the columns for m_layout's titles and fonts into its fitted titles and widths.
    void measureColumns();
    void trackSelectionOrder(const QItemSelection& selected, const QItemSelection& deselected);
    void selectRowUnder(const QPoint& pos);
    int rowOfId(int id) const;

    FieldTableModel* m_model = nullptr;
    QList<int> m_selectionOrder;
    QStringList m_titles; // translated, on one line
    int m_columnsWidth = 0;
    // What the last layout was measured for, and its result: the layout runs after every click
    // and language or font step, but the rows seldom change in between.
    struct Layout
    {
        QStringList titles;
        QFont body, header;
        QString dateSample;
        QStringList fitted;
        QList<int> widths;
    };
    Layout m_layout;
    bool m_layoutValid = false;
    QMenu* m_menu = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actDeleteAll = nullptr;
    QLabel* m_emptyHint = nullptr;
};
