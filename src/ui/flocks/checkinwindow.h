#pragma once

#include "core/analysis/evaluation.h"
#include "core/flocks/flockbook.h"

#include <QDialog>

class CheckInButtonsPanel;
class CheckInHeaderPanel;
class FlockFieldsPanel;
class AppContext;

// "Stammdaten": checks a flock into the house of the main window's selection, or updates the
// house's flock, and writes the house's daily statistics.
class CheckInWindow : public QDialog
{
    Q_OBJECT
public:
    // The result when the window was left through "Formular".
    static constexpr int OpenOverview = 2;

    CheckInWindow(AppContext& dm, const SelectionIdentity& selection, QWidget* parent = nullptr);

    void refresh();
    void translate();
    void saveFlock();
    void leaveForOverview();

    FlockFieldsPanel* fields() const { return m_fields; }
    CheckInButtonsPanel* buttons() const { return m_buttons; }
    // What the last save did; nullopt before the first.
    std::optional<FlockBook::SaveResult> lastResult() const { return m_last; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    AppContext& m_dm;
    SelectionIdentity m_selection;
    DialogFlockQuestions m_questions;
    CheckInHeaderPanel* m_header = nullptr;
    FlockFieldsPanel* m_fields = nullptr;
    CheckInButtonsPanel* m_buttons = nullptr;
    std::optional<FlockBook::SaveResult> m_last;
};
