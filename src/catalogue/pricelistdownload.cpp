/*
 * Drives the download of statutory price files. fetchOffers fetches the offer file into the
 * object's temporary folder, decodes it and parses it as CSV into offered rows. downloadTicked
 * then fetches each ticked row's file under a local name built from a counter, and hands its lines
 * to PriceListGenerator as a new list. Every fetch goes through the replaceable runner with the
 * options copied at construction plus the server login. Errors are raised as std::runtime_error
 * through fail, and inside downloadTicked they are caught and logged.
 */
#include "catalogue/pricelistdownload.h"
#include "catalogue/pricelistgenerator.h"
#include "catalogue/priceliststore.h"
#include "catalogue/proxysettings.h"
#include "common/paths.h"
#include "common/progress.h"
#include "common/win1252.h"
#include "data/columnlengths.h"
#include "data/datamodule.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <stdexcept>

namespace velmo {

const QString PriceListDownload::kAllDone = QStringLiteral("Preislisten sind heruntergeladen und angelegt.");
const QString PriceListDownload::kFailed =
    QStringLiteral("Beim Herunterladen der Preislisten ist ein Fehler aufgetreten.");

namespace {

// The message travels as UTF-8 in what(); downloadTicked turns it back with fromUtf8.
[[noreturn]] void fail(const QString &message) { throw std::runtime_error(message.toStdString()); }

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(path, file.errorString()));
    return file.readAll();
}

// The separator a header line uses: the one of ";" and "," that occurs outside quotes first.
QChar separatorOf(const QString &header)
{
    bool quoted = false;
    for (QChar c : header) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char(';') || c == QLatin1Char(',')))
            return c;
    }
    return QLatin1Char(';');
}

}

QList<QStringList> readCsv(const QString &text, QChar separator)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldWasQuoted = false;
    // Unquoted fields lose surrounding whitespace, while quoted fields keep theirs exactly.
    const auto endField = [&] {
        row << (fieldWasQuoted ? field : field.trimmed());
        field.clear();
        fieldWasQuoted = false;
    };
    const auto endRow = [&] {
        endField();
        // A line that produced a single empty field is blank and dropped; a line of only
        // separators, e.g. ";;", gives three empty fields and is kept.
        const bool blank = row.size() == 1 && row.first().isEmpty();
        if (!blank)
            rows << row;
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote character, and a single one
                // closes the quotes.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
            fieldWasQuoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CRLF counts as one line break; a lone CR or LF also ends the row.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRow();
        } else if (!fieldWasQuoted) {
            field += c;
        }
    }
    // Text without a final line break still yields its last row.
    if (!field.isEmpty() || !row.isEmpty() || fieldWasQuoted)
        endRow();
    return rows;
}

QString downloadedText(const QByteArray &content)
{
    QByteArray bytes = content;
    // A UTF-8 byte order mark is removed first so it does not end up in the first header field.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // A single invalid UTF-8 sequence makes the whole content be read as Windows-1252.
    return utf8.hasError() ? fromWindows1252(bytes) : text;
}

QList<OfferedPriceList> parseOfferFile(const QByteArray &content)
{
    const QString text = downloadedText(content);
    // The separator is chosen from the first line only; e.g. a header X;Bundesland;Datum;File
    // gives ";".
    const QString header = text.section(QLatin1Char('\n'), 0, 0);
    const QList<QStringList> rows = readCsv(text, separatorOf(header));
    if (rows.isEmpty() || rows.first().size() < 4)
        fail(QStringLiteral("Die Liste der Preislisten hat nicht die erwarteten Spalten (Bundesland, Datum, File)."));
    QList<OfferedPriceList> offers;
    // Row 0 is the header and is skipped; the row number reported as i + 1 counts the header as
    // row 1 and does not count blank lines.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList &row = rows.at(i);
        if (row.size() < 4)
            fail(QStringLiteral("Zeile %1 der Liste der Preislisten hat nicht vier Spalten.").arg(i + 1));
        // Only a tick column of exactly "1" ticks a row; columns past the fourth are ignored.
        offers.append({row.at(0) == QLatin1String("1"), row.at(1), row.at(2), row.at(3)});
    }
    return offers;
}

QString downloadedListName(const OfferedPriceList &row, const QDate &today, const QString &dateFormat)
{
    return row.bundesland + QStringLiteral(" - ") + row.datum + QStringLiteral(" / ") + today.toString(dateFormat);
}

PriceListDownload::PriceListDownload(TdmAllData &data, const PriceServerSettings &server,
                                     const HttpDownloadOptions &http, const QString &temporaryParent)
    : m_data(data), m_server(server), m_http(http), m_today(QDate::currentDate())
{
    // The server's login replaces any user and password in the passed options.
    m_http.user = server.user;
    m_http.password = server.password;
    const QString parent = temporaryParent.isEmpty() ? QDir::tempPath() : temporaryParent;
    QDir().mkpath(parent);
    // QTemporaryDir replaces the XXXXXX with random characters and by default removes the folder
    // and its contents when it is destroyed with this object.
    m_folder = std::make_unique<QTemporaryDir>(QDir(parent).filePath(QStringLiteral("velmo-preislisten-XXXXXX")));
    // The default runner calls the fetch directly on the calling thread until setFetchRunner
    // replaces it.
    m_runner = [](const std::function<HttpDownloadResult()> &fetch) { return fetch(); };
}

