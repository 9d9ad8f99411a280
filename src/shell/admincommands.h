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

// The owner's command-line administration; no window opens for these. Each mode is one entry of the
// table in admincommands.cpp (its name, its lines in the options list, what it needs, its handler);
// `velmodental --help` prints them.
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
    struct Command;
    static const std::vector<Command> &commands();
    static const Command *commandOf(const QStringList &arguments);

    int writeDbConf(const QStringList &assignments);
    int showDbConf(const QStringList &rest);
    int checkDb(const QStringList &rest);
    int showPaths(const QStringList &rest);
    int printPdf(const QStringList &arguments);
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
    void printError(const QString &message);
    bool noFurtherArguments(const QString &command, const QStringList &rest);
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
