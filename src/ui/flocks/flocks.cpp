/*
 * Opens the modal check-in dialog and, if it closes with OpenOverview, then the modal flock
 * overview.
 */
#include "ui/flocks/flocks.h"

#include "ui/flocks/flockoverviewwindow.h"
#include "ui/flocks/checkinwindow.h"

void Flocks::runCheckIn(AppContext& dm, const SelectionIdentity& selection, QWidget* parent)
{
    CheckInWindow w(dm, selection, parent);
    if (w.exec() == CheckInWindow::OpenOverview) runOverview(dm, parent);
}

void Flocks::runOverview(AppContext& dm, QWidget* parent)
{
    FlockOverviewWindow w(dm, parent);
    w.exec();
}
