#pragma once

class QWidget;
class Tdm;
struct TDatenbankData;

namespace Flocks {

// "Gewichtsanalyse": the check-in window for the selection's house and, when it is left through
// "Formular", the flock overview. Both are modal; the caller reloads afterwards.
void runCheckIn(Tdm& dm, const TDatenbankData& selection, QWidget* parent);

// The flock overview alone, modal.
void runOverview(Tdm& dm, QWidget* parent);

} // namespace Flocks
