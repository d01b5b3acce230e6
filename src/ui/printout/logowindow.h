#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class QLineEdit;
class QPushButton;

// The print header window: the company lines and the logo the report header shows. A chosen
// picture is copied into Logos/ of the data folder (an existing file of that name is kept, not
// overwritten) and that copy is what settings.ini names.
class LogoSettingsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit LogoSettingsWindow(AppContext& dm, QWidget* parent = nullptr);

    void activate();
    void translate();

    // The copy chosen last; it lives as long as the program.
    static QString rememberedLogo();
    static void forgetLogo(); // tests

public Q_SLOTS:
    void choosePicture();
    void saveSettings();
    void discardChanges();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString tr(const QString& german) const;

    AppContext& m_dm;
    // Widgets; tests find them by their object names (Label5, Edit1 … Edit4, Image1 …).
    QLabel* m_heading = nullptr;
    QLabel* m_brandLogo = nullptr; // the distributor's logo
    QLabel* m_companyLabel = nullptr;
    QLabel* m_streetLabel = nullptr;
    QLabel* m_placeLabel = nullptr;
    QLabel* m_websiteLabel = nullptr;
    QLineEdit* m_companyField = nullptr;
    QLineEdit* m_streetField = nullptr;
    QLineEdit* m_placeField = nullptr;
    QLineEdit* m_websiteField = nullptr;
    QLabel* m_chosenLogo = nullptr; // the chosen logo, stretched
    QPushButton* m_openButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