PriceListDownload::~PriceListDownload() = default;

std::unique_ptr<PriceListDownload> PriceListDownload::forThisRun(TdmAllData &data)
{
    const NetworkSettings network = NetworkSettings::read(data.paths().settingsFile(), data.cipherKey());
    HttpDownloadOptions http;
    http.proxy = ProxyStore(data, data.cipherKey()).ReadProxyOptions();
    http.caFile = network.caFile;
    auto download = std::make_unique<PriceListDownload>(data, network.priceServer, http);
    // Today becomes the laboratory's current day from the data, not the system date the
    // constructor took.
    download->setToday(data.values().currentDay());
    return download;
}

QString PriceListDownload::temporaryFolder() const
{
    return m_folder->path();
}

HttpDownloadResult PriceListDownload::fetch(const QString &host, const QString &path, const QString &file)
{
    if (!m_folder->isValid())
        return {kHttpFailed, QStringLiteral("Es kann kein temporärer Ordner angelegt werden.")};
    // The options are copied into the closure, so a runner that runs it on another thread reads
    // its own copy rather than this object's member.
    const HttpDownloadOptions options = m_http;
    return m_runner([host, path, file, options] { return httpDownload(host, path, file, options); });
}

QList<OfferedPriceList> PriceListDownload::fetchOffers()
{
    if (!m_server.configured())
        fail(QStringLiteral("Für das Herunterladen der Preislisten ist kein Server eingestellt "
                            "(\"[PriceServer] Address\" in velmodental.conf)."));
    const QString file = QDir(temporaryFolder()).filePath(QStringLiteral("preislisten.txt"));
    const HttpDownloadResult result = fetch(m_server.address, kOfferFilePath, file);
    if (result.result != kHttpOk) {
        QFile::remove(file);
        fail(QStringLiteral("Die Liste der Preislisten konnte nicht heruntergeladen werden.\r%1").arg(result.error));
    }
    // The file is read whole and deleted before parsing, so a parse error leaves no file behind.
    const QByteArray content = readWhole(file);
    QFile::remove(file);
    return parseOfferFile(content);
}

bool PriceListDownload::downloadTicked(const QList<OfferedPriceList> &rows, PriceListDownloadSteps &steps)
{
    QList<OfferedPriceList> ticked;
    for (const OfferedPriceList &row : rows)
        if (row.ticked)
            ticked << row;
    steps.filesProgress().setMaximum(int(ticked.size()));
    steps.filesProgress().setPosition(0);
    bool error = false;
    try {
        for (const OfferedPriceList &row : ticked) {
            steps.showState(row.bundesland);
            steps.filesProgress().step();
            // The server's path only names what to fetch; the local file gets a name of our own.
            const QString file =
                QDir(temporaryFolder()).filePath(QStringLiteral("preisliste-%1.txt").arg(++m_fileCounter));
            const HttpDownloadResult result = fetch(m_server.filesAddress, row.file, file);
            if (result.result != kHttpOk) {
                error = true;
                QFile::remove(file);
                steps.log(QStringLiteral("Preisliste %1 konnte nicht heruntergeladen werden.").arg(row.bundesland));
                continue;
            }
            createList(row, file, steps);
            QFile::remove(file);
        }
    } catch (const std::exception &e) {
        error = true;
        steps.log(QString::fromUtf8(e.what()));
    }
    steps.log(error ? kFailed : kAllDone);
    return !error;
}

void PriceListDownload::createList(const OfferedPriceList &row, const QString &file, PriceListDownloadSteps &steps)
{
    TPreislisteData settings;
    settings.Bez = downloadedListName(row, m_today, m_data.values().shortDateFormat);
    settings.Modus = TEntryStatus::estDownload;
    settings.iBELPLNr = kSourceDownload;
    // The dialog receives estDownload as the mode and the download as the BEL source before it
    // returns the chosen settings.
    settings = steps.askListSettings(settings);
    settings.iBELPLNr = kSourceDownload;  // the BEL section is the file's, whatever was chosen
    // The name is made unique after the dialog, so a name the user typed is checked as well.
    settings.Bez = uniqueListName(settings.Bez);

    // Any line break style splits the file; empty lines are dropped and each remaining line is
    // passed on as a price line.
    QStringList lines = downloadedText(readWhole(file)).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    lines.removeAll(QString());
    PriceListGenerator(m_data).createList(settings, lines, steps.listProgress());
    steps.log(QStringLiteral("Preisliste %1 wurde heruntergeladen und angelegt.").arg(row.bundesland));
}

QString PriceListDownload::uniqueListName(const QString &name)
{
    // Names are cut to the length of the BEZEICHNUNG column, or to 100 when that length is not
    // known.
    const int length = ColumnLengths::of(m_data).lengthOf(QStringLiteral("PREISLST"), QStringLiteral("BEZEICHNUNG")).value_or(100);
    QStringList taken;
    for (const StoredPriceList &list : PriceListStore(m_data).lists())
        taken << list.bezeichnung;
    QString candidate = name.left(length);
    // The same state downloaded twice on one day: the second list gets a name of its own.
    for (int n = 2; taken.contains(candidate); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // The base is shortened so the suffix still fits: with a length of 10, "Bayern - X"
        // becomes "Bayern (2)".
        candidate = name.left(length - suffix.size()) + suffix;
    }
    return candidate;
}

}
