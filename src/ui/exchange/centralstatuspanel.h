#pragma once

#include <QWidget>

class QLabel;
class AppContext;
struct CentralConfig;

// The status line of the windows that reach the own database: what was saved, what a check
// found, how a push goes; a failure reads in red. Its check of the connection is the one both
// the upload settings and the own-database window offer.
class CentralStatusPanel : public QWidget
{
    Q_OBJECT
public:
    CentralStatusPanel(AppContext& dm, QWidget* parent);

    void setStatus(const QString& text, bool good = true);
    QString text() const;
    // Connects with `config` and says what it found; false, with the reason shown, when the
    // own database cannot be reached.
    bool checkConnection(const CentralConfig& config);

private:
    AppContext& m_dm;
    QLabel* m_text = nullptr;
};
