#pragma once
#include "books/revenuestatistics.h"
#include "data/listreports.h"
#include "common/paths.h"

#include <QStringList>
#include <QTextStream>
#include <QCoreApplication>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo {

class TdmAllData;
class Progress;
class TfrmQReps;

// A date of the command line: dd.MM.yyyy or yyyy-MM-dd; invalid otherwise.
QDate commandLineDate(const QString &text);

// The owner's command-line administration; no window opens for these. Each mode is one entry of the
// table in admincommands.cpp (its name, its lines in the options list, what it needs, its handler);
// `velmodental --help` prints them.
// A command that works on the database and is asked to end by a signal stops at its next safe point
// (nothing half-made is left) and ends with exit code 128 + the signal's number.
class AdminCommands
{
public:
    AdminCommands(const AppPaths &paths, const QString &cipherKey, QTextStream &out, QTextStream &err);

    static bool isAdminCommand(const QStringList &arguments);
    // "--help" / "-h", or an option that is neither a mode nor one of Qt's own (-platform, -style …):
    // the program then prints its options instead of starting the window.
    static bool asksForOptions(const QStringList &arguments);
    // Prints the options (to `out` for --help, exit 0; else "Unbekannte Option" to `err`, exit 2).
    static int printOptions(const QStringList &arguments, QTextStream &out, QTextStream &err);
    // Whether the command works with enciphered data (it needs the key file).
    static bool needsCipherKey(const QStringList &arguments);
    // Whether the command paints (fonts need a QGuiApplication).
    static bool needsGraphics(const QStringList &arguments);
    // Whether the command opens the database (it can be asked to stop by a signal then).
    static bool worksOnDatabase(const QStringList &arguments);
    // Whether the command needs an installation that is there: "dbconf.ini" and the key file. Only
    // --write-dbconf and --check-db (as a first start) make them; the others refuse before they write
    // anything when one is missing (missingInstallationFile()).
    static bool needsInstallation(const QStringList &arguments);
    // The message naming the first of the two files that is missing; empty when both are there.
    static QString missingInstallationFile(const AppPaths &paths);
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
    // The signal that asks the program to end (SIGTERM, SIGINT, SIGHUP), 0 while none came. A command
    // stops at its next safe point then, leaving nothing half-made (no half backup, no half PDF), and
    // ends with exit code 128 + the signal's number.
    using StopRequest = std::function<int()>;
    void setStopRequest(StopRequest stop) { m_stop = std::move(stop); }

    // The exit code: 0 done, 1 failed, 2 wrong use.
    int run(const QStringList &arguments);

private:
    struct Command;
    static const std::vector<Command> &commands();
    static const Command *commandOf(const QStringList &arguments);

    int writeDbConf(const QStringList &assignments);
    int showDbConf(const QStringList &rest);
    int checkDb(const QStringList &rest);
    int showPaths(const QStringList &rest);
    int printPdf(const QStringList &arguments);
    using ReportPdfWork = std::function<void(TdmAllData &data, TfrmQReps &reports)>;
    int writeReportPdf(const QString &file, const QString &user, const ReportPdfWork &write);
    int printListPdf(const QString &file, int kind, const ListArguments &list, const QString &user);
    // Computes the figures (none for the service statistics), writes the report, removes the figures.
    using RevenueComputation = std::function<void(RevenueFigures &, Progress &)>;
    int printRevenuePdf(const QString &file, int kind, const RevenueReportArguments &arguments,
                        const RevenueComputation &compute, const QString &user);
    int sendXml(const QStringList &rest);
    int writeEInvoice(const QStringList &arguments);
    int sendInvoices(const QStringList &arguments);
    int backup(const QStringList &rest);
    int restore(const QStringList &rest);
    // The recall search (batchtracecommand.cpp): by batch, or by patient.
    int traceBatch(bool byPatient, const QStringList &arguments);
    int traceByBatch(const QStringList &rest) { return traceBatch(false, rest); }
    int traceByPatient(const QStringList &rest) { return traceBatch(true, rest); }
    int importStatement(const QStringList &arguments);
    int openItems(const QStringList &arguments);
    // The DATEV hand-over (datevcommand.cpp).
    int datevExport(const QStringList &arguments);
    // The dunning run (dunningcommand.cpp): the proposals, a PDF per letter, recording them.
    int dunningRun(const QStringList &arguments);
    void printError(const QString &message);
    bool noFurtherArguments(const QString &command, const QStringList &rest);
    // The options of the user named by --user for this run; false (told) when there is no such user.
    bool takeUserOptions(TdmAllData &data, const QString &user);
    int stopSignal() const { return m_stop ? m_stop() : 0; }
    // Throws WorkStopped when a signal asked to stop.
    void stopIfAsked() const;
    // The exit code of a command that stopped, with its line on standard error.
    int stopped(const QString &what);

    AppPaths m_paths;
    QString m_cipherKey;
    QTextStream &m_out;
    QTextStream &m_err;
    bool m_firstStart = false;
    PasswordReader m_readPassword;
    StopRequest m_stop;
};

}
