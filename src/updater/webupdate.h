#pragma once
#include "common/httpdownload.h"
#include "data/fb/connectionsettings.h"
#include "updater/isqlrunner.h"
#include "updater/updateitem.h"

#include <QStringList>
#include <memory>

namespace velmo::fb {
class Database;
}

namespace velmo::updater {

// Where the updater works.
struct UpdaterPlaces
{
    QString programFolder;   // the installation that is brought up to date (ends in "/")
    QString downloadFolder;  // the list, the downloaded files, the tool's logs (ends in "/")
    QString dbConfFile;      // the database access file of the installation
    QString databaseFolder;  // a relative database file name in "dbconf.ini" lies here
    QString cipherKey;       // key of "dbconf.ini"

    QString listFile() const { return downloadFolder + QStringLiteral("vlwu.ini"); }
    QString signatureFile() const { return listFile() + QStringLiteral(".sig"); }
    QString stdOutputFile() const { return downloadFolder + QStringLiteral("out.log"); }
    QString stdErrorFile() const { return downloadFolder + QStringLiteral("err.log"); }
};

// What the window shows while the items are processed. All calls come from the processing thread
// (the caller's).
class UpdateObserver
{
public:
    virtual ~UpdateObserver() = default;
    virtual void itemStarted(const QString &label) {}
    virtual void itemsDone(int done, int total) {}
    virtual void installing(bool active) {}
    // The download of the current item has come this far: bytes received of `total` (0: not known yet).
    virtual void downloadProgress(qint64 received, qint64 total) {}
    // Asked before each item: true ends the processing there (the program is to end); the items not
    // processed count as failed.
    virtual bool stopRequested() const { return false; }
};

// The download cap: no file of an update is downloaded, nor inflated, beyond this many bytes, whatever
// its item's SIZE says.
inline constexpr qint64 kUpdateFileCap = qint64(256) * 1024 * 1024;
// The update list and its signature are small; anything larger is no list of ours.
inline constexpr qint64 kUpdateListCap = qint64(8) * 1024 * 1024;
inline constexpr qint64 kSignatureCap = 4 * 1024;

// The update server's address as it is used: without a scheme "https://" is meant; "http://" and
// "https://" (any letter case) stay as written, and so does another scheme (which the download refuses).
QString updateServerAddress(const QString &server);
// Whether the update server is spoken to through https.
bool isHttpsAddress(const QString &address);

// The beginning of every message that refuses an update list for its signature.
inline const QString kUnsignedListMessage = QStringLiteral("Die Update-Liste ist nicht signiert");

// The web update: fetches the update list from the server, decides which items apply to the installed
// product, processes them (files, SQL statements, SQL scripts) and keeps the report of the errors met.
//
// Only a list that the update publisher signed is used: its signature "/update/vlwu.ini.sig" (beside the
// list on the same server, covering the exact bytes of the list as downloaded) must be made by one of the
// trusted keys ([UpdateServer] PublicKey). Every FILE and SQLSCRIPT item of a signed list carries the
// SHA256 of its file on the server; a file that does not match is not used. An unsigned list is taken
// only with [UpdateServer] AllowUnsigned=1, and then only from an https server whose certificate was
// verified; a list with a signature that does not verify is refused even then.
class TWebUpdate
{
public:
    TWebUpdate(UpdaterPlaces places, InstalledProduct product);
    ~TWebUpdate();
    TWebUpdate(const TWebUpdate &) = delete;
    TWebUpdate &operator=(const TWebUpdate &) = delete;

