#include "ui/flocks/flocks.h"

#include "ui/flocks/frmhorde.h"
#include "ui/flocks/hordecheckin.h"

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
