#pragma once

#include <QFrame>

class QComboBox;
class QDateEdit;
class QLabel;
class ReadoutSession;

// The readout window's top bar: the status text, the (hidden) port box, today's date and the
// scale's version once it is read.
class ReadoutTopBar : public QFrame
{
    Q_OBJECT
public:
    ReadoutTopBar(ReadoutSession& session, QWidget* parent = nullptr);

    // A new session: no status, ports hidden, today's date, no version.
    void reset();
    // The scale's version; makeVisible shows the label, otherwise it keeps its visibility.
    void showVersion(const QString& text, bool makeVisible);

private:
    QLabel* m_seriesStatusLabel = nullptr;
    QComboBox* m_portChoice = nullptr;
    QDateEdit* m_dtpDate = nullptr;
    QLabel* m_versionLabel = nullptr;
};
