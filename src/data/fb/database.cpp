/*
 * Opens, creates and closes one Firebird connection, held as a shared Session, and runs
 * statements, transactions and savepoints through it. connect builds the attachment parameters,
 * attaches or creates the database, then starts the first transaction, and only after that stores
 * the session. attach first connects in the default character set, reads the database's own set,
 * and reconnects in it when kCharacterSets knows it. Event listeners are started after each
 * connect, stopped on detach, and told when the object is destroyed. Commits are refused while any
 * savepoint guard is open.
 */
#include "data/fb/database.h"
#include "data/fb/embeddedengine.h"

#include "data/fb/fbapi.h"
#include "data/fb/eventlistener.h"
#include "data/fb/session.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace velmo::fb {

using namespace detail;

namespace {

// Character sets whose bytes the program reads and writes as Windows-1252, with their Firebird numbers.
struct CharacterSet
{
    const char *name;
    unsigned id;
};
// Only these three names are known; for any other name characterSetNamed returns null, and attach
// then keeps the set it connected with.
constexpr CharacterSet kCharacterSets[] = {{"WIN1252", 53}, {"ISO8859_1", 21}, {"NONE", 0}};

const CharacterSet *characterSetNamed(const QString &name)
{
    for (const CharacterSet &set : kCharacterSets) {
        if (name == QLatin1String(set.name))
            return &set;
    }
    return nullptr;
}

}

Database::Database() = default;

Database::~Database()
{
    // Walks a copy of the list, so the loop stays valid even if databaseGone changes m_listeners.
    for (EventListener *listener : std::vector<EventListener *>(m_listeners))
        listener->databaseGone();
    m_listeners.clear();
    if (!m_session)
        return;
    // A destructor must not throw, so a failed detach is only logged and the session is dropped
    // anyway.
    try {
        detach();
    } catch (const Error &error) {
        qWarning("Firebird: detaching failed: %s", error.what());
    }
    m_session.reset();
}

void Database::create(const ConnectionSettings &settings, int pageSize, const QString &characterSet)
{
    // A new database takes only these page sizes and these two character sets; NONE, although
    // characterSetNamed knows it, is refused here.
    if (pageSize != 4096 && pageSize != 8192 && pageSize != 16384)
        throw Error(QStringLiteral("Ungültige Seitengröße %1 für eine neue Datenbank.").arg(pageSize));
    if (characterSet != QLatin1String("WIN1252") && characterSet != QLatin1String("ISO8859_1"))
        throw Error(QStringLiteral("Ungültiger Zeichensatz %1 für eine neue Datenbank.").arg(characterSet));
    connect(settings, true, pageSize, characterSet);
}

void Database::attach(const ConnectionSettings &settings)
{
    // This first connection serves to read the database's own character set; when that differs and
    // is one of kCharacterSets, the connection is closed and opened again in it.
    connect(settings, false, 0, QString::fromLatin1(NewDatabaseCharSet));
    const QString own = databaseCharacterSet();
    if (own != m_characterSet && characterSetNamed(own)) {
        detach();
        connect(settings, false, 0, own);
    }
}

