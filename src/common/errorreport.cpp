/*
 * Turns an error that nothing else caught into a trace entry and, unless one is already on screen,
 * a message box with the common error text.
 */
#include "common/errorreport.h"
#include "common/messages.h"
#include "common/trace.h"

namespace velmo {

namespace {

void report(const QString &where, const QString &detail)
{
    // Showing the message runs events again; an error while it is shown is only traced.
    static bool reporting = false;
    // Traced and flushed before anything is shown, so the entry is on disk even if showing the
    // message fails.
    trace(QStringLiteral("Unexpected error in %1: %2").arg(where, detail));
    traceFlush();
    if (reporting)
        return;
    // Sets the flag for as long as the message is shown and clears it in its destructor, also when
    // showError throws.
    struct Reporting {
        Reporting() { reporting = true; }
        ~Reporting() { reporting = false; }
    } guard;
    showError(unexpectedErrorMessage(detail));
}

}

QString unexpectedErrorMessage(const QString &detail)
{
    // The detail sits between blank lines made of two CRs.
    return QStringLiteral("Es ist ein Fehler aufgetreten:\r\r%1\r\rDie Aktion wurde abgebrochen.").arg(detail);
}

void reportUnexpectedError(const QString &where, const std::exception &error)
{
    report(where, QString::fromUtf8(error.what()));
}

void reportUnexpectedError(const QString &where)
{
    report(where, QStringLiteral("Unbekannter Fehler"));
}

}
