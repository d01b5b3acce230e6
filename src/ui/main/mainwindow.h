#pragma once

#include <QMainWindow>

class Tdm;
class QTableView;
class QLabel;

// The main window: the test-series list of the measurement database.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(Tdm& dm, QWidget* parent = nullptr);

    void reload();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    Tdm& m_dm;
    QTableView* m_series = nullptr;
    QLabel* m_version = nullptr;
};
