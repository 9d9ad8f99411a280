#include "updater/webupdate.h"
#include "data/dbconf.h"
#include "data/fb/database.h"
#include "updater/isqlerrors.h"
#include "updater/updateini.h"
#include "updater/updatepaths.h"
#include "updater/versionmarker.h"
#include "updater/versionrules.h"
#include "updater/zlibinflate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmo::updater {

namespace {

// A date of the list, as the laboratory's computers write it; today when it is missing or no date.
QDateTime listDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const char *format : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "d.M.yy", "yyyy-MM-dd"}) {
        QDate date = QDate::fromString(trimmed, QLatin1String(format));
        if (date.isValid()) {
            if (date.year() < 1950)  // two-digit years mean this century
                date = date.addYears(100);
            return QDateTime(date, QTime(0, 0));
        }
    }
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

TUpdateItem itemOf(const UpdateIni::Section &section)
{
    TUpdateItem item;
    item.Project = section.value(QStringLiteral("PROJECT"));
    item.ApplicableOn = section.value(QStringLiteral("APPLICABLEON"));
    item.UpdateType = section.value(QStringLiteral("TYPE"));
    item.FileName = section.value(QStringLiteral("FILENAME"));
    item.ZipFile = section.value(QStringLiteral("ZIPFILE"));
    item.Version = section.value(QStringLiteral("VERSION"));
    item.Destination = section.value(QStringLiteral("DESTINATION"));
    item.Date = listDate(section.value(QStringLiteral("DATUM")));
    item.Description = section.value(QStringLiteral("DESCRIPTION"));
    item.CheckSQL = section.value(QStringLiteral("CHECKSQL"));
    item.SQL = section.value(QStringLiteral("SQL"));
    item.Sha256 = section.value(QStringLiteral("SHA256")).trimmed().toLower();
    item.ProcessOk = true;
    return item;
}

// Adds the executable bits wherever the file may be read.
QFileDevice::Permissions withExecutable(QFileDevice::Permissions permissions)
{
    if (permissions & QFileDevice::ReadOwner)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    return permissions;
}

}

TWebUpdate::TWebUpdate(UpdaterPlaces places, InstalledProduct product)
    : m_places(std::move(places)), m_product(std::move(product)), m_isql(IsqlRunner::defaultToolPath())
{
}

TWebUpdate::~TWebUpdate()
{
    closeDatabase();
}

TWebUpdate::ListResult TWebUpdate::fetchList()
{
    QDir().mkpath(m_places.downloadFolder);
    const HttpDownloadResult result = httpDownload(m_server, QStringLiteral("/update/vlwu.ini"), m_places.listFile(), m_download);
    if (result.result != kHttpOk) {
        detail(result.error);
        return ListResult::DownloadFailed;
    }
    if (buildList(m_places.listFile()) > 0)
        return ListResult::Updates;
    m_errors << QStringLiteral("Keine Updates gefunden.");
    return ListResult::NoUpdates;
}

int TWebUpdate::buildList(const QString &listFile)
{
    m_items.clear();
    const UpdateIni list = UpdateIni::fromFile(listFile);
    for (const UpdateIni::Section &section : list.sections())
        m_items.append(itemOf(section));

    m_noOfItems = 0;
    for (TUpdateItem &item : m_items) {
        if (item.UpdateType != QLatin1String("FILE")) {
            item.OldDate = item.Date.addDays(-1);
        } else if (const auto target = destinationPath(m_places.programFolder, item.Destination, item.FileName)) {
            const QFileInfo installed(*target);
            if (installed.isFile()) {
                // The date is read for programs too: it names the backup.
                item.OldDate = installed.lastModified();
                if (comparesByVersion(item.FileName))
                    item.OldVersion = readVersionMarker(*target);
            }
        }
        const bool newer = comparesByVersion(item.FileName) ? versionNumber(item.Version) > versionNumber(item.OldVersion)
                                                            : !item.OldDate.isValid() || item.Date > item.OldDate;
        item.Relevant = !m_product.ProjectName.isEmpty() && item.Project == m_product.ProjectName
                        && versionApplies(m_product.ProjectVersion, item.ApplicableOn) && newer;
        if (item.Relevant)
            ++m_noOfItems;
    }
    return m_noOfItems;
}

QList<TUpdateItem> TWebUpdate::relevantItems() const
{
    QList<TUpdateItem> relevant;
    for (const TUpdateItem &item : m_items)
        if (item.Relevant)
            relevant << item;
    return relevant;
}

bool TWebUpdate::allOk() const
{
    for (const TUpdateItem &item : m_items)
        if (item.Relevant && !item.ProcessOk)
            return false;
    return true;
}

QStringList TWebUpdate::reportLines() const
{
    return m_errors.isEmpty() ? QStringList{QStringLiteral("Update erfolgreich abgeschlossen.")} : m_errors;
}

void TWebUpdate::addError(const QStringList &lines, bool withSeparator)
{
    m_errors << lines;
    if (withSeparator)
        m_errors << separator();
}

