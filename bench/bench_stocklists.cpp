// Times the lists of a big laboratory: the price list of 2,000 items from the database to a PDF, and the
// stock snapshot (MATBESTAND) of 5,000 materials with 200,000 goods movements and the stock list made
// from it; five runs each, the median and the fastest.
//
//   bench_stocklists [folder]
//
// The folder gets its own database on the first run (it takes a while to fill); later runs reuse it.
#include "books/stocksnapshot.h"
#include "benchlaboratory.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "data/listreports.h"
#include "reports/printing.h"
#include "reports/tfrmqreps.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace velmo;

namespace {

// The counts below drive both the seeding and the modulo spreading: 200,000 movements over 5,000
// materials give each material 40 movements.
constexpr int kPriceItems = 2000;
constexpr int kMaterials = 5000;
constexpr int kMovements = 200000;

// Fills an empty laboratory in one pass: services get SATZNR 10000 and up with a price in list
// 901, materials get 20000 and up, then the goods movements and invoices that point at those
// materials.
void seed(TdmAllData &data)
{
    fb::Database &db = data.db();
    db.execute("UPDATE LABORDATEN SET NAME = 'Zahnwerk Dentallabor GmbH', FUSSNOTE1OBEN = 'Zahnwerk Dentallabor GmbH'");
    db.execute("INSERT INTO MENGENEINHEITEN (NR, KRZ, BEZEICHNUNG) VALUES (901, 'g', 'Gramm')");
    db.execute("INSERT INTO PREISLST (NR, BEZEICHNUNG, FAKTOR) VALUES (901, 'Kassenpreise', 1)");
    db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME, PLGESETZLICH) VALUES (1, 'DRBEI', 'Hans Beispiel', 901)");
    // One prepared insert serves both services (MATTYP null, no minimum stock or purchase price)
    // and materials (MATTYP i % 5, a minimum stock and a purchase price of 1.5).
    fb::Statement item = db.prepare("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MATTYP, MENR, "
                                    "MINDESTBESTAND, EKPREIS) VALUES (?, ?, ?, ?, 'F', ?, 901, ?, ?)");
    fb::Statement price = db.prepare("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) VALUES (901, ?, ?, ?)");
    for (int i = 0; i < kPriceItems; ++i) {
        const QString nr = QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0'));
        // Example: i = 1234 gives number "L1234", group 2 + 1234 / 400 = 5 and a price of 10 +
        // 1234 % 300 = 44; groups run from 2 to 6, while materials stay in group 1.
        item.execute({10000 + i, nr, 2 + i / 400, QStringLiteral("Leistung %1 mit einer längeren Bezeichnung").arg(i), QVariant(),
                      0.0, 0.0});
        price.execute({10000 + i, nr, 10.0 + i % 300});
    }
    for (int i = 0; i < kMaterials; ++i)
        item.execute({20000 + i, QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0')), 1, QStringLiteral("Material %1").arg(i),
                      i % 5, 10.0 + i % 7, 1.5});
    fb::Statement movement = db.prepare("INSERT INTO WARENEINAUSGANG (ARTIKELSATZNR, DATUM, MENGE, TEXT) VALUES (?, ?, ?, 'Lieferung')");
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 0; i < kMovements; ++i)
        movement.execute({20000 + i % kMaterials, start.addSecs(qint64(i) * 137), 1.0 + i % 4});
    // Invoices using the materials, so that the sums have rows to add.
    for (int d = 0; d < 2000; ++d) {
        const qint64 guid = data.GetBelegGUID();
        data.insertNumberedDocument("INSERT INTO RECHNUNG (KUNDENNR, PREISLISTENNR, PATIENTENNAME, GUID) VALUES (1, 901, 'P', ?)", {guid});
        const QString nr = data.GetBelegNrFromGuid("RECHNUNG", guid);
        // 2,000 invoices of ten positions each; the material index (d * 10 + p) % 5000 wraps every
        // 500 invoices, so each material is billed four times.
        for (int p = 0; p < 10; ++p)
            db.execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) "
                       "VALUES (?, ?, ?, 1, 1, 1, 7, 0)",
                       {nr, p + 1, 20000 + (d * 10 + p) % kMaterials});
    }
    // Commits once, after all the inserts.
    data.CommitChanges();
}

// Runs the work five times and prints the sorted middle run (index 2) and the fastest; the page
// count shown is the last run's, as returned by the work.
void measure(const char *name, const std::function<int()> &work)
{
    QList<double> runs;
    int pages = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        pages = work();
        runs << t.nsecsElapsed() / 1e6;
    }
    std::sort(runs.begin(), runs.end());
    std::printf("%-34s %6d %10.1f %10.1f\n", name, pages, runs.at(runs.size() / 2), runs.first());
}

}

int main(int argc, char *argv[])
{
    // Offscreen painting is chosen only when neither a platform nor a display is set, so an
    // explicit choice wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString folder = app.arguments().value(1, QDir::tempPath() + "/velmo-bench-stocklists");
    const std::unique_ptr<TdmAllData> laboratory = openBenchLaboratory(folder);
    TdmAllData &data = *laboratory;
    run().reset(QDate::currentDate());
    // Movements decide whether the database is already filled; an existing laboratory with
    // movements is reused as it is.
    if (data.GetRecCount("WARENEINAUSGANG") == 0) {
        std::printf("filling the database (once) ...\n");
        seed(data);
    }

    TfrmQReps reports(data);
    std::printf("%-34s %6s %10s %10s\n", "work", "pages", "median ms", "best ms");
    ListArguments priceList;
    // 901 is the price list that seed inserts.
    priceList.number = 901;
    measure("price list of 2,000 items to PDF", [&] {
        const ReportDocument document = reports.makeReport(listkind::Preisliste, ReportArguments::forList(priceList));
        QByteArray out;
        // The PDF goes into memory, so disk writes stay out of the timing.
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        writePdf(document, buffer);
        return document.pageCount();
    });
    // The snapshot yields no pages, so its row shows 0.
    measure("stock snapshot (MATBESTAND)", [&] {
        MaterialStockSnapshot(data).make(data.sessionGuid());
        return 0;
    });
    measure("stock list (snapshot + layout)", [&] {
        return reports.makeReport(listkind::Bestandsliste, ReportArguments::forList({})).pageCount();
    });
    return 0;
}
