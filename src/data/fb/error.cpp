/*
 * Implements the Error predicates, each of which asks whether any of a set of Firebird codes
 * appears anywhere in the error vector, not only as the primary code. Disk-full is judged by the
 * system error number instead.
 */
#include "data/fb/error.h"

#include <ibase.h>

#include <algorithm>
#include <cerrno>

namespace velmo::fb {

Error::Error(const QString &message, QList<int> gdsCodes, int sqlCode)
    : m_message(message), m_utf8(message.toUtf8()), m_gdsCodes(std::move(gdsCodes)), m_sqlCode(sqlCode)
{
}

// False for an empty code list, so an Error raised with no codes matches no predicate.
static bool hasAny(const QList<int> &codes, std::initializer_list<ISC_STATUS> wanted)
{
    return std::any_of(wanted.begin(), wanted.end(),
                       [&codes](ISC_STATUS code) { return codes.contains(int(code)); });
}

bool Error::isUniqueViolation() const
{
    return hasAny(m_gdsCodes, {isc_unique_key_violation, isc_no_dup});
}

bool Error::isLockConflict() const
{
    return hasAny(m_gdsCodes, {isc_lock_conflict, isc_update_conflict, isc_deadlock, isc_lock_timeout});
}

bool Error::isTransliterationError() const
{
    return hasAny(m_gdsCodes, {isc_transliteration_failed});
}

bool Error::isConnectionLost() const
{
    return hasAny(m_gdsCodes, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_att_shutdown,
                               isc_shutdown, isc_conn_lost, isc_lost_db_connection, isc_bad_db_handle});
}

bool Error::isDiskFull() const
{
    return m_systemError == ENOSPC;
}

Error Error::withContext(const QString &context) const
{
    // The constructor takes no system error, so it is copied separately; without it, isDiskFull()
    // would be lost.
    Error error(context + QLatin1Char('\n') + m_message, m_gdsCodes, m_sqlCode);
    error.setSystemError(m_systemError);
    return error;
}

}
