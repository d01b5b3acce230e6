#pragma once

#include "core/app/eventlog.h"
#include "core/db/database.h"
#include "core/i18n/translator.h"

#include <QSqlQueryModel>

class Dialogs;

// What the windows of one program share: the database, the translator, the event log and the
// dialogs, set up in the order they need each other (messages at opening are translated), and
// the data sets behind the grids. A class that needs only one of them takes only that one.
class AppContext : public Database
{
    Q_OBJECT
public:
    explicit AppContext(Dialogs& dialogs, QObject* parent = nullptr);
    AppContext(Dialogs& dialogs, const ReadOnlyView& view, QObject* parent = nullptr);
    ~AppContext() override;

    Database& database() { return *this; }
    Dialogs& dialogs() { return m_dialogs; }
    Translator& translator() { return m_translator; }
    EventLog& eventLog() { return m_log; }

    // The translate call every caption and message goes through.
    QString tr(const QString& german) { return m_translator.translate(german); }
    // One log line; errors reach the caller.
    void log(const QString& text) { m_log.write(text); }
    // One log line for work that an unwritable log must not interrupt (an upload, a download,
    // a tone): the line is dropped when it cannot be written.
    void logIfPossible(const QString& text) { m_log.writeIfPossible(text); }

    // --- named data sets ---
    void ShowFlocks();
    void showdbkern();
    void showdbkernmeasure(int t, double faktor);

    // The data sets behind the grids, filled by the Show… calls above.
    QSqlQueryModel& flocksModel() { return m_flocks; }
    // The chick weighing's series and weighings (showdbkern, showdbkernmeasure).
    QAbstractItemModel* chickSeriesModel() { return &m_chickSeries; }
    QAbstractItemModel* chickWeighingsModel() { return &m_chickWeighings; }

private:
    void setModelQuery(QSqlQueryModel& model, QSqlQuery&& q);
    void loadLanguageForMessages();
    void reportDamagedTranslations(const QString& path, const QString& reason, const QString& keptAs,
                                   bool shipped);

    Dialogs& m_dialogs;
    Translator m_translator;
    EventLog m_log;
    QSqlQueryModel m_flocks;
    QSqlQueryModel m_chickSeries;
    QSqlQueryModel m_chickWeighings;
};
