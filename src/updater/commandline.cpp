#include "updater/commandline.h"
#include "updater/webupdate.h"

namespace velmo::updater {

bool UpdaterCommandLine::isCommand(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--check")) || arguments.contains(QLatin1String("--install"));
}

int UpdaterCommandLine::run(const QStringList &arguments)
{
    QString command;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--server") && i + 1 < arguments.size()) {
            m_update.setServer(arguments.at(++i));
        } else if ((argument == QLatin1String("--check") || argument == QLatin1String("--install")) && command.isEmpty()) {
            command = argument;
        } else {
            m_err << "Aufruf: velmowu [--check | --install] [--server ADRESSE]" << Qt::endl;
            return kUsage;
        }
    }
    if (m_update.server().trimmed().isEmpty()) {
        m_err << "Kein Update-Server eingestellt ([UpdateServer] Address in velmodental.conf oder --server)." << Qt::endl;
        return kUsage;
    }
    return command == QLatin1String("--check") ? check() : install();
}

void UpdaterCommandLine::listRelevant()
{
    for (const TUpdateItem &item : m_update.relevantItems()) {
        QStringList rows;
        for (const auto &[name, value] : itemRows(item, false))
            rows << name + QStringLiteral(": ") + value;
        m_out << item.UpdateType << '\t' << item.FileName << '\t' << rows.join(QStringLiteral("; ")) << Qt::endl;
    }
}

int UpdaterCommandLine::check()
{
    switch (m_update.fetchList()) {
    case TWebUpdate::ListResult::DownloadFailed:
        m_err << "Fehler beim Herunterladen der Update-Liste." << Qt::endl;
        for (const QString &line : m_update.details())
            m_err << line << Qt::endl;
        return kFailed;
    case TWebUpdate::ListResult::NoUpdates:
        m_out << "Keine Updates gefunden." << Qt::endl;
        return kNothingToDo;
    case TWebUpdate::ListResult::Updates:
        listRelevant();
        return kUpdatesFound;
    }
    return kFailed;
}

int UpdaterCommandLine::install()
{
    const TWebUpdate::ListResult list = m_update.fetchList();
    if (list == TWebUpdate::ListResult::DownloadFailed) {
        m_err << "Fehler beim Herunterladen der Update-Liste." << Qt::endl;
        for (const QString &line : m_update.details())
            m_err << line << Qt::endl;
        return kFailed;
    }
    if (list == TWebUpdate::ListResult::NoUpdates) {
        m_out << "Keine Updates gefunden." << Qt::endl;
        return kNothingToDo;
    }
    m_update.processAll();
    for (const TUpdateItem &item : m_update.relevantItems())
        m_out << item.FileName << '\t' << (item.ProcessOk ? "OK" : "Fehler") << Qt::endl;
    for (const QString &line : m_update.reportLines())
        m_out << line << Qt::endl;
    for (const QString &line : m_update.details())
        m_err << line << Qt::endl;
    return m_update.allOk() ? kNothingToDo : kFailed;
}

}
