/*
 * Wraps QApplication::notify so that an exception thrown during event delivery is reported
 * together with a description of its receiver and event, and delivery then returns false.
 */
#include "shell/ui/velmoapplication.h"
#include "common/errorreport.h"

namespace velmo {

TVelmoApplication::TVelmoApplication(int &argc, char **argv) : QApplication(argc, argv) {}

static QString whereOf(QObject *receiver, QEvent *event)
{
    QString where = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("?");
    if (receiver && !receiver->objectName().isEmpty())
        where += QLatin1Char(' ') + receiver->objectName();
    // The result reads "ClassName objectName (event N)"; a null receiver gives "?" and a null
    // event gives 0.
    return where + QStringLiteral(" (event %1)").arg(event ? int(event->type()) : 0);
}

bool TVelmoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportUnexpectedError(whereOf(receiver, event), e);
    } catch (...) {
        reportUnexpectedError(whereOf(receiver, event));
    }
    return false;
}

}
