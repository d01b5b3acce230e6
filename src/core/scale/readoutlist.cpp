// The series list: what the scale is asked for, how its telegrams are taken, and what the
// farmer decides to store from it.
#include "core/scale/readoutsession.h"

#include "core/app/appinfo.h"
#include "core/app/clock.h"
#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/db/readoutledger.h"
#include "core/scale/readoutsteps.h"
#include "core/scale/telegram.h"

#include <QTimeZone>

using Telegram::naive;
using Kind = ScaleAnswer::Kind;
using S = ReadoutState;

// ---------------------------------------------------------------- the series list

qint64 ReadoutSession::listSince(qint64 since)
{
    // A series set out to store and not stored is asked for again, whatever its start: the
    // scale's clock may have been set back, so that it started before the newest stored one.
    qint64 s = since;
    const QString sn = m_link.serialNumber();
    try {
        if (const auto pending = ReadoutLedger(m_dm).oldestPendingStart(sn)) s = qMin(s, *pending);
    } catch (const FlokaError& e) {
        log(e.text());
    }
    for (const HeaderRow& r : m_listed)
        if (m_unstored.contains(r.id)) s = qMin(s, r.ut);
    return qMax<qint64>(s, 0);
}

void ReadoutSession::requestList(qint64 sinceUnix)
{
    m_lastSince = sinceUnix;
    m_listComplete = false;
    m_weighingView.clear();
    // Telegrams of a list asked for before on this line (a second list, a retry) must not be
    // taken for this one: such a request waits for a quiet line. The first one only waits
    // for a telegram half received, since no other answer is taken for a list.
    const int quietMs = m_listAsked ? 20 : 0;
    m_listAsked = true;
    afterQuiet(quietMs, 100, [this, sinceUnix] {
        m_list.request(m_link.droppedTelegrams());
        log(QStringLiteral("G Anfordern"));
        QByteArray cmd("G");
        Telegram::putU32(cmd, quint32(sinceUnix));
        request(cmd, Kind::ListStart, ReadoutSteps::ListMs);
    });
}

void ReadoutSession::listHeaders()
{
    if (!m_link.portReady()) {
        enter(S::NotFound);
        return;
    }
    const QString sn = m_link.serialNumber();
    m_lastStoredDate = m_dm.get_datum(sn);
    // A new scale has no last series; its placeholder date means nothing to a reader of the log.
    log(QStringLiteral("letzter Header gefunden ") +
        (m_dm.isNewScale() ? QStringLiteral("keiner") : Telegram::timeText(m_lastStoredDate)));
    m_listRequests.clear();
    qint64 since = 1;
    if (m_run.rescan) {
        log(QStringLiteral("Alle Messreihen der Waage angefordert"));
    } else if (m_dm.isNewScale()) {
        log(QStringLiteral("Neue Waage normal"));
    } else {
        since = m_dm.get_UNIXT(sn) + 1;
    }
    requestList(listSince(since));
}

void ReadoutSession::listOldScale()
{
    if (!m_link.portReady()) {
        enter(S::NotFound);
        return;
    }
    const QString sn = m_link.serialNumber();
    // Older scales number their series without an offset: the offset command is not sent.
    m_offset = 0;
    m_offsetKnown = true;
    m_lastStoredDate = m_dm.get_datum(sn);
    log(QStringLiteral("letzter Header gefunden ") +
        (m_dm.isNewScale() ? QStringLiteral("keiner") : Telegram::timeText(m_lastStoredDate)));
    m_listRequests.clear();
    if (m_run.rescan) {
        log(QStringLiteral("Alle Messreihen der Waage angefordert"));
        requestList(listSince(1));
    } else if (m_dm.isNewScale()) {
        log(QStringLiteral("Neue waage since"));
        requestList(m_twoWeekStart);
    } else {
        const qint64 offsetNow = Clock::instance().now().offsetFromUtc();
        // The second list replaces the first.
        m_listRequests << listSince(m_dm.get_UNIXT(sn) + 1);
        requestList(naive(m_lastStoredDate).toSecsSinceEpoch() + offsetNow + 1);
    }
}

