#include "common/localsettings.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "common/trace.h"
#include "widgets/dialogprompter.h"
#include "data/datamodule.h"
#include "data/fb/embeddedengine.h"
#include "maintenance/ui/backuprestore.h"
#include "shell/admincommands.h"
#include "shell/programload.h"
#include "shell/shutdownsignals.h"
#include "shell/singleinstance.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/splash.h"
#include "shell/ui/velmoapplication.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

#include <iostream>
#include <termios.h>
#include <unistd.h>

using namespace velmo;

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

struct Prepared
{
    QString servicePasswordHash;  // empty: the service account is off
    bool firstStart = false;      // neither "dbconf.ini" nor the key file existed before this run
};

// Folders, trace log, locale, run values, the cipher key and the private database engine; the same for
// every kind of start. Throws std::runtime_error with a German message.
Prepared loadAndPrepare(const AppPaths &where)
{
    Prepared prepared;
    prepared.firstStart = !QFile::exists(where.dbConfFile()) && !QFile::exists(where.settingsFile());
    loadProgram(where, QDate::currentDate());
    LocalSettings settings(paths().settingsFile());
    // A new key only while nothing is enciphered with the old one.
    run().cipherKey = settings.cipherKey(!QFile::exists(paths().dbConfFile()));
    prepared.servicePasswordHash = settings.servicePasswordHash();
    fb::prepareEmbeddedEngine(paths().databaseClientFolder);
    return prepared;
}

void traceEndOfRun();

QString forTheTerminal(QString message)
{
    return message.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// One line of standard input; without echo when it is a terminal.
std::optional<QString> readPasswordFromInput()
{
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::cerr << "Datenbank-Paßwort: " << std::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << std::endl;
    }
    if (!got)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QString password = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
    std::fill(line.begin(), line.end(), 'X');
    return password;
}

