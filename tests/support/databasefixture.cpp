#include "support/databasefixture.h"
#include "common/runvalues.h"

namespace velmo::test {

void DatabaseFixture::install(const QString &name)
{
    m_inst = freshInstallation(name);
    m_data = m_inst.connect();
}

void DatabaseFixture::startCase(const QStringList &writableModules, const QDate &today)
{
    run().reset(today);
    for (const QString &module : writableModules)
        run().rights.setValue(module, QStringLiteral("11"));
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void DatabaseFixture::resetTables(std::initializer_list<const char *> statements)
{
    for (const char *sql : statements)
        db().execute(QString::fromUtf8(sql));
    m_data->CommitChanges();
}

}
