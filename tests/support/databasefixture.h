#pragma once
#include "common/messages.h"
#include "support/testdatabase.h"

#include <QDate>
#include <QStringList>
#include <initializer_list>
#include <memory>

namespace velmo::test {

// While it lives, the database refuses the first write of a row of `table` (`events`: "INSERT OR UPDATE",
// "DELETE" …) with "Der Datensatz ist gesperrt" (a trigger counting on a sequence, which no rollback resets)
// and takes every write after it.
class RefusedOnce
{
public:
    RefusedOnce(TdmAllData &data, const QString &table, const QString &events);
    ~RefusedOnce();

private:
    TdmAllData &m_data;
};

// The base of a test class whose cases work on a database of the test program's own: the installation is made
// once (install() in initTestCase); each case starts from the run's defaults, with write access to the named
// modules and a fresh scripted message routine (startCase() in init, endCase() in cleanup).
class DatabaseFixture
{
protected:
    void install(const QString &name);
    void startCase(const QStringList &writableModules = {}, const QDate &today = QDate::currentDate());
    void endCase() { m_prompter.reset(); }
    // Runs the statements (deletions that empty the tables a case works on) and commits.
    void resetTables(std::initializer_list<const char *> statements);

    fb::Database &db() { return m_data->db(); }
    int count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toInt(); }
    ScriptedPrompter &prompts() { return **m_prompter; }

    TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

}
