/*
 * Fetches the update list, checks it and carries out its items against the installation. fetchList
 * downloads the list. acceptList either verifies its signature or lets it through as unsigned, and
 * buildList turns each section into an item and marks the relevant ones. processAll then hands
 * each relevant item to processFile, processSql or processScript, which record failures in
 * m_errors and library or tool messages in m_details. The m_listSigned flag set by acceptList
 * decides later whether every file must carry a SHA256. m_observer is only set while processAll
 * runs. The database connection is opened on first need and closed before a script runs and at the
 * end.
 */
#include "updater/webupdate.h"
#include "common/fileutils.h"
#include "data/dbconf.h"
#include "data/fb/database.h"
#include "updater/isqlerrors.h"
#include "updater/listsignature.h"
#include "updater/updateini.h"
#include "updater/updatepaths.h"
#include "updater/versionmarker.h"
#include "updater/versionrules.h"
#include "updater/zlibinflate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace velmo::updater {

namespace {

// A date of the list, as the laboratory's computers write it; today when it is missing or no date.
QDateTime listDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The formats are tried in this order and the first valid parse wins, so "1.2.24" fails the
    // two-digit formats "dd.MM.yyyy" and "dd.MM.yy" and is read by "d.M.yy".
    for (const char *format : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "d.M.yy", "yyyy-MM-dd"}) {
        QDate date = QDate::fromString(trimmed, QLatin1String(format));
        if (date.isValid()) {
            // "yy" is read as 19yy, so "01.02.24" gives 1924 and becomes 2024, while "01.02.50"
            // stays 1950; a four-digit year before 1950 is moved by 100 years as well.
            if (date.year() < 1950)  // two-digit years mean this century
                date = date.addYears(100);
            return QDateTime(date, QTime(0, 0));
        }
    }
    // An empty or unreadable DATUM lands here, so such an item counts as dated today.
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
    // Lowercased so it can match isSha256's pattern and the lowercase output of toHex in
    // checksumMatches.
    item.Sha256 = section.value(QStringLiteral("SHA256")).trimmed().toLower();
    // Kept as text; itemDeclaresItsFile checks it as a number of bytes before use.
    item.Size = section.value(QStringLiteral("SIZE")).trimmed();
    // Starts true, so allOk holds for an item that has not been processed yet.
    item.ProcessOk = true;
    return item;
}

// Adds the executable bits wherever the file may be read.
QFileDevice::Permissions withExecutable(QFileDevice::Permissions permissions)
{
    // For example, rw-r--r-- becomes rwxr-xr-x.
    if (permissions & QFileDevice::ReadOwner)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    return permissions;
}

