#pragma once

#include "core/app/clock.h"

#include <QString>
#include <QTemporaryDir>

// A fresh data folder for one test, installed as DataDir::path(); the previous one is restored
// on destruction.
class TempDataDir
{
public:
    TempDataDir();
    ~TempDataDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // Writes settings.ini with the given text.
    void writeSettings(const QString& text) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// A clock that stands where the test puts it.
class FakeClock : public Clock
{
public:
    explicit FakeClock(QDateTime t = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 31))) : t(std::move(t))
    {
        Clock::setInstance(this);
    }
    ~FakeClock() override { Clock::setInstance(nullptr); }
    QDateTime now() const override { return t; }
    QDateTime t;
};

// Source-tree path of a test fixture or resource.
QString sourcePath(const QString& relative);

// Overwrites the headers of two pages in the middle of a database file, where the weighings are,
// as a failing disk or another program would. False when the file cannot be written.
bool damageDatabasePages(const QString& path);