void TWebUpdate::processAll(UpdateObserver *observer)
{
    UpdateObserver none;
    UpdateObserver &watch = observer ? *observer : none;
    m_errors.clear();
    m_details.clear();
    for (TUpdateItem &item : m_items)
        if (item.Relevant)
            item.ProcessOk = true;
    int done = 0;
    watch.itemsDone(0, m_noOfItems);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        TUpdateItem &item = m_items[i];
        if (!item.Relevant)
            continue;
        try {
            if (item.UpdateType == QLatin1String("FILE")) {
                watch.itemStarted(item.FileName);
                watch.installing(true);
                processFile(item);
                watch.installing(false);
            } else if (item.UpdateType == QLatin1String("SQL")) {
                watch.itemStarted(item.Description);
                processSql(item);
            } else if (item.UpdateType == QLatin1String("SQLSCRIPT")) {
                watch.itemStarted(item.FileName);
                processScript(item);
            }
        } catch (const std::exception &e) {
            // Nothing after an unforeseen failure is trusted: this item and the rest count as failed.
            watch.installing(false);
            addError({QStringLiteral("Unerwarteter Fehler bei %1: %2").arg(item.FileName, QString::fromUtf8(e.what()))});
            for (qsizetype rest = i; rest < m_items.size(); ++rest)
                if (m_items[rest].Relevant)
                    m_items[rest].ProcessOk = false;
            break;
        }
        watch.itemsDone(++done, m_noOfItems);
    }
    closeDatabase();
}

bool TWebUpdate::download(const QString &zipFile, QString *error)
{
    const HttpDownloadResult result = httpDownload(m_server, QStringLiteral("/update/") + zipFile,
                                                   m_places.downloadFolder + zipFile, m_download);
    if (result.result == kHttpOk)
        return true;
    *error = result.error;
    return false;
}

bool TWebUpdate::checksumMatches(const TUpdateItem &item, const QString &file)
{
    if (item.Sha256.isEmpty())
        return true;
    QFile in(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!in.open(QIODevice::ReadOnly) || !hash.addData(&in))
        return false;
    return QString::fromLatin1(hash.result().toHex()) == item.Sha256;
}

void TWebUpdate::processFile(TUpdateItem &item)
{
    const std::optional<QString> target = destinationPath(m_places.programFolder, item.Destination, item.FileName);
    if (!target || !isPlainFileName(item.ZipFile)) {
        addError({QStringLiteral("%1: unzulässiger Dateiname oder Zielordner (FILENAME \"%1\", ZIPFILE \"%2\", "
                                 "DESTINATION \"%3\").")
                      .arg(item.FileName, item.ZipFile, item.Destination)});
        item.ProcessOk = false;
        return;
    }
    QString error;
    if (!download(item.ZipFile, &error)) {
        detail(error);
        addError({item.FileName + QStringLiteral(" konnte nicht heruntergeladen werden.")});
        item.ProcessOk = false;
        return;
    }
    const QString downloaded = m_places.downloadFolder + item.ZipFile;
    if (!checksumMatches(item, downloaded)) {
        addError({QStringLiteral("%1: die Prüfsumme (SHA256) der heruntergeladenen Datei stimmt nicht.").arg(item.ZipFile)});
        item.ProcessOk = false;
        return;
    }

    // The new file is made complete beside the target before anything installed is touched.
    const QFileInfo targetInfo(*target);
    QDir().mkpath(targetInfo.absolutePath());
    const QString fresh = targetInfo.absolutePath() + QStringLiteral("/.") + item.FileName + QStringLiteral(".velmowu-neu");
    error = inflateZlibFile(downloaded, fresh);
    if (!error.isEmpty()) {
        detail(error);
        QFile::remove(fresh);
        addError({item.FileName + QStringLiteral(" konnte nicht entpackt werden.")});
        item.ProcessOk = false;
        return;
    }

    QFileDevice::Permissions permissions = QFile(fresh).permissions();
    QString backup;
    if (targetInfo.exists()) {
        permissions = QFile(*target).permissions();
        backup = *target + QLatin1Char('.') + shortDate(targetInfo.lastModified());
        QFile::remove(backup);
        if (!QFile::rename(*target, backup)) {
            QFile::remove(fresh);
            addError({item.FileName + QStringLiteral(" konnte nicht umbennant werden.")});
            item.ProcessOk = false;
            return;
        }
    } else if (comparesByVersion(item.FileName)) {
        permissions = withExecutable(permissions);
    }
    QFile::setPermissions(fresh, permissions);
    if (!QFile::rename(fresh, *target)) {
        QFile::remove(fresh);
        if (!backup.isEmpty())
            QFile::rename(backup, *target);
        addError({item.FileName + QStringLiteral(" konnte nicht installiert werden.")});
        item.ProcessOk = false;
        return;
    }
    item.ProcessOk = true;
}

