#pragma once

#include <QPixmap>
#include "core/db/gender.h"
#include <QToolBar>

class AppContext;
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

    QAction* scaleAction() const { return m_actScale; }
    QAction* printAction() const { return m_actPrint; }
    QAction* exportAction() const { return m_actExport; }

    QComboBox* serialFilter() const { return m_serial; }
    QComboBox* houseFilter() const { return m_house; }
    QComboBox* farmFilter() const { return m_farm; }
    // The first gender button, where the tab order enters the group.
    QWidget* genderEntry() const;
    // 1 female, 2 male, 3 all.
    GenderFilter gender() const;
    void setGender(GenderFilter gender);

    QLabel* logo() const { return m_logo; }
    void setFastEnglishVisible(bool visible);

    void retranslate(AppContext& dm);
    // Button and filter captions in the given point size.
    void setCaptionPointSize(int points);
    // Makes the entries fit the tool bar's width: the button texts go under their icons, the
    // logo gets smaller and goes, and last the button texts take two lines, before anything
    // would move into the overflow menu.
    void fitToWidth();

protected:
    void resizeEvent(QResizeEvent* e) override;

Q_SIGNALS:
    void serialFilterActivated();
    void houseFilterActivated();
    void farmFilterActivated();
    void genderClicked();
    void fastEnglishClicked();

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
