#pragma once

#include <QDialog>
#include <QLabel>

class Tdm;
class QFrame;

// A label that behaves as a link: pointing hand and bold while the mouse is over it, a click
// reports the text.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked(const QString& text);

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void setHover(bool on);
};

// The About box: brand logo, the brand's contact lines with mail and web links, and the
// program lines (version, the Qt and SQLite versions in use, the DataMatrix library).
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(Tdm& dm, QWidget* parent = nullptr);

    void FormActivate();

    // The SQLite library the database driver runs on, as it reports itself.
    static QString sqliteVersion();

public Q_SLOTS:
    void mailClick(const QString& text);
    void webClick(const QString& text);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void builtInLines();

    Tdm& m_dm;

public:
    QLabel* Image1 = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblStreet = nullptr;
    QLabel* lblTown = nullptr;
    QLabel* lblCountry = nullptr;
    QLabel* lblTel = nullptr;
    LinkLabel* lblMail = nullptr;
    LinkLabel* lblWeb = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* lblTool = nullptr;
    QLabel* lblLibrary = nullptr;
    QLabel* lblDatabase = nullptr;
    QLabel* lblClosing = nullptr;
};
