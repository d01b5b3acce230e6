// Downloading the chosen series block by block and storing each whole one in a transaction.
#include "core/scale/readoutsession.h"

#include "core/app/errors.h"
#include "core/db/appcontext.h"
#include "core/db/readoutledger.h"
#include "core/scale/readoutsteps.h"
#include "core/scale/telegram.h"

using Kind = ScaleAnswer::Kind;
using S = ReadoutState;

// ---------------------------------------------------------------- downloading and storing

void ReadoutSession::beginStoring(const QList<HeaderRow>& rows, bool store)
{
    m_toStore = rows;
    m_storeIndex = 0;
    m_storeDownloads = store;
    if (m_toStore.isEmpty()) {
        storingFinished();
        return;
    }
    startDownload(m_toStore.first());
    if (store) {
        QList<std::pair<qint64, qint64>> pending;
        for (const HeaderRow& r : rows) {
            pending << std::make_pair(r.id, r.ut);
            if (!m_unstored.contains(r.id)) m_unstored << r.id;
        }
        // Remembered while the first block is on the line, before any of it is taken: should
        // this run end before they are stored, the next readout asks for them again.
        try {
            ReadoutLedger(m_dm).setPending(m_link.serialNumber(), pending);
        } catch (const FlokaError& e) {
            log(e.text());
        }
    }
}

void ReadoutSession::startDownload(const HeaderRow& row)
{
    m_download = SeriesDownload(row, m_offset);
    m_weighingView.clear();
    // A series looked at belongs to no storing run: no "series k of n".
    Q_EMIT progress(m_storeDownloads ? m_storeIndex + 1 : 0, m_storeDownloads ? int(m_toStore.size()) : 0, 0,
                    row.anzahl, 0);
    // The number as the list shows it, offset included.
    Q_EMIT seriesText(QStringLiteral("%1: %2, %3: %4")
                          .arg(tr(QStringLiteral("Messreihen-ID")))
                          .arg(row.id)
                          .arg(tr(QStringLiteral("Anzahl")))
                          .arg(row.anzahl));
    log(QStringLiteral("i Anfordern"));
    m_blockResends = 0;
    requestBlock();
}

void ReadoutSession::requestBlock()
{
    QByteArray cmd("i");
    Telegram::putU24(cmd, m_download.nextAddress());
    request(cmd, Kind::Block, ReadoutSteps::BlockMs);
}

void ReadoutSession::onBlock(const ScaleAnswer& a)
{
    const SeriesDownload::Taken t = m_download.take(a.address, a.data);
    Q_EMIT debugMemo(QStringLiteral("ORD: ") + QString::number(quint8(a.data.at(0))));
    switch (t) {
    case SeriesDownload::Taken::WrongBlock:
        // Not the block asked for (a repeated or late answer): taken as the next one it would
        // put weighings twice into the series.
        log(QStringLiteral("Block verworfen: Adresse %1 statt %2")
                .arg(QString::number(a.address, 16).toUpper(),
                     QString::number(m_download.nextAddress(), 16).toUpper()));
        return;
    case SeriesDownload::Taken::NoStart:
    case SeriesDownload::Taken::WrongStart: {
        // The message waits for the farmer in Telling, where no time-out or late answer acts
        // on the series.
        const bool none = t == SeriesDownload::Taken::NoStart;
        const QString why =
            none ? QStringLiteral("Startblock nicht gefunden") : QStringLiteral("Startblock falsch");
        const ReadoutState downloading = m_state;
        tell(tr(none ? QStringLiteral("Fehler: Startblock nicht gefunden")
                     : QStringLiteral("Fehler: Messreihen-ID des Startblocks falsch")),
             Dialogs::ConfirmationMessage, [this, why, downloading] { downloadFailed(why, downloading); });
        return;
    }
    case SeriesDownload::Taken::NextBlock:
    case SeriesDownload::Taken::Complete:
    case SeriesDownload::Taken::Mismatch:
        break;
    }
    m_weighingView.append(m_download.lastRows());
    Q_EMIT progress(m_storeDownloads ? m_storeIndex + 1 : 0, m_storeDownloads ? int(m_toStore.size()) : 0,
                    m_download.parsed(), m_download.expected(), m_download.blocks());
    if (t == SeriesDownload::Taken::NextBlock) {
        m_blockResends = 0;
        requestBlock();
        return;
    }
    stopWaiting();
    if (t == SeriesDownload::Taken::Mismatch) {
        seriesMismatch();
        return;
    }
    seriesDownloaded();
}

