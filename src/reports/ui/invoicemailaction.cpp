/*
 * Mails the given invoices through InvoiceMailing, using a report engine whose margins come from
 * the options, under a wait cursor. It then sums up the outcome for each customer in one message,
 * which is a warning when any mail was not sent.
 */
#include "reports/ui/invoicemailaction.h"
#include "common/messages.h"
#include "common/networksettings.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "data/fb/error.h"
#include "reports/invoicemailing.h"
#include "reports/tfrmqreps.h"

#include <QApplication>
#include <QCursor>

namespace velmo {

void mailInvoices(TdmAllData &data, const QStringList &rechnungNrs, QWidget *)
{
    // An empty list sends nothing and shows no message.
    if (rechnungNrs.isEmpty())
        return;
    QList<InvoiceMailOutcome> outcomes;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TfrmQReps reports(data);
        reports.SetMarginsFromOptions();
        const QString caFile = NetworkSettings::read(paths().settingsFile(), run().cipherKey).caFile;
        outcomes = InvoiceMailing(data, reports, run().cipherKey, caFile).send(rechnungNrs);
        QApplication::restoreOverrideCursor();
    } catch (const fb::Error &e) {
        QApplication::restoreOverrideCursor();
        showDatabaseError(e);
        return;
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        showError(QString::fromUtf8(e.what()));
        return;
    }
    QStringList lines;
    bool allSent = true;
    for (const InvoiceMailOutcome &outcome : outcomes) {
        lines << outcome.line();
        allSent = allSent && outcome.sent;
    }
    // The message is an information only when every outcome was sent.
    showMessage(allSent ? MessageKind::Information : MessageKind::Warning, lines.join(QLatin1Char('\r')));
}

}
