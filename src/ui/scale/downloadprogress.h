#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;
class ReadoutSession;
class AppContext;

// Progress of a download: series k of n, weighings and blocks of the current series.
class DownloadProgressPanel : public QFrame
{
    Q_OBJECT
public:
    DownloadProgressPanel(AppContext& dm, ReadoutSession& session, QWidget* parent = nullptr);

    void showProgress(int k, int n, int parsed, int expected, int blocks);

private:
    AppContext& m_dm;
    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_pbBlocks = nullptr;
};
