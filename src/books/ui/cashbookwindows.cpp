/*
 * Thin entry points that the main window uses for the cash book. One opens the entry window and
 * commits afterwards; the other deletes an entry and turns a database error into a trace line and
 * a false result.
 */
#include "books/ui/cashbookwindows.h"
#include "books/cashbookstore.h"
#include "books/ui/kassenbuchwindow.h"
#include "common/messages.h"
#include "common/trace.h"
#include "data/datamodule.h"

namespace velmo {

bool openCashBookEntry(QWidget *owner, TdmAllData &data, TEntryStatus mode, int satzNr, const QDate &from, const QDate &to)
{
    TfrmKassenbuch window(data, mode, satzNr, owner);
    window.setPrintPeriod(from, to);
    window.exec();
    // The commit runs however the window was closed. A failure is shown, but the return value
    // still reports what the window changed.
    try {
        data.CommitChanges();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    return window.changedTheCashBook();
}

bool deleteCashBookEntry(TdmAllData &data, int satzNr)
{
    try {
        // The result of DeleteKassenBuchItem is passed on unchanged. Only an exception becomes
        // false, after it is traced.
        return DeleteKassenBuchItem(data, satzNr);
    } catch (const std::exception &e) {
        trace(QStringLiteral("Kassenbuch-Eintrag %1 nicht gelöscht: %2").arg(satzNr).arg(QString::fromUtf8(e.what())));
        return false;
    }
}

}
