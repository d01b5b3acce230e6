#include "ui/flocks/flocks.h"

#include "ui/flocks/flockoverviewwindow.h"
#include "ui/flocks/checkinwindow.h"

void Flocks::runCheckIn(Tdm& dm, const TDatenbankData& selection, QWidget* parent)
{
    Tfrmhordecheckin w(dm, selection, parent);
    if (w.exec() == Tfrmhordecheckin::OpenOverview) runOverview(dm, parent);
}

void Flocks::runOverview(Tdm& dm, QWidget* parent)
{
    TfrmHorde w(dm, parent);
    w.exec();
}
