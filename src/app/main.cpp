#include "common/trace.h"
#include "common/ui/dialogprompter.h"
#include "shell/programload.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    velmo::loadProgram(QCoreApplication::applicationDirPath(), qEnvironmentVariable("PROGRAMDATA"),
                       QDate::currentDate());
    QApplication::setApplicationName(QStringLiteral("Velmo Dental Abrechnungssystem"));
    velmo::installDialogPrompter();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmo Dental Abrechnungssystem"));
    window.resize(1024, 700);
    window.show();
    const int result = app.exec();

    velmo::trace(QStringLiteral("That's it."));
    velmo::trace(QStringLiteral("----- SESSION END -----"));
    velmo::trace(QString());
    velmo::traceFlush();
    return result;
}
