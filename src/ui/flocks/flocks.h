#pragma once

class QWidget;
class AppContext;
struct SelectionIdentity;

namespace Flocks {

// "Gewichtsanalyse": the check-in window for the selection's house and, when it is left through
// "Formular", the flock overview. Both are modal; the caller reloads afterwards.
void runCheckIn(AppContext& dm, const SelectionIdentity& selection, QWidget* parent);

// The flock overview alone, modal.
void runOverview(AppContext& dm, QWidget* parent);

} // namespace Flocks
