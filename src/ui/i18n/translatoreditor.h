#pragma once

#include <QDialog>

class Dialogs;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;
class Translator;

// The translation editor: every entry of the translator in a grid, edited one at a time,
// searched in the Translation column. Closing it writes the texts met since start-up that the
// current language table lacks.
class TranslationEditor : public QDialog
{
    Q_OBJECT
public:
    TranslationEditor(Translator& translator, Dialogs& dialogs, QWidget* parent = nullptr);

    // Rows are counted from 1, as the grid shows them; 0 when none is selected.
    int currentRow() const;
    void selectRow(int row);

    // The actions of the buttons, also reachable by the keys and the grid.
    void firstEntry();
    void previousEntry();
    void nextEntry();
    void lastEntry();
    void editEntry();
    void openSearch();
    void searchNext();
    void closeSearch();
    void autoTranslateEntry();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fillGrid();
    void layoutColumns();
    QToolButton* navButton(QWidget* panel, const QString& name, int left, const QString& hint, const QIcon& glyph);

    Translator& m_tr;
    Dialogs& m_dialogs;
    QTableWidget* m_grid = nullptr;
    QToolButton* m_btnEdit = nullptr;
    QGroupBox* m_findBox = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QMenu* m_popup = nullptr;
    bool m_shown = false;
};

// Shows the translation editor modally.
void showTranslationEditor(Translator& translator, Dialogs& dialogs, QWidget* parent = nullptr);
