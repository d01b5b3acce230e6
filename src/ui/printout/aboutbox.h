#pragma once

#include <QDialog>
#include <QLabel>

class Translator;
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
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(Translator& translator, QWidget* parent = nullptr);

    void activate();

    // The SQLite library the database driver runs on, as it reports itself.
    static QString sqliteVersion();

public Q_SLOTS:
    void mailClick(const QString& text);
    void webClick(const QString& text);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void builtInLines();

    Translator& m_translator;
    QLabel* m_logo = nullptr;
    QLabel* m_company = nullptr;
    QLabel* m_street = nullptr;
    QLabel* m_town = nullptr;
    QLabel* m_country = nullptr;
    QLabel* m_telephone = nullptr;
    LinkLabel* m_mail = nullptr;
    LinkLabel* m_web = nullptr;
    QFrame* m_rule = nullptr;
    QLabel* m_tool = nullptr;
    QLabel* m_library = nullptr;
    QLabel* m_database = nullptr;
    QLabel* m_closing = nullptr;
};