void ReadoutSession::onListTelegram(const ScaleAnswer& a)
{
    HeaderListReceiver::Effect e = HeaderListReceiver::Effect::Ignored;
    switch (a.kind) {
    case Kind::ListStart:
        e = m_list.start();
        if (e != HeaderListReceiver::Effect::Ignored) {
            Q_EMIT statusText(tr(QStringLiteral("Waage wird ausgelesen...")));
            Q_EMIT protocolMemo(QStringLiteral("[0]"));
        }
        break;
    case Kind::ListRecords: {
        const QString sn = m_link.serialNumber();
        ReadoutLedger ledger(m_dm);
        e = m_list.records(a, m_offset, HeaderListReceiver::storedIn(ledger, sn));
        if (e != HeaderListReceiver::Effect::Ignored) Q_EMIT protocolMemo(QStringLiteral("[1]"));
        for (qint64 id : m_list.repeatedInLast())
            log(QStringLiteral("Messreihe doppelt gemeldet: ") + QString::number(id));
        break;
    }
    case Kind::ListEnd:
        e = m_list.end(m_link.droppedTelegrams());
        if (e != HeaderListReceiver::Effect::Ignored) Q_EMIT protocolMemo(QStringLiteral("[2]"));
        break;
    default:
        return;
    }
    if (e == HeaderListReceiver::Effect::Ignored) {
        log(QStringLiteral("Listentelegramm außerhalb der angeforderten Liste ignoriert: ") +
            ScaleAnswer::kindName(a.kind));
        return;
    }
    if (e == HeaderListReceiver::Effect::Damaged)
        log(QStringLiteral("Liste der Messreihen unvollständig: ") + m_list.damage());
    if (m_list.finished()) {
        listFinished();
        return;
    }
    m_timeout.start(ReadoutSteps::ListMs); // five seconds after the last list telegram
}

void ReadoutSession::listFinished()
{
    stopWaiting();
    if (!m_list.complete()) {
        log(QStringLiteral("Liste der Messreihen nicht vollständig erhalten"));
        m_lineFault = ReadoutQuestions::LineFault::DamagedList;
        m_lineFaultDetail = QStringLiteral("G: ") + m_list.damage();
        // A scale that said nothing at all is not there; one that answered sent a damaged list.
        enter(m_link.scaleHeard() ? S::LineFault : S::NotFound);
        return;
    }
    if (!m_listRequests.isEmpty()) {
        requestList(m_listRequests.takeFirst());
        return;
    }
    m_listed = m_list.rows();
    if (!m_gapAsked && m_lastSince > 1) {
        // The scale's clock may have been set back: a series that started before the newest
        // stored one is not in a list asked for by time, but its number is missing.
        const QList<qint64> gaps = numberGaps();
        if (!gaps.isEmpty()) {
            m_gapAsked = true;
            log(QStringLiteral("Nummern fehlen in der Liste der Waage: %1; alle Messreihen angefordert")
                    .arg(ReadoutSteps::idList(gaps)));
            requestList(1);
            return;
        }
    }
    m_listComplete = true;
    for (const HeaderRow& r : m_list.otherRows()) {
        bool known = false;
        for (const HeaderRow& o : m_otherRows)
            known = known || (o.id == r.id && o.ut == r.ut);
        if (!known) m_otherRows << r;
    }
    for (qint64 id : m_list.otherStarts())
        if (!m_otherStarts.contains(id)) {
            m_otherStarts << id;
            log(QStringLiteral(
                    "Messreihe %1 mit anderem Beginn als die gespeicherte gemeldet, nicht gespeichert")
                    .arg(id));
        }
    m_headerView.clear();
    for (const HeaderRow& r : m_listed)
        m_headerView.append(r);
    forgetVanishedPending(m_lastSince);
    if (m_gapAsked) {
        const QList<qint64> gaps = numberGaps();
        if (!gaps.isEmpty())
            log(QStringLiteral("Nummern nicht auf der Waage: %1").arg(ReadoutSteps::idList(gaps)));
    }

    if (m_run.storeAfterList) {
        m_run = Run{m_options.rescan, false};
        if (m_listed.isEmpty()) {
            Q_EMIT storeFinished(true);
            enter(S::WindowOpen);
        } else {
            enter(S::StoreAll);
        }
        return;
    }
    if (m_state == S::ListOldScale) {
        if (m_link.scaleHeard()) {
            const QString t = tr(QStringLiteral("Versionsnummer Waage: %1")).arg(m_version);
            Q_EMIT versionText(t, true, false);
            Q_EMIT versionText(t, false, false);
        }
        if (versionWarning()) {
            ask(S::ConfirmOldScale, ScaleQuestion::Kind::ReadOldScale);
            return;
        }
        enter(S::Decide);
        return;
    }
    // A telegram half received is taken before the decision; a whole late one is ignored by
    // the list, which is finished, and by the downloads, which take only blocks.
    afterQuiet(0, 50, [this] { enter(AppInfo::debugMode() ? S::DebugTools : S::Decide); });
}

