#pragma once

#include "core/db/gender.h"
#include <QPixmap>
#include <QToolBar>
#include <optional>

class Translator;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;

// The main window's tool bar: reading, printing and export, the three list filters, the
// gender choice, the brand logo and the quick switch to English.
class MainToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit MainToolBar(QWidget* parent);

    // Fills the three filter boxes: "all" first, then the values stored; the first entry is
    // chosen.
    void setFilterChoices(const QString& all, const QStringList& serials, const QStringList& houses,
                          const QStringList& farms);
    // The serial number and house filters back on "all" (the farm filter stays).
    void showAllSerialsAndHouses();
    // The tab order through the filters and the gender choice, then on to `next`.
    void chainTabOrder(QWidget* next);
    // Print and export answer their keys in the whole window, even with their buttons folded
    // away.
    void installShortcuts(QWidget* window);
    // Reading the scale is offered only where the database can be written.
    void setReadingEnabled(bool enabled);
    // 1 female, 2 male, 3 all.
    GenderFilter gender() const;
    void setGender(GenderFilter gender);

    // Brands `window` for the brand number and shows the brand's logo; the product name, or an
    // empty text for no brand.
    QString applyBrand(QWidget* window, int brand);
    void setFastEnglishVisible(bool visible);

    void retranslate(Translator& translator);
    // Button and filter captions in the given point size.
    void setCaptionPointSize(int points);
    // Makes the entries fit the tool bar's width: the button texts go under their icons, the
    // logo gets smaller and goes, and last the button texts take two lines, before anything
    // would move into the overflow menu.
    void fitToWidth();

protected:
    void resizeEvent(QResizeEvent* e) override;

Q_SIGNALS:
    void scaleRequested();
    void printRequested();
    void exportRequested();
    // A filter box's choice: the value, or empty / nullopt for "all".
    void serialFilterChosen(const QString& serial);
    void houseFilterChosen(std::optional<int> house);
    void farmFilterChosen(std::optional<int> farm);
    void genderChanged();
    void englishRequested();

private:
    void addReadingButtons();
    void addFilters();
    void addGenderChoice();
    void addBrandCorner();
    // The width all entries need as they are shown now.
    int neededWidth();
    // Shows the logo at a fraction of the size it was given (0 hides it).
    void scaleLogo(double factor);

    QAction* m_actScale = nullptr;
    QAction* m_actPrint = nullptr;
    QAction* m_actExport = nullptr;
    QToolButton* m_btnScale = nullptr;
    QToolButton* m_btnPrint = nullptr;
    QToolButton* m_btnExport = nullptr;
    QLabel* m_lblSn = nullptr;
    QLabel* m_lblStall = nullptr;
    QLabel* m_lblFarm = nullptr;
    QComboBox* m_serial = nullptr;
    QComboBox* m_house = nullptr;
    QComboBox* m_farm = nullptr;
    QGroupBox* m_genderBox = nullptr;
    QRadioButton* m_female = nullptr;
    QRadioButton* m_male = nullptr;
    QRadioButton* m_all = nullptr;
    QLabel* m_logo = nullptr;
    QToolButton* m_fastEnglish = nullptr;
    QAction* m_fastEnglishAction = nullptr;
    QAction* m_logoAction = nullptr;
    // The logo as it was given, and the size and picture it was last shown in.
    QPixmap m_logoPixmap;
    QSize m_logoSize;
    QSize m_logoShownSize;
    qint64 m_logoShownKey = 0;
    bool m_fitting = false;
};