fb::ConnectionSettings TWebUpdate::databaseSettings() const
{
    DbConf conf = readDbConf(m_places.dbConfFile, m_places.cipherKey);
    fb::ConnectionSettings settings;
    settings.server = conf.server;
    settings.port = conf.port;
    settings.path = QDir::isAbsolutePath(conf.fileName) ? conf.fileName : m_places.databaseFolder + conf.fileName;
    settings.user = conf.user;
    settings.password = conf.password;
    conf.wipe();
    return settings;
}

bool TWebUpdate::connectDatabase()
{
    if (m_db && m_db->isConnected())
        return true;
    try {
        fb::ConnectionSettings settings = databaseSettings();
        if (settings.server.isEmpty() && !QFileInfo::exists(settings.path))
            throw std::runtime_error(QStringLiteral("Die Datenbank \"%1\" gibt es nicht.").arg(settings.path).toStdString());
        m_db = std::make_unique<fb::Database>();
        m_db->attach(settings);
        wipeString(settings.password);
        return true;
    } catch (const std::exception &e) {
        detail(QString::fromUtf8(e.what()));
        m_db.reset();
        return false;
    }
}

void TWebUpdate::closeDatabase()
{
    if (!m_db)
        return;
    try {
        m_db->detach();
    } catch (const std::exception &e) {
        detail(QString::fromUtf8(e.what()));
    }
    m_db.reset();
}

void TWebUpdate::processSql(TUpdateItem &item)
{
    if (!connectDatabase()) {
        addError({QStringLiteral("Datenbenk konnte nicht geöffnet werden.")});
        item.ProcessOk = false;
        return;
    }
    try {
        m_db->execute(item.CheckSQL);
        m_db->commitRetaining();
        item.ProcessOk = true;
        return;
    } catch (const std::exception &) {
        // Not in place yet.
    }
    try {
        m_db->execute(item.SQL);
        m_db->commitRetaining();
        item.ProcessOk = true;
    } catch (const std::exception &e) {
        detail(QString::fromUtf8(e.what()));
        try {
            m_db->rollbackRetaining();
        } catch (const std::exception &) {
        }
        addError({QStringLiteral("Fehler beim Ausführen der SQL-Anweisung:"), item.SQL});
        item.ProcessOk = false;
    }
}

void TWebUpdate::processScript(TUpdateItem &item)
{
    if (!isPlainFileName(item.ZipFile)) {
        addError({QStringLiteral("%1: unzulässiger Dateiname (ZIPFILE \"%2\").").arg(item.FileName, item.ZipFile)});
        item.ProcessOk = false;
        return;
    }
    QString error;
    if (!download(item.ZipFile, &error)) {
        detail(error);
        addError({item.ZipFile + QStringLiteral(" konnte nicht heruntergeladen werden.")});
        item.ProcessOk = false;
        return;
    }
    const QString script = m_places.downloadFolder + item.ZipFile;
    if (!checksumMatches(item, script)) {
        addError({QStringLiteral("%1: die Prüfsumme (SHA256) der heruntergeladenen Datei stimmt nicht.").arg(item.ZipFile)});
        item.ProcessOk = false;
        return;
    }

    // The tool opens the database itself: the updater's own connection is closed (committed) first, so
    // that an embedded database file is not held by this process meanwhile.
    closeDatabase();
    fb::ConnectionSettings settings;
    try {
        settings = databaseSettings();
    } catch (const std::exception &e) {
        detail(QString::fromUtf8(e.what()));
        addError({QStringLiteral("Datenbenk konnte nicht geöffnet werden.")});
        item.ProcessOk = false;
        return;
    }
    const IsqlRunner::Result run = m_isql.run(script, settings, m_places.stdOutputFile(), m_places.stdErrorFile());
    wipeString(settings.password);
    if (!run.started) {
        addError({QStringLiteral("ISQL.EXE konnte nicht ausgeführt werden. (") + item.ZipFile + QLatin1Char(')')});
        item.ProcessOk = false;
        return;
    }

    QStringList IsqlErrors;
    QFile errors(m_places.stdErrorFile());
    if (errors.open(QIODevice::ReadOnly))
        for (const QByteArray &line : errors.readAll().split('\n'))
            IsqlErrors << QString::fromLocal8Bit(line).remove(QLatin1Char('\r'));
    while (!IsqlErrors.isEmpty() && IsqlErrors.last().trimmed().isEmpty())
        IsqlErrors.removeLast();

    const IsqlErrorScan scan = scanIsqlErrors(IsqlErrors);
    item.ProcessOk = !scan.hasErrors();
    m_errors << scan.errorLines;
    // The tool ends with a code other than 0 after any failed statement, tolerated ones too; without a
    // tolerated one to explain it, or when it did not end by itself, the script failed.
    if (!run.finishedNormally || (run.exitCode != 0 && scan.toleratedBlocks == 0 && !scan.hasErrors())) {
        m_errors << QStringLiteral("isql-fb endete mit dem Code %1.").arg(run.finishedNormally ? run.exitCode : -1);
        item.ProcessOk = false;
    }
    if (!IsqlErrors.isEmpty() || !item.ProcessOk)
        m_errors << item.ZipFile + separator();
}

}
