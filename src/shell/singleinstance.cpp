/*
 * Allows one running instance per user and installation folder. The constructor derives a name
 * from the user id and a hash of the resolved folder path. acquire takes a lock file with that
 * name; if another process holds it, acquire sends "raise" to that process's local server and
 * returns false. The process that wins opens the server under the same name and emits
 * raiseRequested for each connection. The destructor closes the server and releases the lock.
 */
#include "shell/singleinstance.h"
#include "common/fileutils.h"
#include "common/trace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace velmo {

SingleInstanceGuard::SingleInstanceGuard(const QString &installationFolder, QObject *parent) : QObject(parent)
{
    // The same name for every way of writing the folder (links resolved), also before a first start made it.
    const QByteArray key = resolvedPath(installationFolder).toUtf8();
    // The user id keeps different users apart, and the first 12 hex digits of the path's SHA-1
    // keep installations apart while staying short enough for a socket name.
    m_name = QStringLiteral("velmodental-%1-%2")
                 .arg(::getuid())
                 .arg(QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(12)));
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

bool SingleInstanceGuard::acquire()
{
    m_lock = std::make_unique<QLockFile>(QDir::tempPath() + QLatin1Char('/') + m_name + QStringLiteral(".lock"));
    // A lock whose process is gone counts as stale and is taken over at once.
    m_lock->setStaleLockTime(0);
    // Waits at most 200 ms for the lock before treating another instance as running.
    if (!m_lock->tryLock(200)) {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        // If the other instance does not answer within 2 s, nothing is sent, and false is still
        // returned.
        if (socket.waitForConnected(2000)) {
            socket.write("raise\n");
            socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
        }
        m_lock.reset();
        return false;
    }
    // Removes a socket file left by an instance that ended without closing it; otherwise listen
    // would fail.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    // Only the same user may connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // What the client sent is never read; any connection counts as one raise request.
            emit raiseRequested();
        }
    });
    // A failed listen is only logged; this process still owns the lock, so later starts stay
    // blocked but cannot raise it.
    if (!m_server->listen(m_name))
        trace(QStringLiteral("Single instance: cannot listen: ") + m_server->errorString());
    return true;
}

}
