#include "data/fb/eventlistener.h"

#include "data/fb/database.h"
#include "data/fb/databasetext.h"
#include "data/fb/embeddedengine.h"
#include "data/fb/fbapi.h"
#include "data/fb/session.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstring>

namespace velmo::fb {

namespace detail {

// The engine's side of a listener: called on the engine's thread, it posts the counts to the listener's
// thread. Reference-counted by the engine and by the listener; the listener detaches itself before it
// goes, so a late call finds no target.
class EventCallback : public Firebird::IEventCallbackImpl<EventCallback, Firebird::ThrowStatusWrapper>
{
public:
    EventCallback(EventListener *target, quint64 generation) : m_target(target), m_generation(generation) {}

    void eventCallbackFunction(unsigned length, const ISC_UCHAR *events) override
    {
        const QByteArray counts(reinterpret_cast<const char *>(events), int(length));
        QMutexLocker lock(&m_mutex);
        if (m_target) {
            EventListener *target = m_target;
            const quint64 generation = m_generation;
            QMetaObject::invokeMethod(
                target, [target, counts, generation] { target->deliver(counts, generation); }, Qt::QueuedConnection);
        }
    }

    void detachTarget()
    {
        QMutexLocker lock(&m_mutex);
        m_target = nullptr;
    }

    void addRef() override { ++m_references; }
    int release() override
    {
        if (--m_references == 0) {
            delete this;
            return 0;
        }
        return 1;
    }

private:
    std::atomic<int> m_references = 1;
    QMutex m_mutex;
    EventListener *m_target;
    const quint64 m_generation;
};

}

namespace {

// The event parameter block: version 1, then per name its length, the name and a 32-bit count.
QByteArray requestFor(const QStringList &names)
{
    QByteArray block(1, char(1));
    for (const QString &name : names) {
        const QByteArray bytes = toDatabaseText(name);
        block.append(char(bytes.size()));
        block.append(bytes);
        block.append(4, '\0');
    }
    return block;
}

// The counts of a block, in the order of the names.
QList<quint32> countsOf(const QByteArray &block)
{
    QList<quint32> counts;
    for (qsizetype at = 1; at < block.size();) {
        const int length = static_cast<unsigned char>(block.at(at));
        at += 1 + length;
        if (at + 4 > block.size())
            break;
        const auto *p = reinterpret_cast<const unsigned char *>(block.constData() + at);
        counts << (quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        at += 4;
    }
    return counts;
}

}

EventListener::EventListener(Database &database, const QStringList &names, QObject *parent)
    : QObject(parent), m_database(&database), m_names(names)
{
    if (names.isEmpty() || names.size() > kMaxNames)
        throw Error(QStringLiteral("Ein Ereignis-Empfänger nimmt 1 bis %1 Namen.").arg(kMaxNames));
    for (const QString &name : names) {
        if (name.isEmpty() || name.size() > 127)
            throw Error(QStringLiteral("Ungültiger Ereignisname \"%1\".").arg(name));
    }
    m_request = requestFor(names);
    if (database.isConnected())
        start();
    database.m_listeners.push_back(this);
}

EventListener::~EventListener()
{
    stop();
    if (m_database)
        std::erase(m_database->m_listeners, this);
}

void EventListener::start()
{
    if (m_events || !m_database || !m_database->isConnected())
        return;
    m_callback = new detail::EventCallback(this, ++m_generation);
    try {
        detail::Status status;
        m_events = m_database->session()->attachment()->queEvents(
            &status, m_callback, unsigned(m_request.size()), reinterpret_cast<const unsigned char *>(m_request.constData()));
        // The first request made the engine's event table: its disk space is reserved now.
        if (m_database->m_embedded)
            reserveEngineFiles();
    } catch (...) {
        m_callback->detachTarget();
        m_callback->release();
        m_callback = nullptr;
        throw;
    }
}

void EventListener::stop(bool cancel)
{
    if (m_callback) {
        m_callback->detachTarget();
        m_callback->release();
        m_callback = nullptr;
    }
    if (m_events) {
        try {
            detail::Status status;
            if (cancel)
                m_events->cancel(&status);  // releases it
            else
                m_events->release();
        } catch (const Error &) {
            m_events->release();
        }
        m_events = nullptr;
    }
    m_primed = false;
    // A request that is given up (not answered) ends this attachment's counting: the counts of a new
    // attachment begin anew, and a request with the old, higher counts would wait until the new ones passed
    // them. The next request starts from nothing and is answered at once with the counts so far.
    if (cancel)
        m_request = requestFor(m_names);
}

void EventListener::deliver(const QByteArray &counts, quint64 generation)
{
    if (generation != m_generation)
        return;  // a request that was cancelled meanwhile
    const bool primed = m_primed;
    const QList<quint32> before = countsOf(m_request);
    const QList<quint32> after = countsOf(counts);
    // The request is done once delivered: ask again with the counts seen so far.
    stop(false);
    m_request = counts;
    try {
        start();
        m_primed = true;
    } catch (const Error &error) {
        qWarning("Firebird: listening for events again failed: %s", error.what());
    }
    if (!primed) {
        emit ready();
        return;  // the engine's first answer tells the counts so far
    }
    for (int i = 0; i < m_names.size() && i < after.size() && i < before.size(); ++i) {
        if (after.at(i) > before.at(i))
            emit eventPosted(m_names.at(i), int(after.at(i) - before.at(i)));
    }
}

}
