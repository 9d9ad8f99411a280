/*
 * Builds the location of the configured database and answers questions about a database. Each free
 * function attaches its own connection and detaches it again: one lists the other attachments from
 * the monitoring table, one checks for the program's tables, and one measures the size.
 */
#include "maintenance/databaselocation.h"

#include "data/datamodule.h"
#include "data/fb/database.h"

#include <QFileInfo>

namespace velmo {

fb::ConnectionSettings DatabaseLocation::other(const QString &path) const
{
    // The copy keeps the server and the login; only the path changes.
    fb::ConnectionSettings copy = settings;
    copy.path = path;
    return copy;
}

DatabaseLocation DatabaseLocation::configured(const AppPaths &paths, const QString &cipherKey)
{
    DatabaseLocation location;
    location.settings = TdmAllData::configuredConnection(paths, cipherKey);
    location.backupFolder = paths.backupFolder;
    // Temporary files go into the database folder.
    location.workFolder = paths.databaseFolder;
    return location;
}

QStringList otherAttachments(const fb::ConnectionSettings &settings)
{
    fb::Database db;
    db.attach(settings);
    const QList<fb::Row> rows = db.query(QStringLiteral(
        "SELECT MON$REMOTE_ADDRESS, MON$REMOTE_HOST, MON$REMOTE_PROCESS, MON$REMOTE_PID, MON$SERVER_PID, MON$USER, "
        "MON$TIMESTAMP FROM MON$ATTACHMENTS "
        "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0 ORDER BY MON$TIMESTAMP"));
    QStringList lines;
    for (const fb::Row &row : rows) {
        // The host comes first, with the address in parentheses after it; if there is no host, the
        // address alone is used, and with neither the line says this computer.
        QString where = row.value(1).toString().trimmed();
        const QString address = row.value(0).toString().trimmed();
        if (where.isEmpty())
            where = address;
        else if (!address.isEmpty())
            where += QStringLiteral(" (%1)").arg(address);
        if (where.isEmpty())
            where = QStringLiteral("dieser Rechner");
        const QString process = row.value(2).toString().trimmed();
        // The client's process id is preferred; if it is NULL, the server's process id is used.
        const QVariant pid = row.value(3).isNull() ? row.value(4) : row.value(3);
        QString program = process.isEmpty() ? QStringLiteral("Programm") : QFileInfo(process).fileName();
        if (!pid.isNull())
            program += QStringLiteral(" (Prozess %1)").arg(pid.toLongLong());
        lines << QStringLiteral("%1: %2, Benutzer %3, seit %4")
                     .arg(where, program, row.value(5).toString().trimmed(),
                          row.value(6).toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    }
    db.detach();
    return lines;
}

bool isProgramDatabase(const fb::ConnectionSettings &settings)
{
    fb::Database db;
    db.attach(settings);
    const int found = db.scalar(QStringLiteral(
                                    "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$RELATION_NAME IN "
                                    "('BENUTZER', 'LABORDATEN', 'KUNDEN', 'RECHNUNG', 'POSITIONEN')"))
                          .toInt();
    db.detach();
    // The check needs all five named tables; four of them give false.
    return found == 5;
}

qint64 databaseSize(const fb::ConnectionSettings &settings)
{
    // An embedded database is a local file, so its file size is used; a server database gives
    // pages times page size, and a failed attach gives 0.
    if (settings.server.isEmpty())
        return QFileInfo(settings.path).size();
    try {
        fb::Database db;
        db.attach(settings);
        const qint64 size = db.scalar(QStringLiteral("SELECT MON$PAGES * MON$PAGE_SIZE FROM MON$DATABASE")).toLongLong();
        db.detach();
        return size;
    } catch (const fb::Error &) {
        return 0;
    }
}

}
