/*
 * Counts down from Attempts, naming the attempts left in each prompt. The same entry string goes
 * to every dialog, so a retry opens with the previous typing. The first matching code returns
 * true.
 */
#include "core/scale/accesscode.h"

#include "core/app/dialogs.h"
#include "core/db/appcontext.h"
#include "core/scale/scalemaintenance.h"

bool AccessCode::ask(AppContext& dm)
{
    QString entry;
    for (int left = Attempts; left > 0; --left) {
        const QString prompt =
            dm.tr(QStringLiteral("Sie haben %1 Versuche um das Passwort einzugeben.")).arg(left);
        // A cancelled dialog ends the loop without costing an attempt.
        if (!dm.dialogs().askPassword(dm.tr(QStringLiteral("Debug Einstellungen")), prompt, entry,
                                        Dialogs::Reference::Scale))
            return false;
        if (ScaleMaintenance::accessCodeMatches(entry)) return true;
    }
    return false;
}
