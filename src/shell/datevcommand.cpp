// The DATEV hand-over of the command line: velmodental --datev-export (see admincommands.h).
#include "shell/datevcommand.h"
#include "books/datevexport.h"
#include "books/datevsettings.h"
#include "common/storerefusal.h"
#include "data/datamodule.h"
#include "data/fb/error.h"
#include "data/identifiers.h"
#include "reports/tfrmqreps.h"
#include "shell/admincommands.h"

#include <QFileInfo>
#include <memory>

namespace velmo {

DatevDocumentPdf datevDocumentPdf(TdmAllData &data)
{
    // A shared_ptr lets the returned callable own the report object. It lives as long as any copy
    // of the callable, after this function has returned.
    auto reports = std::make_shared<TfrmQReps>(data);
    reports->SetMarginsFromOptions();
    return [reports](const QString &rechnungNr, const QString &file) {
        // Each call renders the invoice report of document rechnungNr straight into file.
        reports->writePdf(false, reportkind::Rechnung, ReportArguments::document(TBelegType::btRechnung, rechnungNr), file);
    };
}

int AdminCommands::datevExport(const QStringList &arguments)
{
    const QString usage = QStringLiteral(
        "Aufruf: velmodental --datev-export DATEI --from DATUM --to DATUM [--customers DATEI] [--pdf ORDNER] [--again]");
    DatevExportRequest request;
    bool again = false;
    bool wrongUse = false;
    for (int i = 0; i < arguments.size() && !wrongUse; ++i) {
        const QString &argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        // An unparsable date ends parsing at once: the assignment stores an invalid date, and
        // wrongUse becomes true.
        if (argument == QLatin1String("--from") && hasValue)
            wrongUse = !(request.from = commandLineDate(arguments.at(++i))).isValid();
        else if (argument == QLatin1String("--to") && hasValue)
            wrongUse = !(request.to = commandLineDate(arguments.at(++i))).isValid();
        else if (argument == QLatin1String("--customers") && hasValue)
            request.customerFile = arguments.at(++i);
        else if (argument == QLatin1String("--pdf") && hasValue)
            request.pdfFolder = arguments.at(++i);
        else if (argument == QLatin1String("--again"))
            again = true;
        else if (!argument.startsWith(QLatin1String("--")) && request.bookingFile.isEmpty())
            request.bookingFile = argument;
        else
            wrongUse = true;
    }
    // The booking file and both dates are required; --customers, --pdf and --again are optional.
    if (wrongUse || request.bookingFile.isEmpty() || !request.from.isValid() || !request.to.isValid()) {
        m_err << usage << Qt::endl;
        return 2;
    }
    // The booking user is the login name in brackets, cut to 30 characters. A login "lab" gives
    // "(lab)"; with USER unset it is "(velmodental)".
    request.user = QStringLiteral("(%1)").arg(qEnvironmentVariable("USER", QStringLiteral("velmodental"))).left(30);
    try {
        TdmAllData data(m_paths, m_cipherKey);
        data.connect();
        DatevExport exporter(data, DatevSettingsStore(data).load());
        // The run is told to refuse an overlap unless --again was given. The PDF writer is passed
        // only with --pdf; otherwise an empty DatevDocumentPdf is passed.
        const DatevExportResult result = exporter.run(request, again ? DatevOverlap::ExportAgain : DatevOverlap::Refuse,
                                                      request.pdfFolder.isEmpty() ? DatevDocumentPdf() : datevDocumentPdf(data));
        m_out << QStringLiteral("Buchungsstapel geschrieben: %1 (%2 Buchungen: %3 Rechnungen und Gutschriften, %4 Zahlungen, "
                                "%5 Kassenbuchungen)")
                     .arg(request.bookingFile)
                     .arg(result.bookings)
                     .arg(result.documents)
                     .arg(result.payments)
                     .arg(result.cashEntries)
              << Qt::endl;
        if (!request.customerFile.isEmpty())
            m_out << QStringLiteral("Debitoren geschrieben: %1 (%2 Kunden)").arg(request.customerFile).arg(result.customers) << Qt::endl;
        if (!request.pdfFolder.isEmpty())
            m_out << QStringLiteral("Belege geschrieben: %1 (%2 PDF-Dateien)").arg(request.pdfFolder).arg(result.pdfs) << Qt::endl;
        // Notes do not fail the export: they go to the error stream after the summary, and the
        // exit code stays 0.
        for (const QString &note : result.notes)
            printError(QStringLiteral("Hinweis: ") + note);
        return 0;
    } catch (const StoreRefusal &e) {
        // A refusal that mentions an earlier export gets a further hint pointing at --again.
        printError(QString::fromUtf8(e.what()) + (QString::fromUtf8(e.what()).contains(QStringLiteral("bereits exportiert"))
                                                      ? QStringLiteral("\rMit --again wird er erneut exportiert.")
                                                      : QString()));
    } catch (const fb::Error &e) {
        printError(e.message());
    } catch (const std::exception &e) {
        printError(QString::fromUtf8(e.what()));
    }
    // Every caught failure ends here with exit code 1; wrong use already returned 2 above.
    return 1;
}

}
