/*
 * Builds the shared context for the windows. The main constructor routes dialog translation
 * through the translator and only then opens the database, so messages raised while opening are
 * translated. The grid models are filled through setModelQuery, which runs the statement, hands it
 * to the model and reads every row. A damaged translation file is reported both in the log and as
 * a warning dialog.
 */
#include "core/db/appcontext.h"

#include "core/app/dialogs.h"
#include "core/app/errors.h"
#include "core/app/settings.h"
#include "core/db/seriescolumns.h"
#include "core/db/sqllines.h"

#include <QDir>
#include <QSqlError>

AppContext::AppContext(Dialogs& dialogs, const ReadOnlyView& view, QObject* parent)
    : Database(dialogs, view, parent), m_dialogs(dialogs)
{
    m_log.newFileEachDay = true;
}

AppContext::AppContext(Dialogs& dialogs, QObject* parent)
    : Database(dialogs, DeferOpening{}, parent), m_dialogs(dialogs)
{
    m_log.newFileEachDay = true;
    // Every caption and message shown through the dialogs is now translated by this context's
    // translator.
    m_dialogs.setTranslate([this](const QString& s) { return m_translator.translate(s); });
    connect(&m_translator, &Translator::fileDamaged, this, &AppContext::reportDamagedTranslations);
    // Database calls this callback before each message it shows while opening, so the language is
    // loaded before the first message.
    openConfigured([this] { loadLanguageForMessages(); });
}

AppContext::~AppContext()
{
    // The grids let go of their statements before the connection closes.
    m_flocks.clear();
    m_chickSeries.clear();
    m_chickWeighings.clear();
}

void AppContext::reportDamagedTranslations(const QString& path, const QString& reason, const QString& keptAs,
                                           bool shipped)
{
    const QString file = QDir::toNativeSeparators(path);
    // The message below tells the user; the log is a second record.
    logIfPossible(QStringLiteral("Übersetzungsdatei beschädigt: %1 (%2); aufbewahrt als %3; %4")
                      .arg(file, reason,
                           keptAs.isEmpty() ? QStringLiteral("-") : QDir::toNativeSeparators(keptAs),
                           shipped ? QStringLiteral("mitgelieferte Übersetzungen geladen")
                                   : QStringLiteral("keine Übersetzungen geladen")));
    QString text =
        m_dialogs.tr(QStringLiteral("Die Übersetzungsdatei %1 ist beschädigt: %2")).arg(file, reason) +
        QLatin1Char('\n');
    // The sentence about a kept copy appears only when the damaged file was saved under another
    // name.
    if (!keptAs.isEmpty())
        text += m_dialogs.tr(QStringLiteral("Sie wurde als %1 aufbewahrt."))
                    .arg(QDir::toNativeSeparators(keptAs)) +
                QLatin1Char('\n');
    // `shipped` decides which fallback the message names: the shipped translations or German
    // texts.
    text += shipped ? m_dialogs.tr(QStringLiteral("Die mitgelieferten Übersetzungen werden verwendet."))
                    : m_dialogs.tr(QStringLiteral("Die Texte werden auf Deutsch angezeigt."));
    m_dialogs.inform(text, Dialogs::WarningMessage);
}

void AppContext::loadLanguageForMessages()
{
    // The main window loads the language at its first activation; a message at start-up comes
    // before that and would otherwise always be German.
    if (!m_translator.currentTable().isEmpty()) return;
    const QString asked = UiLanguage::processLanguage();
    try {
        // A language asked for by the process wins over the stored setting.
        m_translator.startLanguage(asked.isEmpty() ? Settings().value(Keys::Lang) : asked);
    } catch (const FlokaError&) {
        // Untranslated is still readable.
    }
}

void AppContext::setModelQuery(QSqlQueryModel& model, QSqlQuery&& q)
{
    // Clearing first drops the model's old statement before the new one runs.
    model.clear();
    // Running the statement here makes a failing one throw DbError, after noting any damaged page,
    // before the model takes it over.
    execOrThrow(q);
    model.setQuery(std::move(q));
    if (model.lastError().isValid()) throw DbError(model.lastError().text());
    // Every row at once: a half-read statement keeps a read transaction open for as long as
    // the window shows the list, and with it the file's write-ahead log from being folded back.
    while (model.canFetchMore())
        model.fetchMore();
    // Checked again because fetching the remaining rows can fail after the first rows were read.
    if (model.lastError().isValid()) throw DbError(model.lastError().text());
}

void AppContext::ShowFlocks()
{
    QSqlQuery q(connection());
    q.prepare(QStringLiteral(
        "SELECT _id ,description as name, number , hatchdate as Schlupfdatum, origin as Herrkunft, "
        "race as Tierart, check_in as Checkin , check_out Checkout from flocks"));
    setModelQuery(m_flocks, std::move(q));
}

void AppContext::showdbkern()
{
    QSqlQuery q(connection());
    q.prepare(SqlText::lines(
        {"SELECT t._id, date(t.date) as date, t.dev_sn , t.houses_id,f.description as description, "
         "t.testseries_id from testseries t",
         "left join flocks f on  t.flocks_id  = f._id", "where t.dev_sn = :t", "order by date desc"}));
    // Only series whose dev_sn equals this fixed value are listed.
    q.bindValue(QStringLiteral(":t"), QStringLiteral("Dari440"));
    setModelQuery(m_chickSeries, std::move(q));
}

void AppContext::showdbkernmeasure(int t, double faktor)
{
    QSqlQuery q(connection());
    q.prepare(SqlText::lines(
        {"SELECT m._id, m.timestamp as Zeitstempel, m.value/m.mt * :f as Gewicht, m.testseries_id, "
         "m.number ,m.mt  from measurements m",
         "left join testseries t on t._id = m.testseries_id", "WHERE m.testseries_id = :t",
         "order by m._id asc"}));
    // The weight column is value divided by mt, scaled by this factor: value 4200, mt 2 and factor
    // 0.01 give 21.
    q.bindValue(QStringLiteral(":f"), faktor);
    q.bindValue(QStringLiteral(":t"), t);
    setModelQuery(m_chickWeighings, std::move(q));
}
