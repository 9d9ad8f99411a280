#pragma once
#include "catalogue/pricelistsettings.h"
#include "common/httpdownload.h"
#include "common/networksettings.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace velmo {

class Progress;
class TdmAllData;

// Downloading the statutory prices of the federal states: the price server offers its price files in an
// offer file; every ticked file is fetched and becomes a new price list whose BEL section takes the
// file's prices.

// One row of the offer file.
struct OfferedPriceList
{
    bool ticked = false;
    QString bundesland;  // the federal state
    QString datum;       // date of the price file, as text
    QString file;        // the file's path on the server (never used as a local path)
};

// Where the server keeps the offer file.
inline const QString kOfferFilePath = QStringLiteral("/kunden/preislisten.txt");

// The rows of a CSV text: fields separated by the given character; a field in double quotes may hold
// the separator, line breaks and doubled quotes. Blank lines are skipped.
QList<QStringList> readCsv(const QString &text, QChar separator);

// The offered files of an offer file: a header line, then one row per file with the columns tick ("1"
// ticked), "Bundesland", "Datum" and "File". The separator is ";" or "," (the one the header line
// uses). Bytes that are not UTF-8 are read as Windows-1252. Throws std::runtime_error when the text is
// no such table.
QList<OfferedPriceList> parseOfferFile(const QByteArray &content);

// The text of a downloaded file: UTF-8, or Windows-1252 when it is not valid UTF-8.
QString downloadedText(const QByteArray &content);

// The name of the list a downloaded file becomes: state - file date / today.
QString downloadedListName(const OfferedPriceList &row, const QDate &today, const QString &dateFormat);

// What the download step asks and tells while it works; the wizard shows it, tests record it.
class PriceListDownloadSteps
{
public:
    virtual ~PriceListDownloadSteps() = default;
    // The settings of the new list (the input dialog in the mode estDownload: private and material
    // sections; the BEL section is the download's).
    virtual TPreislisteData askListSettings(const TPreislisteData &settings) = 0;
    // The state being fetched.
    virtual void showState(const QString &bundesland) = 0;
    virtual void log(const QString &line) = 0;
    // One step per ticked row.
    virtual Progress &filesProgress() = 0;
    // The creation of one list.
    virtual Progress &listProgress() = 0;
};

// Fetches the offer file and the price files through the HTTP routine, with the proxy and the server's
// login, into a temporary folder of its own under names it makes itself.
class PriceListDownload
{
public:
    // Runs a blocking fetch; the wizard runs it in a worker thread while its window stays responsive.
    using FetchRunner = std::function<HttpDownloadResult(const std::function<HttpDownloadResult()> &)>;

    // `http` carries the proxy and the CA file; the server's login comes from `server`. The temporary
    // folder is made below `temporaryParent` (the system's temporary folder when empty).
    PriceListDownload(TdmAllData &data, const PriceServerSettings &server, const HttpDownloadOptions &http,
                      const QString &temporaryParent = QString());
    ~PriceListDownload();

    // The settings of this program run: the price server and CA file of "velmodental.conf", the proxy
    // of the laboratory data.
    static std::unique_ptr<PriceListDownload> forThisRun(TdmAllData &data);

    void setFetchRunner(FetchRunner runner) { m_runner = std::move(runner); }
    void setToday(const QDate &today) { m_today = today; }

    // Fetches and reads the offer file (which is deleted again). Throws std::runtime_error with the
    // message to show when it cannot be fetched or read.
    QList<OfferedPriceList> fetchOffers();

    // The download step: every ticked row in order is fetched and becomes a new list, each logged;
    // a file that cannot be fetched is logged and the others are still served; any other error ends
    // the step. The last log line says whether everything went well. True when it did.
    bool downloadTicked(const QList<OfferedPriceList> &rows, PriceListDownloadSteps &steps);

    QString temporaryFolder() const;

    static const QString kAllDone;
    static const QString kFailed;

private:
    HttpDownloadResult fetch(const QString &host, const QString &path, const QString &file);
    void createList(const OfferedPriceList &row, const QString &file, PriceListDownloadSteps &steps);
    QString uniqueListName(const QString &name);

    TdmAllData &m_data;
    PriceServerSettings m_server;
    HttpDownloadOptions m_http;
    std::unique_ptr<QTemporaryDir> m_folder;
    FetchRunner m_runner;
    QDate m_today;
    int m_fileCounter = 0;
};

}
