/*
 * Collects, per customer, the XML invoice files waiting to be mailed, reads the laboratory's mail
 * settings, and mails each customer's checked files. XmlMailing::customers joins the files
 * recorded in RECHNUNGXML with the loose *.xml files in each customer's folder, and settings reads
 * the sender and SMTP values from LABORDATEN. XmlMailRun then walks its own list of customers in
 * order and sends one mail per customer with checked files. It reports each step through signals
 * and moves sent attachments into the customer's archive folder. Its cancel flag is checked before
 * each customer and is also handed to sendMail.
 */
#include "exchange/xmlmailing.h"
#include "common/fileutils.h"
#include "common/networksettings.h"
#include "common/paths.h"
#include "common/storedsecret.h"
#include "data/datamodule.h"
#include "exchange/xmlinvoiceexport.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace velmo {

namespace {

const QString kCustomersSql = QStringLiteral("SELECT NR, KRZ, NAME, EMAIL FROM KUNDEN ORDER BY KRZ");
const char *const kInvoiceFilesSql =
    "SELECT R.KUNDENNR, X.DATEI FROM RECHNUNGXML X JOIN RECHNUNG R ON R.NR = X.NR WHERE X.DATEI IS NOT NULL";
const QString kSettingsSql = QStringLiteral(
    "SELECT FIRST 1 EMAIL, SMTPSERVER, SMTPPORT, SMTPUSER, SMTPPASSWORD, SMTPTIMEOUT, SMTPSSL, SMTPTLS, SMTPAUTH "
    "FROM LABORDATEN");

// Unlike a plain toInt, a null or invalid value gives the fallback, so a missing port reads as 0
// and complete() then rejects the settings.
int intOr(const QVariant &value, int fallback) { return value.isNull() || !value.isValid() ? fallback : value.toInt(); }

// The files waiting in a folder: its *.xml files, not folders.
QList<XmlMailFile> waitingFiles(const QString &folder)
{
    QList<XmlMailFile> files;
    // Only direct entries count, so files in subfolders such as "geloescht" are not listed; hidden
    // files are included, and names come sorted.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names)
        files.append({name, QDir::cleanPath(QDir(folder).absoluteFilePath(name)), true});
    return files;
}

}

QString xmlMailMissingAddressMessage(const QString &krz)
{
    // The line break is a bare carriage return, followed by the customer's short name.
    return QStringLiteral("Email-Adresse des Kunden fehlt:\r") + krz;
}

QStringList XmlMailCustomer::checkedPaths() const
{
    QStringList paths;
    for (const XmlMailFile &file : files)
        if (file.checked)
            paths << file.path;
    return paths;
}

QString XmlMailCustomer::subtitle() const
{
    return name + QStringLiteral(" (") + email + QLatin1Char(')');
}

QString XmlMailCustomer::footer() const
{
    return QStringLiteral("Insgesamt %1 XML-Dateien gefunden").arg(files.size());
}

bool XmlMailSettings::complete() const
{
    // A server that takes mail without a login needs only the sender and the server.
    const bool loginComplete = smtp.login == SmtpLogin::None || (!smtp.user.isEmpty() && !smtp.password.isEmpty());
    // Example: login None with a sender, a server and port 25 is complete even with no user; any
    // other login also needs a non-empty user and password. A sender or server of blanks only
    // counts as empty.
    return !sender.trimmed().isEmpty() && !smtp.server.trimmed().isEmpty() && smtp.port != 0 && loginComplete;
}

XmlMailing::XmlMailing(TdmAllData &data, const QString &xmlFolder, const QString &cipherKey, const QString &caFile)
    : m_data(data), m_xmlFolder(xmlFolder), m_cipherKey(cipherKey), m_caFile(caFile)
{
}

XmlMailing::XmlMailing(TdmAllData &data)
    : XmlMailing(data, data.paths().xmlFolder, data.cipherKey(),
                 NetworkSettings::read(data.paths().settingsFile(), data.cipherKey()).caFile)
{
}