bool isSha256(const QString &text)
{
    // Only 64 lowercase hex digits match; an uppercase checksum passes only because itemOf
    // lowercases it.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

QByteArray readAll(const QString &file)
{
    QFile in(file);
    // An unreadable file gives empty bytes, which then fail the signature check or build an empty
    // list.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QString bytesText(qint64 bytes)
{
    // The number is grouped the way the current locale writes it, for the messages.
    return QLocale().toString(bytes);
}

}

QString updateServerAddress(const QString &server)
{
    const QString address = server.trimmed();
    if (address.isEmpty() || address.contains(QLatin1String("://")))
        return address;
    return QStringLiteral("https://") + address;
}

bool isHttpsAddress(const QString &address)
{
    return address.trimmed().startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString TWebUpdate::unsignedListNotice()
{
    return QStringLiteral("Achtung: Die Update-Liste ist nicht signiert. Sie wurde nur angenommen, weil "
                          "[UpdateServer] AllowUnsigned=1 eingestellt ist und der Update-Server über https mit "
                          "geprüftem Zertifikat antwortete.");
}

TWebUpdate::TWebUpdate(UpdaterPlaces places, InstalledProduct product)
    : m_places(std::move(places)), m_product(std::move(product)), m_isql(IsqlRunner::defaultToolPath())
{
}

TWebUpdate::~TWebUpdate()
{
    // An open connection is detached, with its errors only recorded in the details.
    closeDatabase();
}

void TWebUpdate::setTrustedKeys(const QString &setting)
{
    // Cleared first so that invalid parts of an earlier setting are not reported again; the
    // remaining ones are reported by each later acceptList.
    m_invalidKeys.clear();
    m_trustedKeys = trustedKeysFromSetting(setting, &m_invalidKeys);
}

TWebUpdate::ListResult TWebUpdate::fetchList()
{
    // The download folder must exist before the list can be written into it.
    QDir().mkpath(m_places.downloadFolder);
    const QString address = updateServerAddress(m_server);
    HttpDownloadOptions options = m_download;
    // The list and its signature report no progress to the observer.
    options.progress = nullptr;
    // The smaller of the configured limit and kUpdateListCap applies.
    options.maxBytes = qMin(options.maxBytes, kUpdateListCap);
    const HttpDownloadResult result = httpDownload(address, QStringLiteral("/update/vlwu.ini"), m_places.listFile(), options);
    // Nothing else is touched here, so the items and listSigned() of an earlier pass stay as they
    // were.
    if (result.result != kHttpOk) {
        detail(result.error);
        return ListResult::DownloadFailed;
    }
    // What is checked is what is used: the bytes are read once.
    const QByteArray list = readAll(m_places.listFile());
    // A refusal has already cleared the items and removed both files through refuseList.
    if (!acceptList(list, address))
        return ListResult::Refused;
    if (buildList(list) > 0)
        return ListResult::Updates;
    m_errors << QStringLiteral("Keine Updates gefunden.");
    return ListResult::NoUpdates;
}

void TWebUpdate::refuseList(const QString &reason)
{
    // State, items, count and the two files are all dropped, so no part of the refused list is
    // used or stays in the download folder.
    m_refusal = reason;
    m_listSigned = false;
    m_items.clear();
    m_noOfItems = 0;
    m_errors << reason;
    QFile::remove(m_places.listFile());
    QFile::remove(m_places.signatureFile());
}

bool TWebUpdate::acceptList(const QByteArray &list, const QString &address)
{
    // Reset on each call, so listRefusal() is empty once a list is taken.
    m_refusal.clear();
    m_listSigned = false;
    for (const QString &invalid : std::as_const(m_invalidKeys))
        detail(QStringLiteral("[UpdateServer] PublicKey: \"%1\" ist kein öffentlicher Ed25519-Schlüssel (base64) "
                              "und wird übergangen.").arg(invalid));

    // Removed first, so a signature read below can only come from this download.
    QFile::remove(m_places.signatureFile());
    HttpDownloadOptions options = m_download;
    options.progress = nullptr;
    // The signature is capped at kSignatureCap, whatever the configured limit.
    options.maxBytes = kSignatureCap;
    const HttpDownloadResult fetched =
        httpDownload(address, QStringLiteral("/update/vlwu.ini.sig"), m_places.signatureFile(), options);
    const bool hasSignature = fetched.result == kHttpOk;
    // Verification needs both a downloaded signature and at least one trusted key; a signature
    // without keys falls through to the unsigned path below.
    if (hasSignature && !m_trustedKeys.isEmpty()) {
        // A signature that does not verify is refused, AllowUnsigned or not.
        const QByteArray signature = signatureFromText(readAll(m_places.signatureFile()));
        // A negative result means no trusted key verified these exact bytes.
        if (signedBy(list, signature, m_trustedKeys) < 0) {
            refuseList(kUnsignedListMessage
                       + QStringLiteral(" von einem Schlüssel, dem diese Installation vertraut: die Signatur "
                                        "vlwu.ini.sig stammt von einem anderen Schlüssel, gilt einem anderen "
                                        "Text oder ist beschädigt. Es wird nichts installiert."));
            return false;
        }
        m_listSigned = true;
        return true;
    }

    // Unsigned as far as this installation can tell.
    detail(hasSignature ? QStringLiteral("vlwu.ini.sig kann ohne öffentlichen Schlüssel nicht geprüft werden.")
                        : fetched.error);
    if (!m_allowUnsigned) {
        // The message tells apart a signature that could not be checked and a signature missing on
        // the server.
        refuseList(hasSignature
                       ? kUnsignedListMessage
                             + QStringLiteral(" von einem Schlüssel, dem diese Installation vertraut: in "
                                              "velmodental.conf ist kein öffentlicher Schlüssel eingestellt "
                                              "([UpdateServer] PublicKey). Es wird nichts installiert.")
                       : kUnsignedListMessage
                             + QStringLiteral(": auf dem Update-Server fehlt ihre Signatur vlwu.ini.sig. Es wird "
                                              "nichts installiert."));
        return false;
    }
    // With AllowUnsigned, plain http or any other scheme is still refused.
    if (!isHttpsAddress(address)) {
        refuseList(kUnsignedListMessage
                   + QStringLiteral(", und eine Liste ohne Signatur wird auch mit [UpdateServer] AllowUnsigned=1 nur "
                                    "über https mit geprüftem Zertifikat angenommen, nicht über %1. Es wird nichts "
                                    "installiert.")
                         .arg(address.section(QLatin1String("://"), 0, 0) + QStringLiteral("://")));
        return false;
    }
    // An https download only succeeds with a verified certificate (see httpDownload).
    detail(unsignedListNotice());
    // Taken unsigned: m_listSigned stays false, so items may omit SHA256 and checksumMatches
    // accepts such files.
    return true;
}

int TWebUpdate::buildList(const QByteArray &bytes)
{
    // Each build replaces the items of an earlier pass.
    m_items.clear();
    const UpdateIni list = UpdateIni::fromBytes(bytes);
    for (const UpdateIni::Section &section : list.sections())
        m_items.append(itemOf(section));

    m_noOfItems = 0;
    for (TUpdateItem &item : m_items) {
        if (item.UpdateType != QLatin1String("FILE")) {
            // A non-file item is dated one day before its own date, so its date test below always
            // passes and only project and version decide.
            item.OldDate = item.Date.addDays(-1);
        } else if (const auto target = destinationPath(m_places.programFolder, item.Destination, item.FileName)) {
            const QFileInfo installed(*target);
            // A file not yet installed also leaves OldDate invalid and counts as newer.
            if (installed.isFile()) {
                // The date is read for programs too: it names the backup.
                item.OldDate = installed.lastModified();
                if (comparesByVersion(item.FileName))
                    item.OldVersion = readVersionMarker(*target);
            }
        }
        // For example, Version "6.2.1" (3101) against an installed "6.2.0" (3100) is newer, but
        // "6.1.0" against "6.0.50" is not, both being 3050.
        const bool newer = comparesByVersion(item.FileName) ? versionNumber(item.Version) > versionNumber(item.OldVersion)
                                                            : !item.OldDate.isValid() || item.Date > item.OldDate;
        // An empty product name makes no item relevant; an empty APPLICABLEON fits every installed
        // version.
        item.Relevant = !m_product.ProjectName.isEmpty() && item.Project == m_product.ProjectName
                        && versionApplies(m_product.ProjectVersion, item.ApplicableOn) && newer;
        if (item.Relevant)
            ++m_noOfItems;
    }
    return m_noOfItems;
}

QList<TUpdateItem> TWebUpdate::relevantItems() const
{
    // A copy: changes to it do not reach m_items.
    QList<TUpdateItem> relevant;
    for (const TUpdateItem &item : m_items)
        if (item.Relevant)
            relevant << item;
    return relevant;
}

bool TWebUpdate::allOk() const
{
    // Before processAll, and after a refused list with no items, this holds trivially.
    for (const TUpdateItem &item : m_items)
        if (item.Relevant && !item.ProcessOk)
            return false;
    return true;
}

QStringList TWebUpdate::reportLines() const
{
    // Any collected line, even a notice such as "Keine Updates gefunden.", makes the report the
    // error list.
    return m_errors.isEmpty() ? QStringList{QStringLiteral("Update erfolgreich abgeschlossen.")} : m_errors;
}

void TWebUpdate::addError(const QStringList &lines, bool withSeparator)
{
    m_errors << lines;
    // The separator follows the lines by default, so each failed item ends its block.
    if (withSeparator)
        m_errors << separator();
}

void TWebUpdate::processAll(UpdateObserver *observer)
{
    // A local do-nothing observer stands in for a null one, so the loop never tests for null.
    UpdateObserver none;
    UpdateObserver &watch = observer ? *observer : none;
    // m_observer points to a local here, which is why it is cleared again before returning.
    m_observer = &watch;
    m_errors.clear();
    m_details.clear();
    // Reset, so a repeated pass judges each relevant item anew.
    for (TUpdateItem &item : m_items)
        if (item.Relevant)
            item.ProcessOk = true;
    int done = 0;
    // The first call reports 0 of the total before any item starts.
    watch.itemsDone(0, m_noOfItems);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        TUpdateItem &item = m_items[i];
        if (!item.Relevant)
            continue;
        // Checked before each item; the current item and every later relevant one are marked
        // failed.
        if (watch.stopRequested()) {
            addError({QStringLiteral("Abgebrochen: das Programm wird beendet. %1 und die folgenden Updates wurden nicht "
                                     "installiert.")
                          .arg(item.FileName)});
            for (qsizetype rest = i; rest < m_items.size(); ++rest)
                if (m_items[rest].Relevant)
                    m_items[rest].ProcessOk = false;
            break;
        }
        try {
            // An item of another type runs nothing, keeps ProcessOk true and is still counted as
            // done.
            if (item.UpdateType == QLatin1String("FILE")) {
                watch.itemStarted(item.FileName);
                watch.installing(true);
                processFile(item);
                // Not reached when processFile throws; the catch below switches the display back.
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
            // FileName is named even for an SQL item, whose label is its description.
            addError({QStringLiteral("Unerwarteter Fehler bei %1: %2").arg(item.FileName, QString::fromUtf8(e.what()))});
            for (qsizetype rest = i; rest < m_items.size(); ++rest)
                if (m_items[rest].Relevant)
                    m_items[rest].ProcessOk = false;
            break;
        }
        // Counts only items that were handed on; after a stop or an exception the loop ends before
        // this.
        watch.itemsDone(++done, m_noOfItems);
    }
    // Cleared because `none` ends with this call.
    m_observer = nullptr;
    closeDatabase();
}

bool TWebUpdate::download(const QString &zipFile, QString *error)
{
    HttpDownloadOptions options = m_download;
    // The smaller of the configured limit and kUpdateFileCap applies.
    options.maxBytes = qMin(options.maxBytes, kUpdateFileCap);
    // Progress is forwarded only while processAll runs, since m_observer is null otherwise.
    if (UpdateObserver *observer = m_observer)
        options.progress = [observer](qint64 received, qint64 total) { observer->downloadProgress(received, total); };
    // "/update/NAME" on the server is saved as NAME in the download folder.
    const HttpDownloadResult result = httpDownload(updateServerAddress(m_server), QStringLiteral("/update/") + zipFile,
                                                   m_places.downloadFolder + zipFile, options);
    if (result.result == kHttpOk)
        return true;
    *error = result.error;
    return false;
}

void TWebUpdate::discardDownload(const QString &zipFile)
{
    QFile::remove(m_places.downloadFolder + zipFile);
}

bool TWebUpdate::itemDeclaresItsFile(TUpdateItem &item)
{
    // With an unsigned list a malformed SHA256 passes here and then fails the comparison in
    // checksumMatches.
    if (m_listSigned && !isSha256(item.Sha256)) {
        addError({QStringLiteral("%1: die signierte Update-Liste nennt keine gültige Prüfsumme (SHA256) für %2; "
                                 "die Datei wird nicht verwendet.")
                      .arg(item.FileName, item.ZipFile)});
        item.ProcessOk = false;
        return false;
    }
    // An empty SIZE is allowed; otherwise it must be a whole number from 0 to kUpdateFileCap, so
    // "SIZE=12k" or a negative number refuses the item.
    if (!item.Size.isEmpty()) {
        bool number = false;
        const qint64 size = item.Size.toLongLong(&number);
        if (!number || size < 0 || size > kUpdateFileCap) {
            addError({QStringLiteral("%1: die Größe SIZE=%2 ist keine Zahl von Bytes bis %3; die Datei wird nicht "
                                     "verwendet.")
                          .arg(item.FileName, item.Size, bytesText(kUpdateFileCap))});
            item.ProcessOk = false;
            return false;
        }
    }
    return true;
}

bool TWebUpdate::checksumMatches(const TUpdateItem &item, const QString &file)
{
    // A missing checksum is accepted only from a list taken unsigned.
    if (item.Sha256.isEmpty())
        return !m_listSigned;
    QFile in(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the whole file; an unreadable file counts as a mismatch.
    if (!in.open(QIODevice::ReadOnly) || !hash.addData(&in))
        return false;
    return QString::fromLatin1(hash.result().toHex()) == item.Sha256;
}

void TWebUpdate::processFile(TUpdateItem &item)
{
    const std::optional<QString> target = destinationPath(m_places.programFolder, item.Destination, item.FileName);
    // The target is checked first; the download name must pass isPlainFileName, as it becomes a
    // file in the download folder.
    if (!target || !isPlainFileName(item.ZipFile)) {
        addError({QStringLiteral("%1: unzulässiger Dateiname oder Zielordner (FILENAME \"%1\", ZIPFILE \"%2\", "
                                 "DESTINATION \"%3\").")
                      .arg(item.FileName, item.ZipFile, item.Destination)});
        item.ProcessOk = false;
        return;
    }
    if (!itemDeclaresItsFile(item))
        return;
    QString error;
    if (!download(item.ZipFile, &error)) {
        detail(error);
        addError({item.FileName + QStringLiteral(" konnte nicht heruntergeladen werden.")});
        item.ProcessOk = false;
        return;
    }
    const QString downloaded = m_places.downloadFolder + item.ZipFile;
    if (!checksumMatches(item, downloaded)) {
        // A file with a wrong checksum is removed, so it is not left in the download folder.
        discardDownload(item.ZipFile);
        addError({QStringLiteral("%1: die Prüfsumme (SHA256) der heruntergeladenen Datei stimmt nicht.").arg(item.ZipFile)});
        item.ProcessOk = false;
        return;
    }

    // The new file is made complete beside the target before anything installed is touched.
    const QFileInfo targetInfo(*target);
    QDir().mkpath(targetInfo.absolutePath());
    // A hidden name in the target's own folder, for example ".prog.velmowu-neu" beside "prog", so
    // the closing rename stays within that folder.
    const QString fresh = targetInfo.absolutePath() + QStringLiteral("/.") + item.FileName + QStringLiteral(".velmowu-neu");
    // No more than the list declares, and never more than the cap: a stream that inflates past it is
    // stopped before it fills the disk.
    const bool sized = !item.Size.isEmpty();
    // Without SIZE only the cap bounds the inflated output.
    const qint64 declared = sized ? item.Size.toLongLong() : kUpdateFileCap;
    qint64 inflated = 0;
    error = inflateZlibFile(downloaded, fresh, declared, &inflated);
    // A declared size must be met exactly: SIZE=1000 inflating to 900 bytes is refused as well.
    if (error.isEmpty() && sized && inflated != declared)
        error = QStringLiteral("%1: entpackt %2 statt %3 Bytes.").arg(downloaded, bytesText(inflated), bytesText(declared));
    if (!error.isEmpty()) {
        detail(error);
        // Both the partial output and the download are removed; after success the download stays
        // in the download folder.
        QFile::remove(fresh);
        discardDownload(item.ZipFile);
        addError({item.FileName + QStringLiteral(" konnte nicht entpackt werden.")});
        item.ProcessOk = false;
        return;
    }

    QFileDevice::Permissions permissions = QFile(fresh).permissions();
    QString backup;
    if (targetInfo.exists()) {
        // An existing target passes its permissions on to the new file.
        permissions = QFile(*target).permissions();
        // The backup is the target's name plus the short date of its modification time;
        // firstFreeName gives an unused name, and empty means none was found.
        backup = firstFreeName(*target + QLatin1Char('.') + shortDate(targetInfo.lastModified()));
        // The installed file is moved aside before the new one is put in place; if that fails,
        // nothing installed has changed.
        if (backup.isEmpty() || !renameWithoutReplacing(*target, backup)) {
            QFile::remove(fresh);
            addError({item.FileName + QStringLiteral(" konnte nicht umbennant werden.")});
            item.ProcessOk = false;
            return;
        }
    } else if (comparesByVersion(item.FileName)) {
        // A new file that is compared by version also gets execute bits wherever it may be read.
        permissions = withExecutable(permissions);
    }
    QFile::setPermissions(fresh, permissions);
    // QFile::rename does not overwrite, and the target has just been moved to the backup; on
    // failure the backup is put back.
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
    // A relative database name is taken from databaseFolder.
    settings.path = QDir::isAbsolutePath(conf.fileName) ? conf.fileName : m_places.databaseFolder + conf.fileName;
    settings.user = conf.user;
    settings.password = conf.password;
    // The copy holding the password is wiped once its values are copied out.
    conf.wipe();
    return settings;
}

bool TWebUpdate::connectDatabase()
{
    // An existing live connection is reused for all SQL items of a pass.
    if (m_db && m_db->isConnected())
        return true;
    try {
        fb::ConnectionSettings settings = databaseSettings();
        // Without a server the database is a local file, and a missing one is reported before
        // attach is tried.
        if (settings.server.isEmpty() && !QFileInfo::exists(settings.path))
            throw std::runtime_error(QStringLiteral("Die Datenbank \"%1\" gibt es nicht.").arg(settings.path).toStdString());
        m_db = std::make_unique<fb::Database>();
        m_db->attach(settings);
        wipeString(settings.password);
        return true;
    } catch (const std::exception &e) {
        detail(QString::fromUtf8(e.what()));
        // A failed connection is dropped, so the next SQL item tries again.
        m_db.reset();
        return false;
    }
}

void TWebUpdate::closeDatabase()
{
    if (!m_db)
        return;
    try {
        // A failing detach is only recorded; the object is released either way.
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
        // If CheckSQL runs without an exception the change counts as in place and SQL is not run,
        // so CheckSQL must fail while the update is missing.
        m_db->execute(item.CheckSQL);
        // commitRetaining keeps the connection's transaction context for the next item.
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
            // A failing rollback is ignored; the report then names the statement that failed.
            m_db->rollbackRetaining();
        } catch (const std::exception &) {
        }
        addError({QStringLiteral("Fehler beim Ausführen der SQL-Anweisung:"), item.SQL});
        item.ProcessOk = false;
    }
}

void TWebUpdate::processScript(TUpdateItem &item)
{
    // Unlike processFile, a script item has no SIZE check.
    if (!isPlainFileName(item.ZipFile)) {
        addError({QStringLiteral("%1: unzulässiger Dateiname (ZIPFILE \"%2\").").arg(item.FileName, item.ZipFile)});
        item.ProcessOk = false;
        return;
    }
    if (m_listSigned && !isSha256(item.Sha256)) {
        addError({QStringLiteral("%1: die signierte Update-Liste nennt keine gültige Prüfsumme (SHA256) für %2; "
                                 "das Skript wird nicht ausgeführt.")
                      .arg(item.FileName, item.ZipFile)});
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
        discardDownload(item.ZipFile);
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
    // The tool's output and errors go to out.log and err.log in the download folder.
    const IsqlRunner::Result run = m_isql.run(script, settings, m_places.stdOutputFile(), m_places.stdErrorFile());
    // Wiped once the tool has run, whether it started or not.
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
    // Trailing blank lines are dropped, so an err.log holding only blank lines leaves no lines.
    while (!IsqlErrors.isEmpty() && IsqlErrors.last().trimmed().isEmpty())
        IsqlErrors.removeLast();

    const IsqlErrorScan scan = scanIsqlErrors(IsqlErrors);
    // The scan's error lines go into the report whether or not the item failed.
    item.ProcessOk = !scan.hasErrors();
    m_errors << scan.errorLines;
    // The tool ends with a code other than 0 after any failed statement, tolerated ones too; without a
    // tolerated one to explain it, or when it did not end by itself, the script failed.
    if (!run.finishedNormally || (run.exitCode != 0 && scan.toleratedBlocks == 0 && !scan.hasErrors())) {
        // -1 stands for a tool that did not end by itself.
        m_errors << QStringLiteral("isql-fb endete mit dem Code %1.").arg(run.finishedNormally ? run.exitCode : -1);
        item.ProcessOk = false;
    }
    // The script's name and a separator close its block whenever the tool wrote errors or the item
    // failed.
    if (!IsqlErrors.isEmpty() || !item.ProcessOk)
        m_errors << item.ZipFile + separator();
}

}
