#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

namespace Firebird {
class IEvents;
}

namespace velmo::fb {

class Database;

namespace detail {
class EventCallback;
}

// Receives Firebird events (POST_EVENT in a trigger or procedure, delivered when the posting transaction
// commits, from any connection to the same database, this one included) on the thread that made it:
//
//     EventListener listener(db, {"VELMO_RECHNUNG", "VELMO_KUNDEN"});
//     connect(&listener, &EventListener::eventPosted, list, [](const QString &name, int count) { … });
//
// The engine calls back on a thread of its own; the listener hands each delivery over to its own
// thread through the event loop, so eventPosted is emitted there (the thread needs a running event
// loop). It listens on the connection it was given while that connection is attached, and again after
// each new attach; events posted while it was detached are not reported.
class EventListener : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxNames = 15;

    // Names are at most 127 characters; at most kMaxNames of them. Throws an Error otherwise.
    EventListener(Database &database, const QStringList &names, QObject *parent = nullptr);
    ~EventListener() override;

    const QStringList &names() const { return m_names; }
    bool isListening() const { return m_events != nullptr; }
    // The engine has told the counts so far: from now on every committed event is reported. (Events
    // committed between the start and this moment count as already seen.)
    bool isReady() const { return m_primed; }

signals:
    // `count` is how often the event was posted since the last delivery (at least 1).
    void eventPosted(const QString &name, int count);
    void ready();

private:
    friend class Database;
    friend class detail::EventCallback;

    void start();                         // queues the request on the database's connection
    void stop(bool cancel = true);        // cancels it (a request that was answered is only given up)
    void deliver(const QByteArray &counts, quint64 generation);  // on the listener's thread
    void databaseGone() { stop(); m_database = nullptr; }

    Database *m_database;
    QStringList m_names;
    QByteArray m_request;  // the event parameter block with the counts of the last delivery
    bool m_primed = false;  // the engine's first delivery only tells the counts so far
    quint64 m_generation = 0;  // of the request queued last
    detail::EventCallback *m_callback = nullptr;
    Firebird::IEvents *m_events = nullptr;
};

}