QList<XmlMailCustomer> XmlMailing::customers()
{
    // Used only for customerFolder, so folders follow the same short-name mapping the export uses
    // when it writes files.
    const XmlInvoiceExport folders(m_data, m_xmlFolder, m_data.values().shortDateFormat);
    const QDir root(m_xmlFolder);
    const QString rootPath = QDir::cleanPath(root.absolutePath()) + QLatin1Char('/');

    // The files the invoices wrote, by customer; every file an invoice claims.
    QHash<int, QList<XmlMailFile>> written;
    QSet<QString> claimed;
    for (const fb::Row &row : m_data.db().query(QString::fromLatin1(kInvoiceFilesSql))) {
        const QString path = QDir::cleanPath(root.absoluteFilePath(row[1].toString()));
        // A stored path that resolves outside the XML folder is skipped entirely, neither claimed
        // nor listed.
        if (!path.startsWith(rootPath))
            continue;
        // Claimed even when the file is gone, so a path an invoice owns never reappears through
        // the folder scan below.
        claimed.insert(path);
        // Listed under the invoice's customer number; a number with no customer row never reaches
        // the result.
        if (QFileInfo(path).isFile())
            written[row[0].toInt()].append({QFileInfo(path).fileName(), path, true});
    }

    QList<XmlMailCustomer> customers;
    QHash<QString, int> customersOfFolder;
    for (const fb::Row &row : m_data.db().query(kCustomersSql)) {
        XmlMailCustomer customer;
        customer.nr = row[0].toInt();
        customer.krz = row[1].toString();
        customer.name = row[2].toString();
        customer.email = row[3].toString().trimmed();
        customer.folder = folders.customerFolder(customer.krz);
        customer.files = written.value(customer.nr);
        // Two short names can map to the same folder, so owners are counted per folder.
        ++customersOfFolder[customer.folder];
        customers.append(customer);
    }
    for (XmlMailCustomer &customer : customers) {
        // Loose files are added only when exactly one customer owns the folder, so no file is
        // offered to two customers. Files claimed by any invoice, even another customer's, are
        // left out.
        if (customersOfFolder.value(customer.folder) == 1)
            for (const XmlMailFile &file : waitingFiles(customer.folder))
                if (!claimed.contains(file.path))
                    customer.files.append(file);
        // Recorded and loose files end up interleaved by file name.
        std::sort(customer.files.begin(), customer.files.end(),
                  [](const XmlMailFile &a, const XmlMailFile &b) { return a.fileName < b.fileName; });
    }
    return customers;
}

XmlMailSettings XmlMailing::settings()
{
    XmlMailSettings settings;
    const QList<fb::Row> rows = m_data.db().query(kSettingsSql);
    // Without a LABORDATEN row the settings stay default-constructed.
    if (rows.isEmpty())
        return settings;
    const fb::Row &row = rows.first();
    settings.sender = row[QStringLiteral("EMAIL")].toString().trimmed();
    SmtpSettings &smtp = settings.smtp;
    smtp.server = row[QStringLiteral("SMTPSERVER")].toString().trimmed();
    smtp.port = intOr(row[QStringLiteral("SMTPPORT")], 0);
    smtp.user = row[QStringLiteral("SMTPUSER")].toString();
    // The stored password is turned into plain text with the cipher key given to the constructor.
    smtp.password = storedSecretToPlain(m_cipherKey, row[QStringLiteral("SMTPPASSWORD")].toString());
    smtp.connectTimeoutMs = intOr(row[QStringLiteral("SMTPTIMEOUT")], 0);
    smtp.login = smtpLoginOf(intOr(row[QStringLiteral("SMTPAUTH")], 0));
    // Only a login mode with a user name counts as logging in for the TLS choice; SMTPSSL's
    // fallback of -1 tells a null column apart from 0.
    const bool logsIn = smtp.login != SmtpLogin::None && !smtp.user.isEmpty();
    smtp.tls = smtpTlsOf(intOr(row[QStringLiteral("SMTPSSL")], -1), intOr(row[QStringLiteral("SMTPTLS")], 0), logsIn);
    smtp.caFile = m_caFile;
    return settings;
}

