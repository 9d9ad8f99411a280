/*
 * Opens two connections, here and other, to one server database through the same installation. It
 * gives tests the steps around them: reset restores the catalogue through here and empties the
 * trace log, and otherWorkstationStartsARecount updates every BEB row from the other side without
 * committing. release then rolls that back.
 */
#include "support/workstations.h"
#include "common/trace.h"
#include "support/fixtures.h"
#include "support/testserver.h"
#include "support/testsupport.h"

#include <QFile>

namespace velmo::test {

bool CatalogueOnTwoWorkstations::open(const QString &name)
{
    const TestServer server = TestServer::fromEnvironment();
    if (!server.available())
        return false;
    m_inst = serverInstallation(server, name);
    m_here = m_inst.connect();
    m_other = m_inst.connect();
    m_traceFile = m_inst.folder + QStringLiteral("/trace.log");
    TraceLog::instance().setFile(m_traceFile);
    return true;
}

void CatalogueOnTwoWorkstations::reset()
{
    fb::Database &db = m_here->db();
    for (const char *sql : {"DELETE FROM BEBKOMBI", "DELETE FROM BEB"})
        db.execute(QLatin1String(sql));
    insertCrownWithUncountedRules(db);
    m_here->CommitChanges();
    traceFlush();
    // The trace file is removed after the flush, so traced() shows only what the test itself
    // caused.
    QFile::remove(m_traceFile);
}

void CatalogueOnTwoWorkstations::release()
{
    // m_other is null when open returned false, so release may run after a skipped test.
    if (m_other)
        m_other->db().rollbackRetaining();
}

void CatalogueOnTwoWorkstations::otherWorkstationStartsARecount()
{
    // Assigning each column to itself touches every row, so this uncommitted transaction holds all
    // of them until release rolls it back.
    m_other->db().execute(QStringLiteral("UPDATE BEB SET KOMBI = KOMBI, KNKOMBI = KNKOMBI"));
}

int CatalogueOnTwoWorkstations::kombiOfCrown()
{
    return m_here->db().scalar(QStringLiteral("SELECT KOMBI FROM BEB WHERE SATZNR = 1")).toInt();
}

QString CatalogueOnTwoWorkstations::traced() const
{
    return tracedText(m_traceFile);
}

}
