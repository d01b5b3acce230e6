#pragma once

#include "core/app/waitcursor.h"
#include "core/central/centralcheck.h"

#include <QWidget>
#include <memory>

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
    // Connects with `config` and says what it found; checked() tells whether the own database
    // was reached. A check under way is dropped for the new one.
    void checkConnection(const CentralConfig& config);
    bool isChecking() const { return m_check.isValid() && !m_check.isDone(); }

Q_SIGNALS:
    void checked(bool ok);

private:
    AppContext& m_dm;
    QLabel* m_text = nullptr;
    Task<CentralCheck> m_check;
    std::unique_ptr<WaitCursor> m_wait;
};
