#pragma once

#include "core/exchange/cloudupload.h"

#include <QFrame>
#include <QPoint>

class QLabel;
class QProgressBar;
class QToolButton;
class AppContext;

// The upload's progress panel: "Wird hochgeladen …", a waiting animation and the progress bar. The main
// window embeds it (hidden) over its content; it can be dragged within its parent, and its
// close button hides it.
class UploadProgressPanel : public QFrame, public UploadProgress
{
    Q_OBJECT
public:
    explicit UploadProgressPanel(QWidget* parent = nullptr);
    void retranslate(AppContext& dm);

    void showPanel() override;
    void hidePanel() override;
    void setMaximum(int max) override;
    void setMinimum(int min) override;
    int maximum() const override;
    void stepIt() override;
    void animate() override;

    // The panel's caption in the user's language.
    void setLoadingText(const QString& text);

public Q_SLOTS:
    void closePanel();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QLabel* m_loading = nullptr;
    QProgressBar* m_animation = nullptr;
    QProgressBar* m_bar = nullptr;
    QToolButton* m_close = nullptr;
    QPoint m_dragOffset;
    int m_max = 0;
};
