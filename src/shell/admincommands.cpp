#include "shell/admincommands.h"
#include "data/datamodule.h"
#include "common/namevaluelist.h"
#include "data/dbconf.h"

#include <QFile>

namespace velmo {

namespace {

const QStringList kCommands{QStringLiteral("--write-dbconf"), QStringLiteral("--show-dbconf"), QStringLiteral("--check-db")};
const QStringList kKeys{QStringLiteral("dbserver"), QStringLiteral("dbport"), QStringLiteral("dbfilename"),
                        QStringLiteral("dbuser"), QStringLiteral("dbpassword")};

}

AdminCommands::AdminCommands(const AppPaths &paths, const QString &cipherKey, QTextStream &out, QTextStream &err)
    : m_paths(paths), m_cipherKey(cipherKey), m_out(out), m_err(err)
{
}

bool AdminCommands::isAdminCommand(const QStringList &arguments)
{
    return arguments.size() >= 2 && kCommands.contains(arguments.at(1));
}

int AdminCommands::run(const QStringList &arguments)
{
    const QString command = arguments.value(1);
    if (command == kCommands.at(0))
        return writeDbConf(arguments.mid(2));
    if (arguments.size() != 2) {
        m_err << command << ": keine weiteren Angaben erwartet" << Qt::endl;
        return 2;
    }
    if (command == kCommands.at(1))
        return showDbConf();
    return checkDb();
}

int AdminCommands::writeDbConf(const QStringList &assignments)
{
    if (assignments.isEmpty()) {
        m_err << "Aufruf: velmodental --write-dbconf dbserver=... dbport=... dbfilename=... dbuser=... dbpassword=..." << Qt::endl;
        return 2;
    }
    // Keys not given keep their value from an existing file.
    DbConf conf;
    if (QFile::exists(m_paths.dbConfFile())) {
        try {
            conf = readDbConf(m_paths.dbConfFile(), m_cipherKey);
        } catch (const std::exception &) {
            conf = DbConf();
        }
    }
    QString text = conf.toText();
    NameValueList lines(text);
    for (const QString &assignment : assignments) {
        const int eq = assignment.indexOf(QLatin1Char('='));
        const QString key = assignment.left(eq).trimmed().toLower();
        if (eq < 0 || !kKeys.contains(key)) {
            m_err << "Unbekannte Angabe: " << assignment.left(eq < 0 ? assignment.size() : eq)
                  << " (erlaubt: " << kKeys.join(", ") << ")" << Qt::endl;
            lines.wipe();
            return 2;
        }
        lines.setValue(key, assignment.mid(eq + 1));
    }
    conf = DbConf::fromText(lines.text());
    lines.wipe();
    try {
        velmo::writeDbConf(m_paths.dbConfFile(), m_cipherKey, conf);
    } catch (const std::exception &e) {
        m_err << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    m_out << "dbconf.ini geschrieben: " << m_paths.dbConfFile() << Qt::endl;
    return 0;
}

int AdminCommands::showDbConf()
{
    try {
        DbConf conf = readDbConf(m_paths.dbConfFile(), m_cipherKey);
        m_out << "dbserver=" << conf.server << Qt::endl
              << "dbport=" << conf.port << Qt::endl
              << "dbfilename=" << conf.fileName << Qt::endl
              << "dbuser=" << conf.user << Qt::endl
              << "dbpassword=***" << Qt::endl;
        return 0;
    } catch (const std::exception &e) {
        m_err << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}

int AdminCommands::checkDb()
{
    try {
        TdmAllData data(m_paths, m_cipherKey);
        data.connect();
        data.UpdateDBStructure();
        m_out << "OK " << data.databasePath() << Qt::endl;
        return 0;
    } catch (const fb::Error &e) {
        m_err << e.message() << Qt::endl;
    } catch (const std::exception &e) {
        m_err << QString::fromUtf8(e.what()) << Qt::endl;
    }
    return 1;
}

}
