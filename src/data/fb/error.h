#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>

namespace velmo::fb {

// A failure of the database layer: either reported by Firebird (then gdsCodes() holds the codes of the
// error vector, the first one being the primary code, and sqlCode() the SQLCODE) or raised by this layer
// before anything reached the database (then the codes are those Firebird would have used, or none).
class Error : public std::exception
{
public:
    explicit Error(const QString &message, QList<int> gdsCodes = {}, int sqlCode = 0);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    int gdsCode() const { return m_gdsCodes.isEmpty() ? 0 : m_gdsCodes.first(); }
    const QList<int> &gdsCodes() const { return m_gdsCodes; }
    int sqlCode() const { return m_sqlCode; }
    bool hasCode(int gdsCode) const { return m_gdsCodes.contains(gdsCode); }

    bool isUniqueViolation() const;
    bool isLockConflict() const;          // also a lock wait that ran into the lock timeout
    bool isTransliterationError() const;  // a character the character set cannot hold
    bool isConnectionLost() const;        // the attachment is gone (network, shutdown, killed)
    // The operating system's error number the engine reported (errno), 0 when none.
    int systemError() const { return m_systemError; }
    void setSystemError(int number) { m_systemError = number; }
    bool isDiskFull() const;

    // The same error, its message preceded by where it happened.
    Error withContext(const QString &context) const;

private:
    QString m_message;
    QByteArray m_utf8;
    QList<int> m_gdsCodes;
    int m_sqlCode = 0;
    int m_systemError = 0;
};

}
