#include "data/fb/services.h"

#include "data/fb/embeddedengine.h"
#include "data/fb/fbapi.h"

#include <QByteArray>

#include <algorithm>
#include <csignal>
#include <pthread.h>
#include <vector>

namespace velmo::fb {

using namespace detail;

namespace {

// Answers of the service come in pieces of at most 64 KiB (their length is a 16-bit number).
constexpr unsigned kAnswerBuffer = 65535;
// Data sent to a restore: the request block, too, is limited to 16-bit lengths.
constexpr qsizetype kLargestChunk = 32768;

quint16 readUint16(const unsigned char *p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 readUint32(const unsigned char *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

void appendUint16(std::vector<unsigned char> &block, unsigned value)
{
    block.push_back(static_cast<unsigned char>(value & 0xff));
    block.push_back(static_cast<unsigned char>((value >> 8) & 0xff));
}

// The part of each request that lets the service answer after at most a second, so that a long step
// (a big table, building an index) never looks like a hang of the client.
std::vector<unsigned char> requestWithTimeout()
{
    std::vector<unsigned char> block{isc_info_svc_timeout};
    appendUint16(block, 4);
    for (unsigned char byte : {1, 0, 0, 0})
        block.push_back(byte);
    return block;
}

Error unexpectedAnswer(unsigned char tag)
{
    return Error(QStringLiteral("Unerwartete Antwort des Firebird-Dienstes (Kennung %1).").arg(tag));
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// One attachment to the services manager, detached when it goes.
class ServiceAttachment
{
public:
    explicit ServiceAttachment(const ConnectionSettings &settings)
    {
        if (settings.server.isEmpty())
            checkRoomForEngine();
        Status status;
        Xpb spb = newXpb(Firebird::IXpbBuilder::SPB_ATTACH);
        spb->insertTag(&status, isc_spb_utf8_filename);  // names and paths below are UTF-8
        // The embedded engine needs a user name but checks no password.
        const QString user = settings.user.isEmpty() && settings.server.isEmpty() ? QStringLiteral("SYSDBA") : settings.user;
        if (!user.isEmpty())
            spb->insertString(&status, isc_spb_user_name, utf8(user).constData());
        if (!settings.password.isEmpty())
            spb->insertString(&status, isc_spb_password, utf8(settings.password).constData());
        const QString manager = settings.server.isEmpty()
                                    ? QStringLiteral("service_mgr")
                                    : QStringLiteral("%1/%2:service_mgr").arg(settings.server).arg(settings.port);
        Ref<Firebird::IProvider> provider(master()->getDispatcher());
        m_service.reset(provider->attachServiceManager(&status, utf8(manager).constData(), spb->getBufferLength(&status),
                                                       spb->getBuffer(&status)));
    }

    ~ServiceAttachment()
    {
        if (!m_service)
            return;
        try {
            Status status;
            m_service->detach(&status);
            m_service.take();
        } catch (const Error &error) {
            qWarning("Firebird: detaching from the services manager failed: %s", error.what());
        }
    }

    ServiceAttachment(const ServiceAttachment &) = delete;
    ServiceAttachment &operator=(const ServiceAttachment &) = delete;

    void start(Firebird::IXpbBuilder *spb)
    {
        Status status;
        m_service->start(&status, spb->getBufferLength(&status), spb->getBuffer(&status));
    }

    // One request; an error the running service reports (a damaged backup, a database in use) is thrown.
    const unsigned char *query(const std::vector<unsigned char> &send, const std::vector<unsigned char> &receive)
    {
        m_answer.resize(kAnswerBuffer);
        Status status;
        m_service->query(&status, unsigned(send.size()), send.data(), unsigned(receive.size()), receive.data(),
                         unsigned(m_answer.size()), m_answer.data());
        return m_answer.data();
    }

    const unsigned char *answerEnd() const { return m_answer.data() + m_answer.size(); }

    // Waits until the started service has finished (its output read and dropped). `whileRunning`, when
    // given, is called before the first request and after each answer (at least once a second).
    void waitUntilDone(const std::function<void()> &whileRunning = {})
    {
        const std::vector<unsigned char> send = withEnd(requestWithTimeout());
        const std::vector<unsigned char> receive{isc_info_svc_line};
        for (bool more = true; more;) {
            if (whileRunning)
                whileRunning();
            more = readAnswer(query(send, receive), skipLine);
        }
    }

    // Walks one answer to `query`: `readItem(tag, p, more)` reads an item the request asked for (moving `p`
    // past it, setting `more` while the service has more to give) and returns false for a tag it does not
    // know, which is thrown. An answer cut short or not ready yet always asks again. True: ask again.
    template <typename ReadItem>
    bool readAnswer(const unsigned char *p, ReadItem &&readItem) const
    {
        bool more = false;
        while (p < answerEnd() && *p != isc_info_end) {
            const unsigned char tag = *p++;
            switch (tag) {
            case isc_info_truncated:
            case isc_info_data_not_ready:
            case isc_info_svc_timeout:
                more = true;
                break;
            default:
                if (!readItem(tag, p, more))
                    throw unexpectedAnswer(tag);
            }
        }
        return more;
    }

    // A line of the service's own output, read and dropped.
    static bool skipLine(unsigned char tag, const unsigned char *&p, bool &more)
    {
        if (tag != isc_info_svc_line)
            return false;
        const quint16 length = readUint16(p);
        p += 2 + length;
        more = more || length > 0;
        return true;
    }

    static std::vector<unsigned char> withEnd(std::vector<unsigned char> block)
    {
        block.push_back(isc_info_end);
        return block;
    }

private:
    Ref<Firebird::IService> m_service;
    std::vector<unsigned char> m_answer;
};

Xpb startBlock(unsigned char action, const QString &databasePath)
{
    Status status;
    Xpb spb = newXpb(Firebird::IXpbBuilder::SPB_START);
    spb->insertTag(&status, action);
    spb->insertString(&status, isc_spb_dbname, utf8(databasePath).constData());
    return spb;
}

// A backup into `file` (as the engine sees it; "stdout" for the service's output stream). The engine
// neither collects garbage nor changes the database.
Xpb backupBlock(const QString &databasePath, const QString &file)
{
    Xpb spb = startBlock(isc_action_svc_backup, databasePath);
    Status status;
    spb->insertString(&status, isc_spb_bkp_file, utf8(file).constData());
    spb->insertInt(&status, isc_spb_options, isc_spb_bkp_no_garbage_collect);
    return spb;
}

void insertByte(Firebird::IXpbBuilder *spb, unsigned char tag, unsigned char value)
{
    Status status;
    spb->insertBytes(&status, tag, &value, 1);
}

}

Services::Services(ConnectionSettings settings) : m_settings(std::move(settings))
{
}

void Services::backup(const QString &databasePath, const Sink &sink) const
{
    ServiceAttachment service(m_settings);
    Xpb spb = backupBlock(databasePath, QStringLiteral("stdout"));
    service.start(spb.get());

    const std::vector<unsigned char> send = ServiceAttachment::withEnd(requestWithTimeout());
    const std::vector<unsigned char> receive{isc_info_svc_to_eof};
    const auto readData = [&sink](unsigned char tag, const unsigned char *&p, bool &moreToCome) {
        if (tag != isc_info_svc_to_eof)
            return false;
        const quint16 length = readUint16(p);
        p += 2;
        if (length > 0) {
            sink(reinterpret_cast<const char *>(p), length);
            moreToCome = true;
        }
        p += length;
        return true;
    };
    for (bool more = true; more;)
        more = service.readAnswer(service.query(send, receive), readData);
}

void Services::backupToFile(const QString &databasePath, const QString &file, const std::function<void()> &whileRunning) const
{
    ServiceAttachment service(m_settings);
    Xpb spb = backupBlock(databasePath, file);
    {
        // The embedded engine writes from a thread that the start makes and that takes this thread's
        // signal mask: with SIGPIPE blocked there, a pipe whose reader went away fails the backup with
        // a write error instead of ending the whole program.
        sigset_t pipeSignal;
        sigset_t previous;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        try {
            service.start(spb.get());
        } catch (...) {
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
            throw;
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    service.waitUntilDone(whileRunning);
}

void Services::restore(const QString &databasePath, const Source &source, const RestoreOptions &options) const
{
    ServiceAttachment service(m_settings);
    Status status;
    Xpb spb = newXpb(Firebird::IXpbBuilder::SPB_START);
    spb->insertTag(&status, isc_action_svc_restore);
    spb->insertString(&status, isc_spb_bkp_file, "stdin");
    spb->insertString(&status, isc_spb_dbname, utf8(databasePath).constData());
    spb->insertInt(&status, isc_spb_options, options.replace ? isc_spb_res_replace : isc_spb_res_create);
    if (options.readOnly)
        insertByte(spb.get(), isc_spb_res_access_mode, isc_spb_res_am_readonly);
    service.start(spb.get());

    const std::vector<unsigned char> receive{isc_info_svc_line, isc_info_svc_stdin};
    std::vector<char> chunk;
    quint32 requested = 0;
    for (bool more = true; more;) {
        std::vector<unsigned char> send = requestWithTimeout();
        if (requested > 0) {
            // The service asked for data: never more than it asked for, and an empty piece ends the stream.
            chunk.resize(size_t(std::min<qsizetype>(qsizetype(requested), kLargestChunk)));
            const qsizetype got = source(chunk.data(), qsizetype(chunk.size()));
            send.push_back(isc_info_svc_line);  // the data for the service's stdin
            appendUint16(send, unsigned(got));
            send.insert(send.end(), chunk.begin(), chunk.begin() + got);
        }
        send.push_back(isc_info_end);

        requested = 0;
        more = service.readAnswer(service.query(send, receive),
                                  [&requested](unsigned char tag, const unsigned char *&p, bool &moreToCome) {
                                      if (tag != isc_info_svc_stdin)
                                          return ServiceAttachment::skipLine(tag, p, moreToCome);
                                      requested = readUint32(p);
                                      p += 4;
                                      moreToCome = moreToCome || requested > 0;
                                      return true;
                                  });
    }
}

void Services::shutDown(const QString &databasePath) const
{
    ServiceAttachment service(m_settings);
    Xpb spb = startBlock(isc_action_svc_properties, databasePath);
    insertByte(spb.get(), isc_spb_prp_shutdown_mode, isc_spb_prp_sm_full);
    Status status;
    spb->insertInt(&status, isc_spb_prp_force_shutdown, 0);
    service.start(spb.get());
    service.waitUntilDone();
}

void Services::bringOnline(const QString &databasePath) const
{
    ServiceAttachment service(m_settings);
    Xpb spb = startBlock(isc_action_svc_properties, databasePath);
    insertByte(spb.get(), isc_spb_prp_online_mode, isc_spb_prp_sm_normal);
    service.start(spb.get());
    service.waitUntilDone();
}

void Services::dropDatabase(const QString &databasePath) const
{
    Status status;
    Xpb dpb = newXpb(Firebird::IXpbBuilder::DPB);
    dpb->insertTag(&status, isc_dpb_utf8_filename);
    const QString user = m_settings.user.isEmpty() && m_settings.server.isEmpty() ? QStringLiteral("SYSDBA") : m_settings.user;
    if (!user.isEmpty())
        dpb->insertString(&status, isc_dpb_user_name, utf8(user).constData());
    if (!m_settings.password.isEmpty())
        dpb->insertString(&status, isc_dpb_password, utf8(m_settings.password).constData());
    ConnectionSettings target = m_settings;
    target.path = databasePath;
    Ref<Firebird::IProvider> provider(master()->getDispatcher());
    Ref<Firebird::IAttachment> attachment(provider->attachDatabase(&status, utf8(target.connectionString()).constData(),
                                                                   dpb->getBufferLength(&status), dpb->getBuffer(&status)));
    attachment->dropDatabase(&status);  // releases the attachment
    attachment.take();
}

}
