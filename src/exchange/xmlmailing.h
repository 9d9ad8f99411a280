#pragma once
#include "common/mailsender.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>

namespace velmo {

class TdmAllData;

// Mailing the electronic invoice files: each customer's waiting XML files go in one mail to every address of
// the customer's EMAIL; files that were sent are moved into the customer's subfolder "gesendet", which keeps
// them out of the next listing. A customer's files are those its invoices wrote (RECHNUNGXML), never found by a
// folder name that another customer could share; files of an earlier version that no invoice claims count
// only in a folder that belongs to one customer alone.

inline const QString kXmlMailSubject = QStringLiteral("XML-Dateien");
inline const QString kXmlMailBody = QStringLiteral("Mit Freundlichen Grüßen");
inline const QString kXmlMailSettingsIncomplete =
    QStringLiteral("Email-Konfiguration in System/Labordaten muss korigiert werden.");
inline const QString kXmlMailNoFiles = QStringLiteral("Keine XML-Dateien gefunden.");
// The message for a customer with files to send and no address.
QString xmlMailMissingAddressMessage(const QString &krz);

struct XmlMailFile
{
    QString fileName;  // as listed
    QString path;      // where it is
    bool checked = true;
};

// A customer with the files waiting in its folder (by name).
struct XmlMailCustomer
{
    int nr = 0;
    QString krz;
    QString name;
    QString email;
    QString folder;  // ends with "/"
    QList<XmlMailFile> files;

    QString archiveFolder() const { return folder + QStringLiteral("gesendet"); }
    QStringList checkedPaths() const;
    // The list's group texts: subtitle NAME (EMAIL), footer with the number of files found.
    QString subtitle() const;
    QString footer() const;
};

// The laboratory's mail settings (LABORDATEN), as a send needs them.
struct XmlMailSettings
{
    QString sender;  // the laboratory's own address
    SmtpSettings smtp;

    // Sender, server, user name and password given and a port other than 0.
    bool complete() const;
};

// Reads what a send run needs from the database and the customer folders.
class XmlMailing
{
public:
    // `caFile`: CA certificates trusted besides the system's for the mail server (may be empty).
    XmlMailing(TdmAllData &data, const QString &xmlFolder, const QString &cipherKey, const QString &caFile);
    // The folders, key and settings of this program run.
    explicit XmlMailing(TdmAllData &data);

    // Every customer in the order of the short names, also those without files.
    QList<XmlMailCustomer> customers();
    // The mail settings as stored now; the password deciphered (empty when it cannot be read).
    XmlMailSettings settings();

    static int fileCount(const QList<XmlMailCustomer> &customers);

private:
    TdmAllData &m_data;
    QString m_xmlFolder;
    QString m_cipherKey;
    QString m_caFile;
};

// What became of one customer in a send run.
struct XmlMailOutcome
{
    enum Kind { NothingToSend, NoAddress, Sent, Failed };
    Kind kind = NothingToSend;
    QString krz;
    QString email;
    int files = 0;     // checked files
    int archived = 0;  // files really moved into the archive folder
    QString archiveFolder;
    QString error;
};

// One send run over the customers' checked files. It reads no database: everything it needs is handed
// in, so it may run in a worker thread; its signals then reach the window queued.
class XmlMailRun : public QObject
{
    Q_OBJECT

public:
    XmlMailRun(const XmlMailSettings &settings, const QList<XmlMailCustomer> &customers);

    // Serves every customer in order: one mail per customer with checked files, to every address of
    // its EMAIL, the files attached; sent files are moved into the archive folder. Emits the report
    // lines as it goes. Call it once.
    void execute();
    // Asks a running execute() to stop after the current step (from any thread).
    void cancel() { m_cancel = true; }

    // Valid after execute(): one entry per customer.
    QList<XmlMailOutcome> outcomes() const { return m_outcomes; }
    // Every customer with checked files was sent.
    bool allSent() const;

signals:
    void reportLine(const QString &line);
    // A customer with checked files but no address (the run goes on).
    void missingAddress(const QString &krz);
    void customerDone(int done, int total);
    void finished();

private:
    XmlMailOutcome serve(const XmlMailCustomer &customer);

    XmlMailSettings m_settings;
    QList<XmlMailCustomer> m_customers;
    QList<XmlMailOutcome> m_outcomes;
    std::atomic_bool m_cancel = false;
};

}
