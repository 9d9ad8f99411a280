// Times the opening of every list page of the main window on a big laboratory's database, and what
// the laboratory waits for beside it: saving a document of 20 positions and finding the last collective
// invoice.
//
//   bench_lists [folder] [invoices]
//
// The first run generates the database in the folder (customers, technicians, catalogue, and
// invoices, quotes, orders and goodwill cases with positions spread over several years); later
// runs reuse it. Each list is opened five times; the figures are the time until the first rows
// are there (what the user waits for) and the time to read the whole list, beside the time the engine
// itself needs for the same query (EXECUTE BLOCK … FOR SELECT … INTO … DO, nothing leaves the engine),
// and their ratio. The save is measured the same way: the program's store against the same statements
// run as one EXECUTE BLOCK.
#include "common/localsettings.h"
#include "benchlaboratory.h"
#include "common/paths.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "data/listmodel.h"
#include "data/fb/eventlistener.h"
#include "documents/belegstore.h"
#include "documents/position.h"
#include "shell/mainlists.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <malloc.h>
#include <cstdio>

using namespace velmo;

namespace {

// Every invoice of a past month was printed in that month's collective invoice, on its last day.
void markCollectiveInvoices(TdmAllData &data)
{
    const QDate month(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    data.db().execute("UPDATE RECHNUNG SET SRGEDRUCKTAMUM = CAST(DATEADD(-1 DAY TO DATEADD(1 MONTH TO "
                      "(ANGELEGTAM - EXTRACT(DAY FROM ANGELEGTAM) + 1))) AS TIMESTAMP) "
                      "WHERE ANGELEGTAM < ? AND SRGEDRUCKTAMUM IS NULL",
                      {month});
    data.CommitChanges();
}

void generate(TdmAllData &data, int invoices)
{
    fb::Database &db = data.db();
    QRandomGenerator random(42);
    constexpr int kCustomers = 400;
    for (int k = 1; k <= kCustomers; ++k)
        db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME, ORT, KZVNR, ZANR) VALUES (?, ?, ?, 'Musterstadt', ?, ?)",
                   {k, QStringLiteral("K%1").arg(k, 4, 10, QChar('0')), QStringLiteral("Dr. Zahnarzt %1").arg(k),
                    QString::number(10000 + k), k % 7 ? QString::number(20000 + k) : QString()});
    for (int t = 1; t <= 20; ++t)
        db.execute("INSERT INTO TECHNIKER (NR, KRZ, NAME) VALUES (?, ?, ?)", {t, QStringLiteral("T%1").arg(t), QStringLiteral("Techniker %1").arg(t)});
    for (int b = 1; b <= 300; ++b)
        db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, PREIS, MWSTSATZ) VALUES (?, ?, ?, ?, ?, ?)",
                   {b, QStringLiteral("%1").arg(b, 4, 10, QChar('0')), b <= 60 ? 1 : 2, QStringLiteral("Leistung %1").arg(b),
                    10.0 + b, b <= 60 ? 19.0 : 7.0});
    data.CommitChanges();

    const struct {
        const char *table;
        char prefix;
        int share; // per 100 invoices
    } kinds[] = {{"RECHNUNG", 'R', 100}, {"ANGEBOT", 'K', 20}, {"AUFTRAG", 'A', 30}, {"KULANZ", 'U', 2}};
    fb::Statement position = db.prepare("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
    const QDate first = QDate::currentDate().addYears(-6);
    const int days = int(first.daysTo(QDate::currentDate()));
    for (const auto &kind : kinds) {
        const int count = invoices * kind.share / 100;
        fb::Statement header = db.prepare(QStringLiteral("INSERT INTO %1 (NR, KUNDENNR, PREISLISTENNR, PATIENTENNAME, ANGELEGTAM, NETTOSUMME) "
                                                         "VALUES (?, ?, 1, ?, ?, ?)").arg(QLatin1String(kind.table)));
        // Invoices of past months were printed in the month's collective invoice.
        QHash<QDate, int> perDay;
        for (int i = 0; i < count; ++i) {
            const QDate day = first.addDays(days * qint64(i) / std::max(1, count));
            const QString nr = QString(QChar(kind.prefix)) + day.toString("yyyyMMdd") + QStringLiteral("%1").arg(++perDay[day], 3, 10, QChar('0'));
            const int lines = 1 + int(random.bounded(5));
            double net = 0;
            for (int p = 1; p <= lines; ++p) {
                const int beb = 1 + int(random.bounded(300));
                const double price = 10.0 + beb;
                net += price;
                position.execute({nr, p, beb, 1.0, price, price, beb <= 60 ? 19.0 : 7.0});
            }
            header.execute({nr, 1 + int(random.bounded(kCustomers)), QStringLiteral("Patient %1").arg(i), day, net});
            if (i % 5000 == 4999) {
                data.CommitChanges();
                std::printf("  %s: %d of %d\n", kind.table, i + 1, count);
                std::fflush(stdout);
            }
        }
        data.CommitChanges();
    }
    markCollectiveInvoices(data);
    for (int c = 1; c <= 3000; ++c)
        db.execute("INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG, TEXT) VALUES (?, ?, ?, 'Buchung')",
                   {c, first.addDays(c % days), (c % 3 ? 1.0 : -1.0) * (5 + c % 50)});
    data.CommitChanges();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The same SELECT run inside the engine: every row is read into variables there, none is sent.
QString engineBlock(fb::Database &db, const ListQuery &query)
{
    const QString sql = query.sql(-1, false);
    const QStringList types = db.prepare(sql).columnTypes();
    QStringList declarations, into;
    for (int i = 0; i < types.size(); ++i) {
        declarations << QStringLiteral("DECLARE V%1 %2;").arg(i).arg(types.at(i));
        into << QStringLiteral(":V%1").arg(i);
    }
    QString block = QStringLiteral("EXECUTE BLOCK AS %1 BEGIN FOR %2 INTO %3 DO BEGIN END END")
                        .arg(declarations.join(' '), sql, into.join(", "));
    // The block takes no parameters: the list's values go in as literals of the benchmark's own making.
    for (const QVariant &param : query.params)
        block.replace(block.indexOf('?'), 1, QStringLiteral("DATE '%1'").arg(param.toDate().toString(Qt::ISODate)));
    return block;
}

PositionList twentyPositions()
{
    PositionList list;
    for (int i = 0; i < 20; ++i) {
        TPosition p;
        p.bebSatzNr = 61 + i;
        p.nr = QStringLiteral("%1").arg(p.bebSatzNr, 4, 10, QChar('0'));
        p.menge = 1 + i % 3;
        p.einzelpreis = 10.0 + p.bebSatzNr;
        p.preis = p.menge * p.einzelpreis;
        p.mwstSatz = 7;
        list.positions() << p;
    }
    return list;
}

// A new quote of 20 positions stored by the program, against the same statements inside the engine.
void benchSave(TdmAllData &data)
{
    constexpr int kRuns = 40;
    QList<double> program, engine;
    const PositionList positions = twentyPositions();
    for (int run = 0; run < kRuns; ++run) {
        TBelegHeader header;
        header.kundenNr = 1 + run;
        header.preislistenNr = 1;
        header.patientenName = QStringLiteral("Bench %1").arg(run);
        QElapsedTimer t;
        t.start();
        BelegStore(data, TBelegType::btAngebot, 1).save(header, positions);
        program << t.nsecsElapsed() / 1e6;
    }
    const QString block = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE NR VARCHAR(20); DECLARE I INTEGER = 0; BEGIN "
        "INSERT INTO ANGEBOT (KUNDENNR, PREISLISTENNR, PATIENTENNAME, ANGELEGTVON, GUID) "
        "VALUES (1, 1, 'Bench', 1, GEN_ID(GEN_BELEGGUID, 1)) RETURNING NR INTO :NR; "
        "DELETE FROM POSITIONEN WHERE BELEGNR = :NR; "
        "WHILE (I < 20) DO BEGIN I = I + 1; "
        "INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, TECHNIKERNR, HINWEIS, EINZELPREIS, PREIS, STATUS, "
        "ISTREKLAMIERT, KOMBISATZNR, MWSTSATZ) VALUES (:NR, :I, 60 + :I, 1, NULL, '', 70.0 + :I, 70.0 + :I, 0, 'F', "
        "1000 + :I, 7); END "
        "EXECUTE PROCEDURE SP_UPD_ANGEBOT_SUMMEN(:NR); END");
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        data.db().execute(block);
        data.CommitChanges();
        engine << t.nsecsElapsed() / 1e6;
    }
    // Both include the commit, which waits for the disk (forced writes): alone it takes this long.
    QList<double> commits;
    for (int run = 0; run < kRuns; ++run) {
        data.db().execute("UPDATE LABORDATEN SET NAME = NAME");
        QElapsedTimer t;
        t.start();
        data.CommitChanges();
        commits << t.nsecsElapsed() / 1e6;
    }
    const double p = median(program), e = median(engine);
    std::printf("\n%-28s %10.2f ms  engine %8.2f ms  ratio %5.2f  (a commit alone: %.2f ms)\n", "save of 20 positions", p,
                e, p / e, median(commits));
}

