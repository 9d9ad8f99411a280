// Times the import of a bank statement of 5,000 credit entries against the open invoices of the big laboratory
// of the list benchmark (100,000 invoices): reading the invoices named and the booked references, and matching
// every entry through the index of invoice numbers (what the user waits for before the proposals show): only
// the invoices the entries name are read, through the database's indexes of the numbers. The
// reference, measured in the same run, is one plain query that reads every invoice's number and total; the
// ratio says how much the import costs beyond reading the invoices once.
//
//   bench_statements [folder] [entries]
//
// The folder is the list benchmark's (bench_lists makes the laboratory there on its first run). Nothing is
// booked. Goal: the import under 2 s on this machine, the ratio small (the matching must not scan per entry).
#include "benchlaboratory.h"
#include "books/statementmatching.h"
#include "common/runvalues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

using namespace velmo;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString folder = app.arguments().value(1, QDir::tempPath() + "/velmo-bench");
    const int entryCount = app.arguments().value(2, QStringLiteral("5000")).toInt();
    const AppPaths paths = AppPaths::resolve(folder, QString());
    if (!QFile::exists(paths.dbConfFile())) {
        std::printf("No laboratory in %s: run bench_lists with this folder first.\n", qPrintable(folder));
        return 1;
    }
    auto data = openBenchLaboratory(folder);
    run().reset(QDate::currentDate());
    // The list benchmark's invoices carry only their net totals: what they owe is set once from them.
    data->db().execute(QStringLiteral("UPDATE RECHNUNG SET BRUTTOSUMME = ROUND(NETTOSUMME * 1.19, 2), "
                                      "LEIBRUTTOSUMME = ROUND(NETTOSUMME * 1.19, 2), MATBRUTTOSUMME = 0 "
                                      "WHERE BRUTTOSUMME IS NULL"));
    data->CommitChanges();
    PaymentContext context;
    context.rights = Rights::readOnly();
    PaymentBook book(*data, context);
    const QList<InvoiceBalance> open = book.openInvoices();
    std::printf("Database: %d invoices, %lld open; %d entries\n\n", data->GetRecCount("RECHNUNG"), qlonglong(open.size()),
                entryCount);
    if (open.isEmpty())
        return 1;

    // The statement: most entries pay one invoice exactly, some a part, some name nothing.
    StatementRead read;
    QRandomGenerator random(20240315);
    for (int i = 0; i < entryCount; ++i) {
        const InvoiceBalance &invoice = open.at(random.bounded(int(open.size())));
        StatementEntry entry;
        entry.account = QStringLiteral("DE02120300000000202051");
        entry.bookingDate = QDate::currentDate();
        entry.credit = entry.booked = true;
        entry.currency = QStringLiteral("EUR");
        entry.acctSvcrRef = QStringLiteral("BENCH-%1").arg(i);
        entry.debtorName = invoice.kundenName;
        switch (i % 10) {
        case 0: entry.amountCents = 1234; entry.remittance = QStringLiteral("Spende"); break;
        case 1: entry.amountCents = qMax<Cents>(1, invoice.open() / 2); entry.remittance = QStringLiteral("Teilzahlung ") + invoice.printedNr; break;
        default: entry.amountCents = invoice.open(); entry.remittance = QStringLiteral("Rechnung ") + invoice.printedNr + QStringLiteral(" vom ") + invoice.datum.toString(QStringLiteral("dd.MM.yyyy"));
        }
        read.entries << entry;
    }
    read.files = 1;

    constexpr int kRuns = 5;
    QList<double> imports, references;
    int proposed = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        const StatementImport import = prepareStatementImport(book, read, true, false);
        imports << t.nsecsElapsed() / 1e6;
        proposed = import.proposedToBook();

        t.restart();
        int rows = 0;
        for (const fb::Row &row : data->db().query(QStringLiteral("SELECT NR, BRUTTOSUMME FROM RECHNUNG"))) {
            Q_UNUSED(row);
            ++rows;
        }
        references << t.nsecsElapsed() / 1e6;
    }
    const double i = median(imports), r = std::max(0.001, median(references));
    std::printf("%-44s %10.1f ms  (%d of %d entries proposed to book)\n", "import: read, index, match", i, proposed, entryCount);
    std::printf("%-44s %10.1f ms\n", "reference: every invoice's number and total", r);
    std::printf("%-44s %10.2f  (goal: the import under 2000 ms)\n", "ratio", i / r);
    std::printf("\n(median of %d runs)\n", kRuns);
    return 0;
}
