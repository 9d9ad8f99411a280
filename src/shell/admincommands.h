#pragma once
#include "common/paths.h"

#include <QStringList>
#include <QTextStream>

namespace velmo {

// The owner's command-line administration; no window opens for these:
//   --write-dbconf key=value ...   writes "dbconf.ini" (enciphered, readable by the owner only)
//   --show-dbconf                  prints its lines with the password replaced by "***"
//   --check-db                     connects (creating an embedded database when missing), repairs the
//                                  structure and prints "OK <database>" or the error
class AdminCommands
{
public:
    AdminCommands(const AppPaths &paths, const QString &cipherKey, QTextStream &out, QTextStream &err);

    static bool isAdminCommand(const QStringList &arguments);
    // The exit code: 0 done, 1 failed, 2 wrong use.
    int run(const QStringList &arguments);

private:
    int writeDbConf(const QStringList &assignments);
    int showDbConf();
    int checkDb();

    AppPaths m_paths;
    QString m_cipherKey;
    QTextStream &m_out;
    QTextStream &m_err;
};

}