    // The update server's base address ("https://…"; without a scheme "https://" is meant).
    void setServer(const QString &server) { m_server = server; }
    const QString &server() const { return m_server; }
    void setDownloadOptions(const HttpDownloadOptions &options) { m_download = options; }
    const HttpDownloadOptions &downloadOptions() const { return m_download; }
    void setIsqlTool(const QString &path) { m_isql = IsqlRunner(path); }
    const IsqlRunner &isqlTool() const { return m_isql; }
    // The keys whose signature of the list is trusted: the text of "[UpdateServer] PublicKey" (one key
    // or several, see listsignature.h). Parts that are no key are named in details() when a list is read.
    void setTrustedKeys(const QString &setting);
    int trustedKeyCount() const { return int(m_trustedKeys.size()); }
    // "[UpdateServer] AllowUnsigned=1": an unsigned list is taken from an https server with a verified
    // certificate (never over plain http).
    void setAllowUnsigned(bool allow) { m_allowUnsigned = allow; }
    bool allowUnsigned() const { return m_allowUnsigned; }
    const InstalledProduct &product() const { return m_product; }
    const UpdaterPlaces &places() const { return m_places; }

    enum class ListResult { DownloadFailed, Refused, NoUpdates, Updates };
    // Downloads "/update/vlwu.ini" and its signature into the download folder, checks the signature
    // and builds the list from the bytes it checked. When the download fails the items of an earlier
    // pass stay. A list refused for its signature leaves no item (and neither file) behind; the reason
    // is listRefusal(), which begins with kUnsignedListMessage. When no item is relevant, "Keine Updates
    // gefunden." is added to the error list.
    ListResult fetchList();
    // The message of the last refused list; empty after a list was taken.
    const QString &listRefusal() const { return m_refusal; }
    // Whether the list taken last was signed by a trusted key (else it was taken unsigned through
    // AllowUnsigned over https).
    bool listSigned() const { return m_listSigned; }
    // What the window and the command line say about a list taken without a signature.
    static QString unsignedListNotice();

    // Processes every relevant item in list order. The error list is cleared first.
    void processAll(UpdateObserver *observer = nullptr);

    const QList<TUpdateItem> &items() const { return m_items; }
    QList<TUpdateItem> relevantItems() const;
    int NoOfItems() const { return m_noOfItems; }
    // Every relevant item is "OK".
    bool allOk() const;

    // Lines collected while processing (what the report shows, separators included).
    const QStringList &FehlerListe() const { return m_errors; }
    // The report: the error list, or "Update erfolgreich abgeschlossen." when it is empty.
    QStringList reportLines() const;
    // What went wrong in detail (library and tool messages), for the command line and the log.
    const QStringList &details() const { return m_details; }

    static QString separator() { return QString(40, QLatin1Char('-')); }

private:
    // Builds the item list from the bytes of the list; returns the number of relevant items.
    int buildList(const QByteArray &list);
    // Whether the list's bytes may be used (signature, or AllowUnsigned over https); else m_refusal says why.
    bool acceptList(const QByteArray &list, const QString &address);
    void refuseList(const QString &reason);
    // Whether the item names what a signed list must name for its file (SHA256) and a usable SIZE.
    bool itemDeclaresItsFile(TUpdateItem &item);
    void processFile(TUpdateItem &item);
    void processSql(TUpdateItem &item);
    void processScript(TUpdateItem &item);
    bool download(const QString &zipFile, QString *error);
    void discardDownload(const QString &zipFile);
    bool checksumMatches(const TUpdateItem &item, const QString &file);
    bool connectDatabase();
    void closeDatabase();
    fb::ConnectionSettings databaseSettings() const;
    void addError(const QStringList &lines, bool withSeparator = true);
    void detail(const QString &text) { m_details << text; }

    UpdaterPlaces m_places;
    InstalledProduct m_product;
    QString m_server;
    QList<QByteArray> m_trustedKeys;
    QStringList m_invalidKeys;
    bool m_allowUnsigned = false;
    bool m_listSigned = false;
    QString m_refusal;
    UpdateObserver *m_observer = nullptr;
    HttpDownloadOptions m_download;
    IsqlRunner m_isql;
    QList<TUpdateItem> m_items;
    int m_noOfItems = 0;
    QStringList m_errors;
    QStringList m_details;
    std::unique_ptr<fb::Database> m_db;
};

}
