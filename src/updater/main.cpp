// velmowu, the web updater: without arguments its wizard window, with --check or --install the same
// work on the command line.
#include "common/messages.h"
#include "common/paths.h"
#include "common/trace.h"
#include "widgets/dialogprompter.h"
#include "data/fb/embeddedengine.h"
#include "shell/programload.h"
#include "shell/shutdownsignals.h"
#include "updater/commandline.h"
#include "updater/updaterstart.h"
#include "updater/ui/updatewizard.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

using namespace velmo;
using namespace velmo::updater;

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

UpdaterStart startUp()
{
    const bool programDataSet = !qEnvironmentVariable("PROGRAMDATA").isEmpty();
    UpdaterStart start = UpdaterStart::prepare(AppPaths::forThisProgram(), programDataSet);
    try {
        // The program's private database engine, so that the updater, isql-fb and the program may open
        // an embedded database at once.
        fb::prepareEmbeddedEngine(start.paths.databaseClientFolder);
    } catch (const std::exception &) {
        // The connection then fails and says so in the report.
    }
    return start;
}

void installGermanQtTranslations()
{
    static QTranslator translator;
    const QStringList folders{QCoreApplication::applicationDirPath() + QStringLiteral("/../share/velmodental/translations"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString &folder : folders)
        if (translator.load(QStringLiteral("qtbase_de"), folder)) {
            QCoreApplication::installTranslator(&translator);
            return;
        }
}

}

int main(int argc, char *argv[])
{
    const QStringList arguments = argumentsOf(argc, argv);
    if (arguments.isEmpty()) {
        // The window: before any thread starts (the database engine's too) the ending signals are blocked
        // in every thread and read in the event loop, where the window can end the run cleanly.
        ShutdownSignals::blockInThisProcess();
    } else {
        QCoreApplication app(argc, argv);
        setProgramLocale();
        QTextStream out(stdout);
        QTextStream err(stderr);
        if (!UpdaterCommandLine::isCommand(arguments)) {
            err << UpdaterCommandLine::usage() << Qt::endl;
            return UpdaterCommandLine::kUsage;
        }
        // The publisher's commands touch no installation.
        if (UpdaterCommandLine::isPublisherCommand(arguments))
            return UpdaterCommandLine::runPublisherCommand(arguments, out, err);
        const UpdaterStart start = startUp();
        const std::unique_ptr<TWebUpdate> update = start.makeUpdate();
        return UpdaterCommandLine(*update, out, err).run(arguments);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmo WEB-Update"));
    ShutdownSignals &shutdown = ShutdownSignals::install();
    setProgramLocale();
    installGermanQtTranslations();
    installDialogPrompter();
    const UpdaterStart start = startUp();
    if (QFileInfo(start.paths.logFolder).isDir())
        TraceLog::instance().setFile(start.paths.logFolder + QStringLiteral("velmowu.log"));
    trace(QStringLiteral("----- Velmo WEB-Update -----"));
    const std::unique_ptr<TWebUpdate> update = start.makeUpdate();
    TfrmMain window(*update);
    // SIGTERM, SIGINT, SIGHUP: the window ends the run (after the item being installed), and whatever
    // dialog is open returns.
    QObject::connect(&shutdown, &ShutdownSignals::shutdownRequested, &window, [&window] {
        window.endRun();
        QCoreApplication::exit(0);
    });
    window.show();
    const int result = shutdown.requested() ? 0 : app.exec();
    trace(QStringLiteral("----- Velmo WEB-Update ends -----"));
    traceFlush();
    return result;
}