QList<qint64> ReadoutSession::numberGaps()
{
    // Numbers above the highest stored one run without holes on the scale; a hole below the
    // highest listed number is a series the list did not reach.
    QList<qint64> gaps;
    std::optional<qint64> highest;
    try {
        highest = ReadoutLedger(m_dm).highestStored(m_link.serialNumber());
    } catch (const FlokaError& e) {
        log(e.text());
        return gaps;
    }
    if (!highest) return gaps;
    qint64 top = *highest;
    QList<qint64> listed;
    for (const HeaderRow& r : m_listed) {
        listed << r.id;
        top = qMax(top, r.id);
    }
    for (const HeaderRow& r : m_list.otherRows())
        listed << r.id;
    // A scale numbers at most 65535 series; more is no gap but a renumbering.
    if (top - *highest > 65535) return gaps;
    for (qint64 id = *highest + 1; id < top; ++id)
        if (!listed.contains(id)) gaps << id;
    return gaps;
}

void ReadoutSession::forgetVanishedPending(qint64 since)
{
    // A series set out to store that the scale no longer lists, though the request reached
    // back to its start, is gone from the scale: asking for it again would never end.
    const QString sn = m_link.serialNumber();
    try {
        ReadoutLedger ledger(m_dm);
        QList<qint64> listedIds;
        for (const HeaderRow& r : m_listed)
            listedIds << r.id;
        for (const auto& [id, utc] : ledger.pending(sn)) {
            if (listedIds.contains(id) || m_otherStarts.contains(id) || utc < since) continue;
            ledger.clearPending(sn, id);
            log(QStringLiteral("Messreihe %1 ist nicht mehr auf der Waage").arg(id));
        }
    } catch (const FlokaError& e) {
        log(e.text());
    }
}

// ---------------------------------------------------------------- deciding

void ReadoutSession::decision()
{
    Q_EMIT newDataLabel(QString::number(newDataCount()));
    if (m_options.parameterMode) {
        enter(S::ParameterMode);
        return;
    }
    if (!m_otherRows.isEmpty() && m_listComplete && m_link.scaleHeard()) {
        QList<qint64> ids;
        for (const HeaderRow& r : m_otherRows)
            if (!ids.contains(r.id)) ids << r.id;
        ScaleQuestion q;
        q.kind = ScaleQuestion::Kind::KeepBoth;
        q.ids = ReadoutSteps::idList(ids);
        ask(S::AskKeepBoth, q);
        return;
    }
    decideStoring();
}

void ReadoutSession::keepBothAnswered(bool keep)
{
    if (keep) {
        QList<qint64> ids;
        for (const HeaderRow& r : m_otherRows)
            if (!ids.contains(r.id)) ids << r.id;
        log(QStringLiteral("Beide behalten: ") + ReadoutSteps::idList(ids));
        for (const HeaderRow& r : m_otherRows) {
            m_listed << r;
            m_headerView.append(r);
        }
        for (qint64 id : ids)
            m_otherStarts.removeAll(id);
    }
    m_otherRows.clear();
    decideStoring();
}