QString Database::databaseCharacterSet()
{
    const QVariant name = scalar(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"));
    // A database without a default character set has NULL there, which is reported as NONE.
    return name.isNull() ? QStringLiteral("NONE") : name.toString();
}

void Database::connect(const ConnectionSettings &settings, bool create, int pageSize, const QString &characterSet)
{
    // A second connect would drop the open session, so it is refused instead.
    if (isConnected())
        throw Error(QStringLiteral("Die Datenbankverbindung ist bereits geöffnet."));
    const CharacterSet *set = characterSetNamed(characterSet);
    Q_ASSERT(set);
    const QByteArray charSetName(set->name);

    Status status;
    Xpb dpb = newXpb(Firebird::IXpbBuilder::DPB);
    dpb->insertTag(&status, isc_dpb_utf8_filename);  // file name, user and password are UTF-8
    if (!settings.user.isEmpty())
        dpb->insertString(&status, isc_dpb_user_name, settings.user.toUtf8().constData());
    if (!settings.password.isEmpty())
        dpb->insertString(&status, isc_dpb_password, settings.password.toUtf8().constData());
    // lc_ctype sets the character set of the connection; on create, set_db_charset also makes it
    // the database's default.
    dpb->insertString(&status, isc_dpb_lc_ctype, charSetName.constData());
    dpb->insertInt(&status, isc_dpb_sql_dialect, SQL_DIALECT_V6);
    if (create) {
        dpb->insertInt(&status, isc_dpb_page_size, pageSize);
        dpb->insertString(&status, isc_dpb_set_db_charset, charSetName.constData());
    }

    const QByteArray target = settings.connectionString().toUtf8();
    const bool embedded = settings.server.isEmpty();
    if (embedded)
        checkRoomForEngine();
    Ref<Firebird::IProvider> provider(master()->getDispatcher());
    const unsigned dpbLength = dpb->getBufferLength(&status);
    const unsigned char *dpbBuffer = dpb->getBuffer(&status);
    Firebird::IAttachment *attachment = create
                                            ? provider->createDatabase(&status, target.constData(), dpbLength, dpbBuffer)
                                            : provider->attachDatabase(&status, target.constData(), dpbLength, dpbBuffer);
    auto session = std::make_shared<detail::Session>(attachment, set->id, m_monitor);
    m_lockTimeoutSeconds = settings.lockTimeoutSeconds;
    // m_session is stored only after this line succeeds, so an attach whose first transaction
    // fails leaves the object Detached.
    session->startTransaction(m_lockTimeoutSeconds);  // on failure the session releases the attachment
    m_session = std::move(session);
    m_characterSet = QString::fromLatin1(set->name);
    m_embedded = embedded;
    if (embedded)
        reserveEngineFiles();
    // A listener that cannot start is logged and skipped, so the connection stays open.
    for (EventListener *listener : m_listeners) {
        try {
            listener->start();
        } catch (const Error &error) {
            qWarning("Firebird: listening for events failed: %s", error.what());
        }
    }
}

void Database::detach()
{
    if (!m_session)
        return;
    // Listeners stop first, while the session they listen on still exists.
    for (EventListener *listener : m_listeners)
        listener->stop();
    // A commit that fails here leaves the connection attached with its transaction, for the caller to see.
    m_session->detach();  // the statements and cursors that still hold it now refuse to run
    m_session.reset();
}

Database::State Database::state() const
{
    if (!m_session)
        return State::Detached;
    // A session that has detached itself reads the same as having no session at all.
    switch (m_session->state()) {
    case detail::Session::State::Ready: return State::Ready;
    case detail::Session::State::WithoutTransaction: return State::WithoutTransaction;
    case detail::Session::State::Lost: return State::Lost;
    case detail::Session::State::Detached: break;
    }
    return State::Detached;
}

const std::shared_ptr<detail::Session> &Database::session() const
{
    if (!m_session)
        throw Error(QStringLiteral("Es besteht keine Verbindung zur Datenbank."));
    return m_session;
}

void Database::setSqlMonitor(SqlMonitor monitor)
{
    m_monitor = std::move(monitor);
    if (m_session)
        m_session->setTrace(m_monitor);
}

void Database::refuseCommitInsideGuard() const
{
    // A commit inside a savepoint guard would make part of the guarded step permanent, so it
    // throws; rollbacks are not checked this way.
    if (m_openGuards > 0)
        throw Error(QStringLiteral("Festschreiben ist innerhalb eines Sicherungspunkts nicht möglich: "
                                   "der Vorgang wäre nicht mehr ganz oder gar nicht."));
}

void Database::commitRetaining()
{
    refuseCommitInsideGuard();
    session()->commit(true);
}

void Database::rollbackRetaining()
{
    session()->rollback(true);
}

// A failed commit leaves the transaction open (and the state Ready), so the caller may try again or roll
// back; a commit that worked but could not start the next transaction leaves the state WithoutTransaction.
void Database::commit()
{
    refuseCommitInsideGuard();
    session()->commit(false);
    // A commit that is not retaining ends the transaction, so a new one is started with the same
    // lock timeout; session() has already thrown if there is no session.
    m_session->startTransaction(m_lockTimeoutSeconds);
}

void Database::rollback()
{
    session()->rollback(false);
    m_session->startTransaction(m_lockTimeoutSeconds);
}

Statement Database::prepare(const QString &sql)
{
    return Statement(*this, sql);
}

int Database::execute(const QString &sql, const QVariantList &params)
{
    return prepare(sql).execute(params);
}

QList<Row> Database::query(const QString &sql, const QVariantList &params)
{
    return prepare(sql).query(params);
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    const QList<Row> rows = query(sql, params);
    // No row gives a null QVariant; only the first column of the first row is used.
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}

void Database::savepoint(const QString &name)
{
    executeSavepointStatement(QStringLiteral("SAVEPOINT %1"), name);
}

void Database::rollbackToSavepoint(const QString &name)
{
    executeSavepointStatement(QStringLiteral("ROLLBACK TO SAVEPOINT %1"), name);
}

void Database::releaseSavepoint(const QString &name)
{
    executeSavepointStatement(QStringLiteral("RELEASE SAVEPOINT %1"), name);
}

// The one statement built from a name: the name is checked to be a plain identifier first.
void Database::executeSavepointStatement(const QString &statement, const QString &name)
{
    // A letter followed by at most 30 letters, digits, underscores or dollar signs. Example:
    // "SP_1" passes, while "1SP", "a b" and any name with a quote fail before the name is put into
    // the SQL text.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    if (!identifier.match(name).hasMatch())
        throw Error(QStringLiteral("Ungültiger Name eines Sicherungspunkts: \"%1\"").arg(name));
    execute(statement.arg(name));
}

}
