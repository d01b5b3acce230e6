#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;
class Translator;

// The manual inside the program: the shipped Markdown rendered with its pictures, and a search
// field that finds the next or previous place of a text. One window, raised again when opened
// a second time.
class ManualWindow : public QWidget
{
    Q_OBJECT
public:
    ManualWindow(Translator* translator, QWidget* parent = nullptr);

    // Shows the manual file; false when it cannot be read.
    bool load(const QString& path);
    // Finds the search text forward or backward, wrapping once; false when it is not there.
    bool findText(const QString& text, bool backward = false);

    QTextBrowser* browser() const { return m_browser; }
    QLineEdit* searchField() const { return m_search; }

private:
    QString tr(const QString& german) const;
    void retranslate();

    Translator* m_translator;
    QTextBrowser* m_browser;
    QLineEdit* m_search;
    QLabel* m_notFound;
};
