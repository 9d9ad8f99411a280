#include "common/dates.h"
#include "common/localsettings.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "common/trace.h"
#include "common/ui/dialogprompter.h"
#include "data/datamodule.h"
#include "data/fb/embeddedengine.h"
#include "shell/admincommands.h"
#include "shell/programload.h"
#include "shell/singleinstance.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/splash.h"

#include <QApplication>
#include <QLocale>
#include <iostream>

using namespace velmo;

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Folders, trace log, run values and the private database engine; the same for every kind of start.
// Returns the service account's password (empty: the account is off).
QString loadAndPrepare()
{
    loadProgram(QCoreApplication::applicationDirPath(), qEnvironmentVariable("PROGRAMDATA"), QDate::currentDate());
    LocalSettings settings(paths().settingsFile());
    run().cipherKey = settings.cipherKey();
    fb::prepareEmbeddedEngine(paths().databaseClientFolder);
    return settings.servicePassword();
}

int runAdminCommand(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        loadAndPrepare();
    } catch (const std::exception &e) {
        err << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    const int result = AdminCommands(paths(), run().cipherKey, out, err).run(app.arguments());
    traceFlush();
    return result;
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
    if (AdminCommands::isAdminCommand(argumentsOf(argc, argv)))
        return runAdminCommand(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmo Dental Abrechnungssystem"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmo Dental Abrechnungssystem"));
    QString servicePassword;
    try {
        servicePassword = loadAndPrepare();
    } catch (const std::exception &e) {
        std::cerr << e.what() << std::endl;
        trace(QStringLiteral("DPR: Exception in start sequence !!!"));
        traceEndOfRun();
        return 1;
    }
    installDialogPrompter();

    trace(QStringLiteral("DPR: Creating Mutex !!!"));
    SingleInstanceGuard guard(paths().programFolder);
    if (!guard.acquire())
        return 0;

    trace(QStringLiteral("DPR: Starting splash screen"));
    auto splash = std::make_unique<TfrmSplash>();
    splash->showStep(0);
    splash->show();
    splash->showStep(1);

    // Years always show with four digits.
    run().shortDateFormat = withFourDigitYear(QLocale().dateFormat(QLocale::ShortFormat));

    int result = 0;
    try {
        splash->showStep(4);
        TdmAllData data(paths(), run().cipherKey);
        data.dmAllDataCreate([&](int step) {
            if (splash)
                splash->showStep(step);
        });
        splash->showStep(3);
        TfrmMain mainWindow(data, servicePassword);
        QObject::connect(&guard, &SingleInstanceGuard::raiseRequested, &mainWindow, [&mainWindow] {
            mainWindow.showNormal();
            mainWindow.raise();
            mainWindow.activateWindow();
        });
        splash->showStep(5);
        splash.reset();
        mainWindow.show();
        result = app.exec();
    } catch (const std::exception &e) {
        splash.reset();
        trace(QStringLiteral("DPR: Exception in start sequence !!!"));
        trace(QString::fromUtf8(e.what()));
        result = 1;
    }

    trace(QStringLiteral("DPR: Releasing Mutex !!!"));
    traceEndOfRun();
    return result;
}