void ReadoutSession::seriesDownloaded()
{
    if (m_state == S::ShowSeries) {
        enter(S::WindowOpen);
        return;
    }
    QString problem;
    if (storeSeries(m_download, problem)) {
        nextSeries();
        return;
    }
    m_failedIds << m_download.header().id;
    if (problem.isEmpty()) {
        nextSeries();
        return;
    }
    // The database's word is shown; the next series follows once it is acknowledged.
    const ReadoutState storing = m_state;
    tell(ScaleQuestion::message(problem, Dialogs::InformationMessage, ScaleQuestion::Kind::Plain),
         [this, storing] {
             enter(storing, false);
             nextSeries();
         });
}

void ReadoutSession::seriesMismatch()
{
    const SeriesDownload& d = m_download;
    log(QStringLiteral("Messreihe %1: %2 statt %3 Wägungen gelesen in %4 Blöcken")
            .arg(d.header().id)
            .arg(d.parsed())
            .arg(d.expected())
            .arg(d.blocks()));
    if (m_state == S::ShowSeries) {
        enter(S::WindowOpen);
        return;
    }
    if (++m_seriesAttempts < ReadoutSteps::SeriesAttempts) {
        log(QStringLiteral("Messreihe %1 wird noch einmal gelesen").arg(d.header().id));
        const HeaderRow row = d.header();
        // Late bytes of the last answer are taken before the series is asked for again.
        afterQuiet(20, 200, [this, row] { startDownload(row); });
        return;
    }
    // Not stored at all: a short series stored as whole would never be read again. It stays
    // pending, so that the next readout asks for it.
    log(QStringLiteral("Messreihe %1 nicht gespeichert (unvollständig)").arg(d.header().id));
    if (!m_shortIds.contains(d.header().id)) m_shortIds << d.header().id;
    nextSeries();
}

void ReadoutSession::nextSeries()
{
    m_seriesAttempts = 0;
    ++m_storeIndex;
    if (m_storeIndex >= m_toStore.size()) {
        storingFinished();
        return;
    }
    startDownload(m_toStore.at(m_storeIndex));
}

bool ReadoutSession::storeSeries(const SeriesDownload& d, QString& problem)
{
    const HeaderRow& h = d.header();
    const QString sn = m_link.serialNumber();
    int farm = 0;
    int house = 0;
    splitHouseNumber(h.stall, farm, house);
    // All or nothing: a series is one transaction, and with it the note that it is missing.
    try {
        m_dm.beginTransaction();
    } catch (const FlokaError& e) {
        log(e.text());
        problem = e.text();
        return false;
    }
    auto fail = [&] {
        m_dm.rollback();
        log(QStringLiteral("Messreihe nicht gespeichert ") + QString::number(h.id));
        return false;
    };
    const int id = m_dm.insert_testseries(h.id, house, h.zeit, sn, h.ut, h.tz, farm);
    if (id <= 0) return fail();
    // A weighing without its own letter keeps the gender of the one before.
    Gender gender = Gender::None;
    for (const WeighingRow& w : d.rows()) {
        if (w.geschlecht == QLatin1Char('f'))
            gender = Gender::Female;
        else if (w.geschlecht == QLatin1Char('m'))
            gender = Gender::Male;
        else if (w.geschlecht == QLatin1Char('x'))
            gender = Gender::Undefined;
        if (!m_dm.insert_measure(id, w.gewicht, gender, w.nr, w.multitier, w.stamp)) return fail();
    }
    try {
        ReadoutLedger(m_dm).clearPending(sn, h.id);
        m_dm.commit();
    } catch (const FlokaError& e) {
        m_dm.rollback();
        log(e.text());
        problem = e.text();
        log(QStringLiteral("Messreihe nicht gespeichert ") + QString::number(h.id));
        return false;
    }
    ++m_storedSeries;
    m_unstored.removeAll(h.id);
    m_shortIds.removeAll(h.id);
    log(QStringLiteral("Daten eingespeichert"));
    Q_EMIT seriesStored(id);
    return true;
}

