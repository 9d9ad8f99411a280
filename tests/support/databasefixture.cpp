/*
 * Implements the fixture's per-suite and per-case setup, and RefusedOnce, which installs a trigger
 * that fails once and drops it again on destruction.
 */
#include "support/databasefixture.h"
#include "common/runvalues.h"

#include <QTest>
#include <exception>

namespace velmo::test {

void DatabaseFixture::install(const QString &name)
{
    m_inst = freshInstallation(name);
    m_data = m_inst.connect();
}

void DatabaseFixture::startCase(const QStringList &writableModules, const QDate &today)
{
    // Resetting the run values first keeps rights granted in an earlier case from carrying over;
    // each named module then gets "11".
    run().reset(today);
    for (const QString &module : writableModules)
        run().rights.setValue(module, QStringLiteral("11"));
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void DatabaseFixture::resetTables(std::initializer_list<const char *> statements)
{
    for (const char *sql : statements)
        db().execute(QString::fromUtf8(sql));
    // One commit after all statements, so the case starts on emptied tables.
    m_data->CommitChanges();
}

RefusedOnce::RefusedOnce(TdmAllData &data, const QString &table, const QString &events) : m_data(data)
{
    fb::Database &db = m_data.db();
    // The trigger body refers to the sequence and the exception, so both are created and committed
    // before it.
    db.execute(QStringLiteral("CREATE SEQUENCE GEN_TEST_EINMALIG"));
    db.execute(QStringLiteral("CREATE EXCEPTION E_TEST_EINMALIG 'Der Datensatz ist gesperrt'"));
    m_data.CommitChanges();
    // GEN_ID returns 1 only on its first call after the sequence is created, so only the first
    // matching write raises the exception.
    db.execute(QStringLiteral("CREATE TRIGGER TEST_EINMALIG FOR %1 ACTIVE BEFORE %2 POSITION 99 AS BEGIN "
                              "IF (GEN_ID(GEN_TEST_EINMALIG, 1) = 1) THEN EXCEPTION E_TEST_EINMALIG; END")
                   .arg(table, events));
    m_data.CommitChanges();
}

RefusedOnce::~RefusedOnce()
{
    // A destructor throws nothing: a database error here fails the case instead of ending the test program.
    try {
        fb::Database &db = m_data.db();
        // Drops happen in reverse order of creation: the trigger goes before the exception and the
        // sequence it uses.
        db.execute(QStringLiteral("DROP TRIGGER TEST_EINMALIG"));
        db.execute(QStringLiteral("DROP EXCEPTION E_TEST_EINMALIG"));
        db.execute(QStringLiteral("DROP SEQUENCE GEN_TEST_EINMALIG"));
        m_data.CommitChanges();
    } catch (const std::exception &e) {
        QTest::qFail(e.what(), __FILE__, __LINE__);
    }
}

}
