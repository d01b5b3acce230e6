#pragma once

#include <QFrame>
#include <QStringList>
#include <optional>

class Translator;
class FieldTableModel;
class QAbstractItemModel;
class QMenu;
class QTableView;

// The weighings of the current series: the list, its columns and its pop-up menu (delete a
// weighing, change its gender).
class WeighingListPanel : public QFrame
{
    Q_OBJECT
public:
    // Rows the list offers its view at first and at least per step as it is scrolled down.
    static constexpr int BatchRows = 4096;

    WeighingListPanel(QAbstractItemModel* source, QWidget* parent);

    // _id of the current weighing, 0 without one.
    int currentId() const;
    // Widths for the language, the multi-animal column only where the series has one, the
    // weight in the unit shown.
    void applyColumnLayout(bool german, bool multi, bool pounds);
    // The width the shown columns take as laid out, before the last one stretches.
    int columnsWidth() const { return m_columnsWidth; }
    // The width the panel needs to show every column beside the scroll bar.
    int neededWidth() const;
    // The rows and titles in the given point sizes.
    void setFontSizes(int bodyPoints, int headerPoints);
    // Writes the rows again (dates and numbers after a change of language).
    void repaintRows();
    void retranslate(Translator& translator);
    void popupMenu(const QPoint& pos);
    // The current row and the scroll position, kept across a re-listing of the same series.
    std::pair<int, int> place() const;
    void restorePlace(const std::pair<int, int>& rowAndScroll);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // A right-click: the row under the mouse is already current.
    void menuRequested(const QPoint& pos);
    // The pop-up menu's entries for the current weighing.
    void deleteRequested();
    void genderChangeRequested();

private:
    void fetchAll();

    QTableView* m_view = nullptr;
    FieldTableModel* m_model = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actGender = nullptr;
    // Column titles on one line, and the layout they were last fitted to.
    QStringList m_titles;
    struct Layout
    {
        bool german = false, multi = false, pounds = false;
    };
    std::optional<Layout> m_layout;
    int m_columnsWidth = 0;
};
