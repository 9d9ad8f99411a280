// Times the report engine: an invoice of three pages and a quote of about a hundred pages, each read from
// the database, laid out and written as a PDF, five times each; the figures are the median and the fastest
// run, and how the time splits into reading and laying out against writing the PDF.
//
//   bench_reports [folder]
//
// The folder gets its own database on the first run (a laboratory with a catalogue, one customer and the
// two documents); later runs reuse it.
//
// What a nightly job waits for is the command line: "velmodental --print-pdf" as a process of its own (start,
// attaching the database, the report, the PDF file) is timed beside the same report in this process, the
// two alternately. The program is the one built beside the benchmark (bin/velmodental), copied into the
// laboratory's folder.
#include "benchlaboratory.h"
#include "benchtiming.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "reports/printing.h"
#include "reports/tfrmqreps.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

using namespace velmo;

namespace {

QString addDocument(TdmAllData &data, TBelegType type, int positions)
{
    const TBelegAttributes &kind = belegAttributes(type);
    const qint64 guid = data.GetBelegGUID();
    data.insertNumberedDocument(QStringLiteral("INSERT INTO %1 (KUNDENNR, PREISLISTENNR, PATIENTENNAME, GUID) "
                                               "VALUES (1, 1, 'Erika Mustermann', ?)")
                                    .arg(kind.TableName),
                                {guid});
    const QString nr = data.GetBelegNrFromGuid(kind.TableName, guid);
    fb::Statement insert = data.db().prepare(
        "INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
    for (int i = 1; i <= positions; ++i) {
        const int beb = 1 + i % 4;
        const double price = 5.0 + (i % 37) * 1.25;
        insert.execute({nr, i, beb, 1.0 + i % 3, price, (1.0 + i % 3) * price, beb <= 2 ? 7.0 : 19.0});
    }
    data.db().execute(QStringLiteral("EXECUTE PROCEDURE SP_UPD_%1_SUMMEN(?)").arg(kind.TableName), {nr});
    data.CommitChanges();
    return nr;
}

void seed(TdmAllData &data)
{
    fb::Database &db = data.db();
    db.execute("UPDATE LABORDATEN SET NAME = 'Zahnwerk Dentallabor GmbH', STRASSE = 'Werkstraße 5', PLZ = '12345', "
               "ORT = 'Musterstadt', FUSSNOTE1OBEN = 'Zahnwerk Dentallabor GmbH', FUSSNOTE2OBEN = 'Tel. 0123 456780', "
               "FUSSNOTE3OBEN = 'USt-IdNr. DE123456789', FUSSNOTE4OBEN = 'IBAN DE12 3456 7890 1234 5678 90'");
    db.execute("INSERT INTO KUNDEN (NR, KRZ, ANREDE, TITEL, NAME, STRASSE, PLZ, ORT) "
               "VALUES (1, 'DRBEI', 1, 2, 'Hans Beispiel', 'Praxisweg 1', '54321', 'Zahnstadt')");
    const char *beb = "INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MATTYP, MWSTSATZ) VALUES (?, ?, ?, ?, 'F', ?, ?)";
    db.execute(beb, {1, "M100", 1, QStringLiteral("Goldlegierung Bio 75"), 0, 7});
    db.execute(beb, {2, "M200", 1, QStringLiteral("Frontzahn-Garnitur"), 1, 7});
    db.execute(beb, {3, "0010", 2, QStringLiteral("Vollverblendete Krone aus Keramik, anatomisch geformt"), QVariant(), 19});
    db.execute(beb, {4, "0020", 2, QStringLiteral("Modell aus Superhartgips"), QVariant(), 19});
    data.CommitChanges();
}

struct Figures {
    double median = 0;
    double fastest = 0;
};

Figures figures(QList<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return {runs.at(runs.size() / 2), runs.first()};
}

double median(QList<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs.at(runs.size() / 2);
}

// The program as an installation beside its data: a copy of it in the laboratory's folder finds the
// laboratory's settings and database there, as an installation of an older version does.
QString installedProgram(const QString &folder)
{
    const QString built = QCoreApplication::applicationDirPath() + "/../bin/velmodental";
    const QString installed = folder + "/velmodental";
    if (!QFile::exists(built))
        return QString();
    QFile::remove(installed);
    return QFile::copy(built, installed) ? installed : QString();
}

// "velmodental --print-pdf" of a document as a process, beside the same report made in this process.
void measureCommandLine(TfrmQReps &reports, const QString &folder, const char *name, int kind, TBelegType type,
                        const QString &nr)
{
    const QString program = installedProgram(folder);
    if (program.isEmpty()) {
        std::printf("\n(bin/velmodental is not built beside the benchmark: the command line is not timed)\n");
        return;
    }
    const QString pdf = folder + "/commandline.pdf";
    QList<double> process, inProcess;
    bool failed = false;
    for (int run = 0; run < 5 && !failed; ++run) {
        const auto timeProcess = [&] {
            QElapsedTimer t;
            t.start();
            QProcess print;
            print.start(program, {"--print-pdf", pdf, "--report", QString::number(kind), "--documents", nr});
            if (!print.waitForFinished(-1) || print.exitCode() != 0) {
                std::printf("velmodental --print-pdf failed: %s\n", print.readAllStandardError().constData());
                failed = true;
            }
            process << t.nsecsElapsed() / 1e6;
        };
        const auto timeInProcess = [&] {
            QElapsedTimer t;
            t.start();
            QFile file(pdf + ".inprocess");
            file.open(QIODevice::WriteOnly);
            writePdf(reports.makeReport(kind, ReportArguments::document(type, nr)), file);
            file.close();
            inProcess << t.nsecsElapsed() / 1e6;
        };
        alternately(run, timeProcess, timeInProcess);
    }
    if (failed)
        return;
    const double p = median(process), i = median(inProcess);
    std::printf("%-22s %9.1f ms  in process %7.1f ms  ratio %5.2f\n", name, p, i, p / i);
    QFile::remove(pdf);
    QFile::remove(pdf + ".inprocess");
}

void measure(TfrmQReps &reports, const char *name, int kind, const ReportArguments &arguments)
{
    QList<double> whole, layout, pdf;
    int pages = 0;
    qint64 bytes = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        const ReportDocument document = reports.makeReport(kind, arguments);
        const double laidOut = t.nsecsElapsed() / 1e6;
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        writePdf(document, buffer);
        const double all = t.nsecsElapsed() / 1e6;
        whole << all;
        layout << laidOut;
        pdf << all - laidOut;
        pages = document.pageCount();
        bytes = out.size();
    }
    const Figures w = figures(whole), l = figures(layout), p = figures(pdf);
    std::printf("%-22s %6d %9.1f %9.1f %12.1f %10.1f %9lld\n", name, pages, w.median, w.fastest, l.median, p.median,
                static_cast<long long>(bytes / 1024));
}

}

