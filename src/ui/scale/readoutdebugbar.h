#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class ReadoutSession;

// The technician's bar in debug mode: translation editor, storing by hand, the version, offset
// and new-data labels, and a Close that ends the session.
class ReadoutDebugBar : public QFrame
{
    Q_OBJECT
public:
    explicit ReadoutDebugBar(ReadoutSession& session, QWidget* parent = nullptr);

    void setStatus(const QString& text);
    // The buttons that start a job on the scale: only between jobs.
    void setJobsEnabled(bool on);
    // The scale's version; makeVisible shows the label, otherwise it keeps its visibility.
    void showVersion(const QString& text, bool makeVisible);
    void retranslate();

Q_SIGNALS:
    void translateClicked();
    void storeClicked();
    void storeAllMissingClicked();
    void closeClicked();

private:
    QPushButton* m_translateButton = nullptr;
    QLabel* m_debugLabel = nullptr;
    QPushButton* m_storeButton = nullptr;
    QPushButton* m_storeAllMissingButton = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_offsetLabel = nullptr;
    QLabel* m_tempLabel = nullptr;
    QPushButton* m_closeButton = nullptr;
};