// From the commit on another connection to the signal of the listening one.
void benchEventDelivery(TdmAllData &data, const AppPaths &paths)
{
    TdmAllData other(paths, LocalSettings(paths.settingsFile()).cipherKey());
    other.connect();
    fb::EventListener listener(data.db(), {changeEventOf("KASSENBUCH")});
    QCoreApplication::processEvents();  // the engine's first answer: the counts so far
    QList<double> times;
    const int first = data.db().scalar("SELECT COALESCE(MAX(SATZNR), 0) FROM KASSENBUCH").toInt() + 1;
    for (int run = 0; run < 20; ++run) {
        QEventLoop loop;
        QObject::connect(&listener, &fb::EventListener::eventPosted, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        other.db().execute("INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG, TEXT) VALUES (?, CURRENT_DATE, 1, 'Ereignis')",
                           {first + run});
        QElapsedTimer t;
        t.start();
        other.CommitChanges();
        loop.exec();
        times << t.nsecsElapsed() / 1e6;
    }
    other.db().execute("DELETE FROM KASSENBUCH WHERE SATZNR >= ?", {first});
    other.CommitChanges();
    std::printf("%-28s %10.2f ms  (commit on one connection to the signal on the other)\n", "change announced", median(times));
}

void benchLastCollectiveInvoice(TdmAllData &data)
{
    QList<double> times;
    for (int run = 0; run < 20; ++run) {
        QElapsedTimer t;
        t.start();
        data.db().scalar("SELECT MAX (SRGEDRUCKTAMUM) FROM RECHNUNG");
        times << t.nsecsElapsed() / 1e6;
    }
    std::printf("%-28s %10.2f ms  (%s)\n", "last collective invoice", median(times),
                qPrintable(data.db().prepare("SELECT MAX (SRGEDRUCKTAMUM) FROM RECHNUNG").plan()));
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString folder = app.arguments().value(1, QDir::tempPath() + "/velmo-bench");
    const int invoices = app.arguments().value(2, "100000").toInt();
    const std::unique_ptr<TdmAllData> laboratory = openBenchLaboratory(folder);
    TdmAllData &data = *laboratory;
    if (data.GetRecCount("RECHNUNG") == 0) {
        std::printf("Generating %d invoices with positions ...\n", invoices);
        QElapsedTimer t;
        t.start();
        generate(data, invoices);
        std::printf("Generated in %.1f s\n", t.elapsed() / 1000.0);
    }
    if (data.db().scalar("SELECT COUNT(*) FROM RECHNUNG WHERE SRGEDRUCKTAMUM IS NOT NULL").toInt() == 0)
        markCollectiveInvoices(data);  // a database of an earlier run of the benchmark
    std::printf("Database: %d invoices, %d positions\n\n", data.GetRecCount("RECHNUNG"), data.GetRecCount("POSITIONEN"));

    ListFilter filter;
    filter.recentDays = 0;
    filter.today = QDate::currentDate();
    filter.cashBookFrom = QDate::currentDate().addYears(-10);
    filter.cashBookTo = QDate::currentDate();
    const struct {
        ListPage page;
        const char *name;
    } pages[] = {{ListPage::Kunden, "Kunden"},       {ListPage::Techniker, "Techniker"}, {ListPage::Angebote, "Angebote"},
                 {ListPage::Auftraege, "Auftraege"}, {ListPage::Rechnungen, "Rechnungen"}, {ListPage::Kulanzen, "Kulanzen"},
                 {ListPage::Briefe, "Briefe"},       {ListPage::Kassenbuch, "Kassenbuch"}};
    std::printf("%-12s %10s %14s %10s %10s %10s %7s %7s %9s\n", "list", "rows", "first rows ms", "all ms", "cursor ms",
                "engine ms", "ratio", "cursor", "bytes/row");
    for (const auto &p : pages) {
        QList<double> firstRows, all, cursorOnly, engine;
        int rows = 0;
        double bytesPerRow = 0;
        const QString block = engineBlock(data.db(), listQuery(p.page, filter));
        for (int run = 0; run < 5; ++run) {
            const size_t heapBefore = mallinfo2().uordblks;
            ListModel model(data);
            QElapsedTimer t;
            t.start();
            model.setQuery(listQuery(p.page, filter));
            firstRows << t.nsecsElapsed() / 1e6;
            model.fetchAll();
            all << t.nsecsElapsed() / 1e6;
            rows = model.rowCount();
            // What the whole list holds on the heap, per row.
            bytesPerRow = rows > 0 ? double(mallinfo2().uordblks - heapBefore) / rows : 0;
            t.restart();
            // The wrapper alone: the rows read as they come, without the list's model.
            fb::Statement statement = data.db().prepare(listQuery(p.page, filter).sql(-1, false));
            for (fb::Cursor cursor = statement.open(listQuery(p.page, filter).params); cursor.next();) {
            }
            cursorOnly << t.nsecsElapsed() / 1e6;
            t.restart();
            data.db().execute(block);
            engine << t.nsecsElapsed() / 1e6;
        }
        const double e = std::max(0.001, median(engine));
        std::printf("%-12s %10d %14.1f %10.1f %10.1f %10.1f %7.2f %7.2f %9.0f\n", p.name, rows, median(firstRows),
                    median(all), median(cursorOnly), median(engine), median(all) / e, median(cursorOnly) / e, bytesPerRow);
    }
    benchSave(data);
    benchLastCollectiveInvoice(data);
    benchEventDelivery(data, AppPaths::resolve(folder, QString()));
    std::printf("\n(median of several runs; ratio = list / engine, cursor = wrapper alone / engine)\n");
    return 0;
}
