/*
 * Runs the updater without a window. Publisher commands create a key pair or sign a list file. All
 * other commands set the server and then check for updates or install them through the TWebUpdate
 * held in m_update. run dispatches, and fetchList turns every outcome except available updates
 * into a message and an exit code, so check and install go on only when updates exist. Normal
 * output goes to m_out; errors and details go to m_err.
 */
#include "updater/commandline.h"
#include "updater/listsignature.h"
#include "updater/webupdate.h"

namespace velmo::updater {

bool UpdaterCommandLine::isCommand(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--check")) || arguments.contains(QLatin1String("--install"))
           || isPublisherCommand(arguments);
}

QString UpdaterCommandLine::usage()
{
    return QStringLiteral("Aufruf: velmowu [--check | --install] [--server ADRESSE]\n"
                          "        velmowu --make-key DATEI\n"
                          "        velmowu --sign-list LISTE DATEI");
}

bool UpdaterCommandLine::isPublisherCommand(const QStringList &arguments)
{
    // A publisher command counts only as the first argument; anywhere else, run answers it with
    // the usage message.
    return !arguments.isEmpty()
           && (arguments.first() == QLatin1String("--make-key") || arguments.first() == QLatin1String("--sign-list"));
}

int UpdaterCommandLine::runPublisherCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const QString command = arguments.value(0);
    // Argument counts must match exactly; any other form, including a missing file name, prints
    // usage and returns kUsage.
    if (command == QLatin1String("--make-key") && arguments.size() == 2) {
        QString publicKey;
        const QString error = makeKeyPair(arguments.at(1), &publicKey);
        if (!error.isEmpty()) {
            err << error << Qt::endl;
            return kFailed;
        }
        out << "Privater Schlüssel: " << arguments.at(1) << " (nur für den Herausgeber, Modus 0600)" << Qt::endl;
        out << "Öffentlicher Schlüssel: " << arguments.at(1) << ".pub" << Qt::endl;
        out << "In velmodental.conf der Labore: [UpdateServer] PublicKey=" << publicKey << Qt::endl;
        return kNothingToDo;
    }
    if (command == QLatin1String("--sign-list") && arguments.size() == 3) {
        QString publicKey;
        const QString error = signListFile(arguments.at(1), arguments.at(2), &publicKey);
        if (!error.isEmpty()) {
            err << error << Qt::endl;
            return kFailed;
        }
        out << "Signatur geschrieben: " << arguments.at(1) << ".sig (Schlüssel " << publicKey << ")" << Qt::endl;
        return kNothingToDo;
    }
    err << usage() << Qt::endl;
    return kUsage;
}

int UpdaterCommandLine::run(const QStringList &arguments)
{
    if (isPublisherCommand(arguments))
        return runPublisherCommand(arguments, m_out, m_err);
    QString command;
    // --server takes the next argument, so "--server X --check" sets X. A second command, an
    // unknown argument, or a trailing --server without a value ends in the usage message.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--server") && i + 1 < arguments.size()) {
            m_update.setServer(arguments.at(++i));
        } else if ((argument == QLatin1String("--check") || argument == QLatin1String("--install")) && command.isEmpty()) {
            command = argument;
        } else {
            m_err << usage() << Qt::endl;
            return kUsage;
        }
    }
    // Checked after parsing, so a --server given anywhere on the line counts.
    if (m_update.server().trimmed().isEmpty()) {
        m_err << "Kein Update-Server eingestellt ([UpdateServer] Address in velmodental.conf oder --server)." << Qt::endl;
        return kUsage;
    }
    // Any run without --check, including one with only --server, goes to install.
    return command == QLatin1String("--check") ? check() : install();
}

void UpdaterCommandLine::listRelevant()
{
    for (const TUpdateItem &item : m_update.relevantItems()) {
        QStringList rows;
        for (const auto &[name, value] : itemRows(item, false))
            rows << name + QStringLiteral(": ") + value;
        // One tab-separated line per item: type, file name, then its rows joined by "; ".
        m_out << item.UpdateType << '\t' << item.FileName << '\t' << rows.join(QStringLiteral("; ")) << Qt::endl;
    }
}

// Fetches the list. Says why it cannot be used, or that there is nothing to do, and gives the exit code
// then; for a list taken unsigned, says so first. Nothing when there are updates.
std::optional<int> UpdaterCommandLine::fetchList()
{
    const TWebUpdate::ListResult result = m_update.fetchList();
    switch (result) {
    case TWebUpdate::ListResult::DownloadFailed:
    case TWebUpdate::ListResult::Refused:
        // A refused list prints the refusal text from m_update, and a failed download prints a
        // fixed text; the detail lines follow in both cases.
        m_err << (result == TWebUpdate::ListResult::Refused ? m_update.listRefusal()
                                                             : QStringLiteral("Fehler beim Herunterladen der Update-Liste."))
              << Qt::endl;
        for (const QString &line : m_update.details())
            m_err << line << Qt::endl;
        return kFailed;
    case TWebUpdate::ListResult::NoUpdates:
    case TWebUpdate::ListResult::Updates:
        break;
    }
    if (!m_update.listSigned())
        m_out << TWebUpdate::unsignedListNotice() << Qt::endl;
    if (result == TWebUpdate::ListResult::NoUpdates) {
        m_out << "Keine Updates gefunden." << Qt::endl;
        return kNothingToDo;
    }
    return std::nullopt;
}

int UpdaterCommandLine::check()
{
    if (const std::optional<int> done = fetchList())
        return *done;
    listRelevant();
    // Finding updates gives its own exit code, distinct from kNothingToDo.
    return kUpdatesFound;
}

int UpdaterCommandLine::install()
{
    if (const std::optional<int> done = fetchList())
        return *done;
    m_update.processAll();
    // Results are listed after processAll, one line per relevant item, marked OK or Fehler.
    for (const TUpdateItem &item : m_update.relevantItems())
        m_out << item.FileName << '\t' << (item.ProcessOk ? "OK" : "Fehler") << Qt::endl;
    for (const QString &line : m_update.reportLines())
        m_out << line << Qt::endl;
    for (const QString &line : m_update.details())
        m_err << line << Qt::endl;
    // The exit code depends on allOk, not on the per-item lines printed above.
    return m_update.allOk() ? kNothingToDo : kFailed;
}

}