void ReadoutSession::decideStoring()
{
    const int nd = newDataCount();
    const bool known = !m_dm.isNewScale();
    const bool live = m_link.scaleHeard() && m_link.portWatchCountdown() > 0;
    const bool complete = m_listComplete;
    if (nd != 0 && complete && live) {
        if (known)
            ask(S::AskStoreNew, ScaleQuestion::Kind::StoreNewSeries);
        else
            ask(S::AskNewScale, ScaleQuestion::Kind::StoreFromNewScale);
        return;
    }
    if (nd == 0 && live && complete) {
        if (!known) {
            m_outcome = Outcome::NoSeries;
            tell(tr(QStringLiteral("Keine Messreihen Verfügbar!")), Dialogs::ConfirmationMessage,
                 [this] { enter(S::Close); });
            return;
        }
        QString msg = tr(QStringLiteral("Keine neuen Messdaten verfügbar! Der letzte Datensatz war am %1."))
                          .arg(QLocale().toString(m_lastStoredDate, QLocale::ShortFormat));
        const QString notes = endNotes();
        if (!notes.isEmpty()) msg += QLatin1Char('\n') + notes;
        m_outcome = m_otherStarts.isEmpty() ? Outcome::NothingNew : Outcome::NotAllStored;
        if (m_otherStarts.isEmpty())
            Q_EMIT statusText(tr(QStringLiteral("Waage mit der Seriennummer %1 wurde erfolgreich ausgelesen"))
                                  .arg(m_link.serialNumber()));
        tell(msg, notes.isEmpty() ? Dialogs::ConfirmationMessage : Dialogs::WarningMessage,
             [this] { enter(S::Close); });
        return;
    }
    // The scale went quiet or its list is incomplete: from the port again.
    enter(S::FindPort);
}

void ReadoutSession::newScaleAnswered(int result)
{
    if (result == Dialogs::AnsweredAll && m_link.scaleHeard()) {
        enter(S::StoreAll);
        return;
    }
    if (result == Dialogs::AnsweredYes && m_link.scaleHeard()) {
        askStartDate();
        return;
    }
    m_outcome = Outcome::Declined;
    enter(S::Close);
}

void ReadoutSession::askStartDate()
{
    ScaleQuestion q;
    q.kind = ScaleQuestion::Kind::StartDate;
    q.value = QLocale().toString(Clock::instance().now().date().addDays(-100), QLocale::ShortFormat);
    ask(S::AskStartDate, q);
}

void ReadoutSession::startDateAnswered(bool given, const QString& value)
{
    if (!given) {
        m_outcome = Outcome::Declined;
        enter(S::Close);
        return;
    }
    const QDate d = ReadoutSteps::parseDate(value);
    if (!d.isValid()) {
        // As a conversion error: shown, and the session stops with the window open; in the
        // farmer's language, not the platform's.
        log(QStringLiteral("Kein gültiges Datum: ") + value);
        m_outcome = Outcome::Failed;
        tell(ScaleQuestion::message(tr(QStringLiteral("Kein gültiges Datum: %1")).arg(value),
                                    Dialogs::ErrorMessage, ScaleQuestion::Kind::Error),
             [this] { enter(S::WindowOpen); });
        return;
    }
    m_dateText = Telegram::timeText(QDateTime(d, QTime(0, 0), QTimeZone::utc()));
    ++m_dateAttempts;
    if (QDateTime(d, QTime(0, 0), QTimeZone::utc()) <= m_listed.last().zeit) {
        enter(S::StoreSinceDate);
        return;
    }
    // A date after the newest series is asked again, three times in all.
    if (m_dateAttempts >= 3) {
        m_outcome = Outcome::Declined;
        enter(S::Close);
        return;
    }
    askStartDate();
}