QString ReadoutSession::endNotes() const
{
    QStringList notes;
    if (!m_shortIds.isEmpty())
        notes << tr(QStringLiteral(
                        "Nicht vollständig gelesene Messreihen: %1. Sie wurden nicht gespeichert; die "
                        "nächste Auslesung fragt sie wieder an."))
                     .arg(ReadoutSteps::idList(m_shortIds));
    if (!m_failedIds.isEmpty())
        notes << tr(QStringLiteral(
                        "Nicht gespeicherte Messreihen: %1. Die nächste Auslesung versucht es noch "
                        "einmal."))
                     .arg(ReadoutSteps::idList(m_failedIds));
    if (!m_otherStarts.isEmpty())
        notes << tr(QStringLiteral(
                        "Die Waage meldet Messreihen unter einer Nummer, die schon mit einem anderen "
                        "Beginn gespeichert ist; sie wurden nicht gespeichert: %1"))
                     .arg(ReadoutSteps::idList(m_otherStarts));
    return notes.join(QLatin1Char('\n'));
}

void ReadoutSession::storingFinished()
{
    // Success is said only when every listed series was stored.
    const bool all = m_failedIds.isEmpty() && m_shortIds.isEmpty() && m_otherStarts.isEmpty();
    if (m_storeEnd == S::WindowOpen) {
        Q_EMIT storeFinished(all);
        enter(S::WindowOpen);
        return;
    }
    QString msg;
    if (all) {
        msg = tr(QStringLiteral("Sie haben die Daten erfolgreich eingelesen!"));
        Q_EMIT statusText(tr(QStringLiteral("Waage mit der Seriennummer %1 wurde erfolgreich ausgelesen"))
                              .arg(m_link.serialNumber()));
    } else {
        msg = tr(QStringLiteral("Nicht alle Messreihen konnten gespeichert werden: %1 von %2 gespeichert."))
                  .arg(m_storedSeries)
                  .arg(m_storedSeries + m_failedIds.size() + m_shortIds.size() + m_otherStarts.size());
    }
    const QString notes = endNotes();
    if (!notes.isEmpty()) msg += QLatin1Char('\n') + notes;
    m_dateText.clear();
    m_dm.forgetNewScale();
    m_outcome = all ? Outcome::Stored : !m_failedIds.isEmpty() ? Outcome::Failed : Outcome::NotAllStored;
    tell(msg, all ? Dialogs::ConfirmationMessage : Dialogs::WarningMessage, [this] { enter(S::Close); });
}

void ReadoutSession::downloadFailed(const QString& why, ReadoutState downloading)
{
    stopWaiting();
    const SeriesDownload& d = m_download;
    log(QStringLiteral("Messreihe %1 nicht gespeichert (%2): %3 von %4 Wägungen in %5 Blöcken")
            .arg(d.header().id)
            .arg(why)
            .arg(d.parsed())
            .arg(d.expected())
            .arg(d.blocks()));
    if (downloading == S::ShowSeries || m_storeEnd == S::WindowOpen) {
        if (downloading != S::ShowSeries) Q_EMIT storeFinished(false);
        enter(S::WindowOpen);
        return;
    }
    Q_EMIT seriesText(QString());
    ask(S::AskRetryDownload, ScaleQuestion::Kind::RetryAfterInterruption);
}
