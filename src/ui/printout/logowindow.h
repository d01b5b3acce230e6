#pragma once

#include <QDialog>

class Tdm;
class QLabel;
class QLineEdit;
class QPushButton;

// The print header window: the company lines and the logo the report header shows. A chosen
// picture is copied into Logos/ of the data folder (an existing file of that name is kept, not
// overwritten) and that copy is what settings.ini names.
class TfrmLogo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogo(Tdm& dm, QWidget* parent = nullptr);

    void FormActivate();
    void translate();

    // The copy chosen last; it lives as long as the program.
    static QString rememberedLogo();
    static void forgetLogo(); // tests

public Q_SLOTS:
    void btnoeffnenpicClick();
    void btn_SpeichernClick();
    void bnt_cancelClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString tr(const QString& german) const;

    Tdm& m_dm;

public:
    QLabel* ImageLogo = nullptr; // brand logo
    QLabel* Label5 = nullptr;    // heading
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLabel* Image1 = nullptr; // the chosen logo, stretched
    QPushButton* btnoeffnenpic = nullptr;
    QPushButton* btn_Speichern = nullptr;
    QPushButton* bnt_cancel = nullptr;
};
