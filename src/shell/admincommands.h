#pragma once
#include "data/listreports.h"
#include "common/paths.h"

#include <QStringList>
#include <QTextStream>
#include <QCoreApplication>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

class TdmAllData;

// The owner's command-line administration; no window opens for these:
//   --write-dbconf key=value ...   writes "dbconf.ini" (enciphered, readable by the owner only);
//                                  "dbpassword=-" reads the password from standard input
//   --show-dbconf                  prints its lines with the password replaced by "***"
//   --check-db                     connects, makes what the database's structure lacks, runs the
//                                  structure update and prints "OK <database>" or the error
//   --show-paths                   prints where the data and the settings are
//   --print-pdf FILE --report KIND|--composite K --documents NR[,NR…] [--user LOGIN]
//                                  writes the report of the documents as one PDF file; marks nothing as
//                                  printed, needs no display (see README "Printing from the command line")
//   --send-xml                     mails every waiting XML invoice file, one mail per customer as the
//                                  window "Email XML-Dateien" does with every file checked; one line
//                                  per customer with files; exit code 0 when every customer's mail went
//                                  out, 1 otherwise
//   --einvoice FILE --documents NR writes the e-invoice (CII XML, EN 16931) of one invoice or credit note;
//                                  a missing field (IBAN, VAT id …) is named and nothing is written
//   --send-invoices --documents NR[,NR…]
//                                  mails the invoices as PDFs with their e-invoice, one mail per customer
//                                  to the customer's addresses; one line per customer; exit code 0 when
//                                  every mail went out, 1 otherwise
//   --backup [FILE]                backs the database up (into the backup folder under the name of this
//                                  minute when FILE is omitted) and prints the backup's path
//   --restore FILE                 restores a backup as the restore window does, but asks nothing: it is
//                                  refused while other workstations work on the database
//   --import-statement FILE [--book-exact]
//                                  reads a bank statement (camt.052/053/054, or a zip of them) and prints per
//                                  entry what it matched; with --book-exact books the entries that settle
//                                  their invoices exactly; exit code 0 when the file was read and every
//                                  booking asked for was done, 1 otherwise
//   --open-items [--as-of DATE] [--csv FILE]
//                                  prints the open items per customer with their age; writes them as CSV
class AdminCommands
{
public:
    AdminCommands(const AppPaths &paths, const QString &cipherKey, QTextStream &out, QTextStream &err);

    static bool isAdminCommand(const QStringList &arguments);
    // Whether the command works with enciphered data (it needs the key file).
    static bool needsCipherKey(const QStringList &arguments);
    // Whether the command paints (fonts need a QGuiApplication).
    static bool needsGraphics(const QStringList &arguments);
    // The application object the command needs: a QGuiApplication for painting commands, on the
    // "offscreen" platform when there is no display (nobody has to set anything on a server without X);
    // a QCoreApplication otherwise.
    static std::unique_ptr<QCoreApplication> createApplication(int &argc, char **argv);

    // A first start (no "dbconf.ini", no key file before this run): --check-db may then create the
    // embedded database in the program's own data folder, as the program's first start does.
    void setFirstStart(bool firstStart) { m_firstStart = firstStart; }
    // Reads the password for "dbpassword=-"; none at the end of the input. Default: one line of `in`.
    using PasswordReader = std::function<std::optional<QString>()>;
    void setPasswordReader(PasswordReader reader) { m_readPassword = std::move(reader); }

    // The exit code: 0 done, 1 failed, 2 wrong use.
    int run(const QStringList &arguments);

private:
    int writeDbConf(const QStringList &assignments);
    int showDbConf();
    int checkDb();
    int showPaths();
    int printPdf(const QStringList &arguments);
    int printListPdf(const QString &file, int kind, const ListArguments &list, const QString &user);
    int sendXml();
    int writeEInvoice(const QStringList &arguments);
    int sendInvoices(const QStringList &arguments);
    int backup(const QString &file);
    int restore(const QString &file);
    int importStatement(const QStringList &arguments);
    int openItems(const QStringList &arguments);
    void printError(const QString &message);
    // The options of the user named by --user for this run; false (told) when there is no such user.
    bool takeUserOptions(TdmAllData &data, const QString &user);

    AppPaths m_paths;
    QString m_cipherKey;
    QTextStream &m_out;
    QTextStream &m_err;
    bool m_firstStart = false;
    PasswordReader m_readPassword;
};

}
