/*
 * Keeps a savepoint open for the guard's lifetime and counts open guards in Database's
 * m_openGuards. release() and the destructor each lower that count at most once between them,
 * because release() clears m_active.
 */
#include "data/fb/savepointguard.h"

#include "data/fb/database.h"
#include "data/fb/error.h"

#include <QtGlobal>

#include <atomic>

namespace velmo::fb {

// Nested guards need names of their own: setting a savepoint under an existing name would end the first.
static QString nextSavepointName()
{
    static std::atomic<unsigned> counter = 0;
    return QStringLiteral("VELMO_GUARD_%1").arg(++counter);
}

SavepointGuard::SavepointGuard(Database &database) : m_database(database), m_name(nextSavepointName())
{
    m_database.savepoint(m_name);
    ++m_database.m_openGuards;
}

SavepointGuard::~SavepointGuard()
{
    if (!m_active)
        return;
    // The count is lowered before the rollback, so a rollback that throws still leaves it
    // balanced.
    --m_database.m_openGuards;
    try {
        m_database.rollbackToSavepoint(m_name);
        m_database.releaseSavepoint(m_name);
    } catch (const Error &error) {
        qWarning("Firebird: rolling back to savepoint %s failed: %s", qPrintable(m_name), error.what());
    }
}

void SavepointGuard::release()
{
    if (!m_active)
        return;
    // m_active is cleared first: if releasing throws, the destructor neither rolls back nor lowers
    // the count a second time.
    m_active = false;
    --m_database.m_openGuards;
    m_database.releaseSavepoint(m_name);
}

}
