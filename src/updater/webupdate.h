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
};

// The web update: fetches the update list from the server, decides which items apply to the installed
// product, processes them (files, SQL statements, SQL scripts) and keeps the report of the errors met.
class TWebUpdate
{
public:
    TWebUpdate(UpdaterPlaces places, InstalledProduct product);
    ~TWebUpdate();
    TWebUpdate(const TWebUpdate &) = delete;
    TWebUpdate &operator=(const TWebUpdate &) = delete;

    // The update server's base address ("https://…"; without a scheme "http://" is meant).
    void setServer(const QString &server) { m_server = server; }
    const QString &server() const { return m_server; }
    void setDownloadOptions(const HttpDownloadOptions &options) { m_download = options; }
    const HttpDownloadOptions &downloadOptions() const { return m_download; }
    void setIsqlTool(const QString &path) { m_isql = IsqlRunner(path); }
    const IsqlRunner &isqlTool() const { return m_isql; }
    const InstalledProduct &product() const { return m_product; }
    const UpdaterPlaces &places() const { return m_places; }

    enum class ListResult { DownloadFailed, NoUpdates, Updates };
    // Downloads "/update/vlwu.ini" into the download folder and builds the list from it. When the
    // download fails the items of an earlier pass stay. When no item is relevant, "Keine Updates
    // gefunden." is added to the error list.
    ListResult fetchList();
    // Builds the item list from a saved list file; returns the number of relevant items.
    int buildList(const QString &listFile);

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
    void processFile(TUpdateItem &item);
    void processSql(TUpdateItem &item);
    void processScript(TUpdateItem &item);
    bool download(const QString &zipFile, QString *error);
    bool checksumMatches(const TUpdateItem &item, const QString &file);
    bool connectDatabase();
    void closeDatabase();
    fb::ConnectionSettings databaseSettings() const;
    void addError(const QStringList &lines, bool withSeparator = true);
    void detail(const QString &text) { m_details << text; }

    UpdaterPlaces m_places;
    InstalledProduct m_product;
    QString m_server;
    HttpDownloadOptions m_download;
    IsqlRunner m_isql;
    QList<TUpdateItem> m_items;
    int m_noOfItems = 0;
    QStringList m_errors;
    QStringList m_details;
    std::unique_ptr<fb::Database> m_db;
};

}