int XmlMailing::fileCount(const QList<XmlMailCustomer> &customers)
{
    int count = 0;
    for (const XmlMailCustomer &customer : customers)
        count += int(customer.files.size());
    return count;
}

XmlMailRun::XmlMailRun(const XmlMailSettings &settings, const QList<XmlMailCustomer> &customers)
    : m_settings(settings), m_customers(customers)
{
}

void XmlMailRun::execute()
{
    // Cleared first, so a second execute starts over. After a cancel the outcomes hold fewer
    // entries than customers, and finished is still emitted.
    m_outcomes.clear();
    const int total = int(m_customers.size());
    for (int i = 0; i < total; ++i) {
        if (m_cancel)
            break;
        m_outcomes.append(serve(m_customers.at(i)));
        // Emitted for every customer handled, including those with nothing checked or no address.
        emit customerDone(i + 1, total);
    }
    emit finished();
}

XmlMailOutcome XmlMailRun::serve(const XmlMailCustomer &customer)
{
    XmlMailOutcome outcome;
    outcome.krz = customer.krz;
    outcome.email = customer.email;
    outcome.archiveFolder = customer.archiveFolder();
    const QStringList files = customer.checkedPaths();
    outcome.files = int(files.size());
    // A customer with no checked files gets a default outcome with files 0, and nothing is sent or
    // reported.
    if (files.isEmpty())
        return outcome;
    const QStringList recipients = mailAddressList(customer.email);
    // No usable address gives NoAddress, reported through missingAddress rather than a report
    // line.
    if (recipients.isEmpty()) {
        outcome.kind = XmlMailOutcome::NoAddress;
        emit missingAddress(customer.krz);
        return outcome;
    }

    emit reportLine(QStringLiteral("%1 Dateien werden an %2 gesendet...").arg(files.size()).arg(customer.email));
    MailMessage message;
    message.from = m_settings.sender;
    message.to = recipients;
    message.subject = kXmlMailSubject;
    message.body = kXmlMailBody;
    // Checked files deleted since the list was read are dropped here, so outcome.files can exceed
    // the number of attachments sent.
    for (const QString &file : files)
        if (QFileInfo(file).isFile())
            message.attachments << file;
    const MailResult result = sendMail(m_settings.smtp, message, &m_cancel);
    if (!result.sent()) {
        outcome.kind = XmlMailOutcome::Failed;
        outcome.error = result.error;
        emit reportLine(QStringLiteral("Fehler beim Senden der Dateien an %1: %2").arg(customer.email, result.error));
    } else {
        outcome.kind = XmlMailOutcome::Sent;
        emit reportLine(QStringLiteral("OK: %1 Dateien wurden an %2 gesendet...").arg(files.size()).arg(customer.email));
        // Files move into the archive only after a successful send, and the number actually moved
        // is what gets reported.
        outcome.archived = moveFilesInto(message.attachments, outcome.archiveFolder);
        emit reportLine(QStringLiteral("%1 Dateien wurden in [%2] archviert.")
                            .arg(outcome.archived)
                            .arg(QDir::toNativeSeparators(outcome.archiveFolder)));
    }
    // An empty line closes each customer's block in the report, for both a sent and a failed mail.
    emit reportLine(QString());
    return outcome;
}

// False when any outcome failed or lacked an address, or when a cancel left customers unserved;
// customers with nothing checked do not count against it.
bool XmlMailRun::allSent() const
{
    for (const XmlMailOutcome &outcome : m_outcomes)
        if (outcome.kind == XmlMailOutcome::NoAddress || outcome.kind == XmlMailOutcome::Failed)
            return false;
    return m_outcomes.size() == m_customers.size();
}

}
