// Times the customers' annual revenue on the big laboratory of the list benchmark: the computation into the
// session's work table and the annual list laid out from it (what the user waits for after the range
// dialog), beside one equivalent GROUP BY query run directly and read to its end; and their ratio.
//
//   bench_statistics [folder] [year]
//
// The folder is the list benchmark's (bench_lists makes the laboratory there on its first run); the year
// defaults to last year, a whole year of invoices.
#include "books/revenuestatistics.h"
#include "common/localsettings.h"
#include "common/paths.h"
#include "common/progress.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "data/fb/embeddedengine.h"
#include "reports/tfrmqreps.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>

using namespace velmo;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The same figures in one statement: per customer the twelve monthly sums of its invoices' positions.
QString directQuery()
{
    QStringList sums, months;
    for (int m = 1; m <= 12; ++m) {
        sums << QStringLiteral("SUM(IIF(SUBSTRING(P.BELEGNR FROM 6 FOR 2) = '%1', P.PREIS, 0)) AS M%1").arg(m, 2, 10, QLatin1Char('0'));
        months << QStringLiteral("COALESCE(S.M%1, 0)").arg(m, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("SELECT K.NAME, %1 FROM KUNDEN K LEFT JOIN (SELECT R.KUNDENNR, %2 FROM POSITIONEN P "
                          "JOIN RECHNUNG R ON R.NR = P.BELEGNR WHERE P.BELEGNR STARTING WITH ? AND R.NR STARTING WITH ? "
                          "GROUP BY R.KUNDENNR) S "
                          "ON S.KUNDENNR = K.NR ORDER BY K.NAME")
        .arg(months.join(QStringLiteral(", ")), sums.join(QStringLiteral(", ")));
}

}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = app.arguments().value(1, QDir::tempPath() + "/velmo-bench");
    const int year = app.arguments().value(2, QString::number(QDate::currentDate().year() - 1)).toInt();
    const AppPaths paths = AppPaths::resolve(folder, QString());
    if (!QFile::exists(paths.dbConfFile()) || !QFile::exists(paths.databaseFolder + "velmodental6.fdb")) {
        std::printf("No laboratory in %s: run bench_lists with this folder first.\n", qPrintable(folder));
        return 1;
    }
    fb::prepareEmbeddedEngine(folder + "/firebird");
    TdmAllData data(paths, LocalSettings(paths.settingsFile()).cipherKey());
    data.connect();
    data.UpdateDBStructure();
    run().reset(QDate::currentDate());
    std::printf("Database: %d customers, %d invoices, %d positions; year %d\n\n", data.GetRecCount("KUNDEN"),
                data.GetRecCount("RECHNUNG"), data.GetRecCount("POSITIONEN"), year);

    TfrmQReps reports(data);
    const RevenueRange range{{}, {}, QDate(year, 1, 1), QDate(year, 12, 31)};
    RevenueReportArguments arguments;
    arguments.from = range.from;
    arguments.to = range.to;
    NoProgress progress;
    constexpr int kRuns = 7;
    QList<double> computation, layout, program, direct;
    int pages = 0, rows = 0;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        RevenueFigures(data).computeYear(RevenueSubject::Customers, range, progress);
        computation << t.nsecsElapsed() / 1e6;
        QElapsedTimer l;
        l.start();
        pages = reports.makeReport(reportkind::JahresUmsatz, ReportArguments::revenueReport(arguments)).pageCount();
        layout << l.nsecsElapsed() / 1e6;
        program << t.nsecsElapsed() / 1e6;

        t.restart();
        rows = 0;
        for (const fb::Row &row : data.db().query(directQuery(), {QStringLiteral("R%1").arg(year), QStringLiteral("R%1").arg(year)})) {
            Q_UNUSED(row);
            ++rows;
        }
        direct << t.nsecsElapsed() / 1e6;
    }
    const double p = median(program), d = std::max(0.001, median(direct));
    std::printf("%-36s %10.1f ms  (computation %.1f ms, annual list of %d pages %.1f ms)\n", "annual customer revenue",
                p, median(computation), pages, median(layout));
    std::printf("%-36s %10.1f ms  (%d rows)\n", "one GROUP BY query, read directly", d, rows);
    std::printf("%-36s %10.2f  (goal: at most 2)\n", "ratio", p / d);
    std::printf("\nplan of the direct query: %s\n", qPrintable(data.db().prepare(directQuery()).plan()));
    std::printf("\n(median of %d runs)\n", kRuns);
    return 0;
}