int runAdminCommand(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = AdminCommands::createApplication(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = app->arguments();
    const AppPaths where = AppPaths::forThisProgram();
    if (!AdminCommands::needsCipherKey(arguments))
        return AdminCommands(where, QString(), out, err).run(arguments);
    if (arguments.at(1) == QLatin1String("--show-dbconf") && !QFile::exists(where.dbConfFile())) {
        err << "Die Datei \"" << where.dbConfFile() << "\" gibt es nicht." << Qt::endl;
        return 1;
    }
    // Refused before anything is written: no folder, no log, no key on an account without settings.
    if (AdminCommands::needsInstallation(arguments)) {
        if (const QString missing = AdminCommands::missingInstallationFile(where); !missing.isEmpty()) {
            err << forTheTerminal(missing) << Qt::endl;
            return 1;
        }
    }
    ShutdownSignals *ending = AdminCommands::worksOnDatabase(arguments) ? &ShutdownSignals::install() : nullptr;
    Prepared prepared;
    try {
        prepared = loadAndPrepare(where);
    } catch (const std::exception &e) {
        err << forTheTerminal(QString::fromUtf8(e.what())) << Qt::endl;
        traceFlush();
        return 1;
    }
    AdminCommands commands(paths(), run().cipherKey, out, err);
    commands.setFirstStart(prepared.firstStart);
    commands.setPasswordReader(readPasswordFromInput);
    if (ending)
        commands.setStopRequest([ending] { return ending->poll(); });
    const int result = commands.run(arguments);
    fb::shutDownEngine();
    traceEndOfRun();
    return result;
}

// Qt's own texts (buttons of the message boxes, context menus) in German: from the installation's
// share/velmodental/translations, else from Qt's folder.
void installGermanQtTranslations()
{
    static QTranslator translator;
    const QStringList folders{QCoreApplication::applicationDirPath() + QStringLiteral("/../share/velmodental/translations"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString &folder : folders) {
        if (translator.load(QStringLiteral("qtbase_de"), folder)) {
            QCoreApplication::installTranslator(&translator);
            return;
        }
    }
}

void traceEndOfRun()
{
    trace(QStringLiteral("That's it."));
    trace(QStringLiteral("----- SESSION END -----"));
    trace(QString());
    traceFlush();
}

}

int main(int argc, char *argv[])
{
    const QStringList arguments = argumentsOf(argc, argv);
    // Before any thread starts (the database engine's too): every thread inherits the blocked signals,
    // which are read where it is safe to end. Commands that only read or write settings keep the usual
    // signals, so that Ctrl+C ends a password prompt.
    if (!AdminCommands::isAdminCommand(arguments) || AdminCommands::worksOnDatabase(arguments))
        ShutdownSignals::blockInThisProcess();
    if (AdminCommands::isAdminCommand(arguments))
        return runAdminCommand(argc, argv);
    if (AdminCommands::asksForOptions(arguments)) {
        // Unknown options start no window (without a display it could not even open).
        QTextStream out(stdout);
        QTextStream err(stderr);
        return AdminCommands::printOptions(arguments, out, err);
    }

    TVelmoApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmo Dental Abrechnungssystem"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmo Dental Abrechnungssystem"));
    QApplication::setDesktopFileName(QStringLiteral("velmodental"));
    ShutdownSignals &shutdown = ShutdownSignals::install();
    // Until the main window takes over, a signal ends whatever window or message is open (its event loop
    // returns) and the start sequence stops at its next step.
    QObject::connect(&shutdown, &ShutdownSignals::shutdownRequested, &app, [] { QCoreApplication::exit(0); });
    setProgramLocale();
    installGermanQtTranslations();
    installDialogPrompter();

    // A second start asks the running program to come forward and ends before it writes anything.
    const AppPaths where = AppPaths::forThisProgram();
    SingleInstanceGuard guard(where.dataRoot);
    if (!guard.acquire())
        return 0;

    Prepared prepared;
    try {
        prepared = loadAndPrepare(where);
    } catch (const std::exception &e) {
        trace(QStringLiteral("DPR: Exception in start sequence !!!"));
        trace(QString::fromUtf8(e.what()));
        showError(QString::fromUtf8(e.what()));
        traceEndOfRun();
        return 1;
    }
    trace(QStringLiteral("DPR: Creating Mutex !!!"));

    // "dbrestore" as the first argument: a restore before the database is opened, then the normal start.
    if (argc > 1 && QString::fromLocal8Bit(argv[1]).toLower() == QLatin1String("dbrestore")) {
        trace(QStringLiteral("DPR: Starting DB restore"));
        try {
            TfrmBackupRestore restore(nullptr, DatabaseLocation::configured(paths(), run().cipherKey),
                                      TOperation::opRestoreStartUp, TOpMode::omImplizit);
            restore.exec();
        } catch (const std::exception &e) {
            showError(QString::fromUtf8(e.what()));
        }
    }
    if (shutdown.requested()) {
        trace(QStringLiteral("DPR: Releasing Mutex !!!"));
        traceEndOfRun();
        return 0;
    }

    trace(QStringLiteral("DPR: Starting splash screen"));
    auto splash = std::make_unique<TfrmSplash>();
    splash->showStep(0);
    splash->show();
    splash->showStep(1);

    int result = 0;
    try {
        splash->showStep(4);
        TdmAllData data(paths(), run().cipherKey, run());
        data.setFirstStart(prepared.firstStart);
        data.setCreationProgress([](int, int) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
        data.dmAllDataCreate([&](int step) {
            if (splash)
                splash->showStep(step);
        });
        if (!data.isConnected()) {
            // The message was shown: no window without a database.
            splash.reset();
            trace(QStringLiteral("DPR: Releasing Mutex !!!"));
            traceEndOfRun();
            return 1;
        }
        splash->showStep(3);
        TfrmMain mainWindow(data, prepared.servicePasswordHash);
        QObject::connect(&guard, &SingleInstanceGuard::raiseRequested, &mainWindow, [&mainWindow] {
            // Before the login only the login window is there to come forward.
            QWidget *window = mainWindow.loggedIn() ? &mainWindow : QApplication::activeModalWidget();
            if (!window)
                return;
            if (window == &mainWindow)
                mainWindow.showNormal();
            window->raise();
            window->activateWindow();
        });
        QObject::connect(&shutdown, &ShutdownSignals::shutdownRequested, &mainWindow, [&mainWindow] {
            // Every window's event loop ends; what is committed stays, the data module detaches.
            mainWindow.endRun();
            QCoreApplication::exit(0);
        });
        splash->showStep(5);
        splash.reset();
        if (!shutdown.requested()
            && mainWindow.runLogin(data.createdNewDatabase() ? data.databasePath() : QString())
            && !shutdown.requested()) {
            mainWindow.show();
            result = app.exec();
        }
    } catch (const std::exception &e) {
        splash.reset();
        trace(QStringLiteral("DPR: Exception in start sequence !!!"));
        trace(QString::fromUtf8(e.what()));
        result = 1;
    }

    fb::shutDownEngine();
    trace(QStringLiteral("DPR: Releasing Mutex !!!"));
    traceEndOfRun();
    return result;
}
