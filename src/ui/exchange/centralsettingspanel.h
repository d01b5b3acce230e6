#pragma once

#include "core/central/centralconfig.h"

#include <QWidget>

class Dialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class AppContext;

// The [Central] settings as a form: where the central server is, how this PC logs in and under
// which site name its series arrive. It holds no password: that stays in the password file.
class CentralSettingsPanel : public QWidget
{
    Q_OBJECT
public:
    CentralSettingsPanel(AppContext& dm, Dialogs& dialogs, QWidget* parent = nullptr);

    void translate();
    void load(const CentralConfig& c);
    CentralConfig config() const;

private:
    void choosePassfile();
    void chooseRootCert();

    AppContext& m_dm;
    Dialogs& m_dialogs;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_user = nullptr;
    QComboBox* m_sslmode = nullptr;
    QLineEdit* m_rootCert = nullptr;
    QLineEdit* m_site = nullptr;
    QLineEdit* m_passfile = nullptr;
    QToolButton* m_choosePassfile = nullptr;
    QToolButton* m_chooseRootCert = nullptr;
    QLabel* m_labels[8] = {};
    QLabel* m_hint = nullptr;
};