int main(int argc, char *argv[])
{
    // Painting needs a QGuiApplication; without a display it paints off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString folder = app.arguments().value(1, QDir::tempPath() + "/velmo-bench-reports");
    const std::unique_ptr<TdmAllData> laboratory = openBenchLaboratory(folder);
    TdmAllData &data = *laboratory;
    run().reset(QDate::currentDate());
    if (data.GetRecCount("KUNDEN") == 0) {
        seed(data);
        addDocument(data, TBelegType::btRechnung, 68);
        addDocument(data, TBelegType::btAngebot, 3300);
    }
    const QString invoice = data.db().scalar("SELECT MIN(NR) FROM RECHNUNG").toString();
    const QString quote = data.db().scalar("SELECT MIN(NR) FROM ANGEBOT").toString();

    TfrmQReps reports(data);
    std::printf("%-22s %6s %9s %9s %12s %10s %9s\n", "report", "pages", "median ms", "best ms", "read+layout", "pdf ms", "PDF KiB");
    measure(reports, "invoice (kind 4)", reportkind::Rechnung, ReportArguments::document(TBelegType::btRechnung, invoice));
    measure(reports, "quote (kind 3)", reportkind::Angebot, ReportArguments::document(TBelegType::btAngebot, quote));
    std::printf("\nvelmodental --print-pdf as a process (start, database, report, file) beside the same in process\n");
    measureCommandLine(reports, QDir(folder).absolutePath(), "invoice (kind 4)", reportkind::Rechnung, TBelegType::btRechnung, invoice);
    measureCommandLine(reports, QDir(folder).absolutePath(), "quote (kind 3)", reportkind::Angebot, TBelegType::btAngebot, quote);
    return 0;
}
