// Times what the user waits for in the lists of a big laboratory, each beside its reference in the same run:
//
//  - a whole list (read to its last row into the list's model) against the bare fetch of the same SELECT
//    through the client API (fetchNext into the message buffer, nothing kept): the floor for any client.
//    Goal: ratio <= 1.15.
//  - the first page of each list page as painted (the main window's page with its grid, columns fitted, grabbed
//    off screen into a pixmap) beside the model's first rows alone. Goal: <= 16 ms (one frame).
//  - every condition of the extended document search, the time until the found list has its first rows.
//    Goal: <= 10 ms.
//
//   bench_lists [folder] [invoices] [lists|pages|searches]
//
// The first run generates the database in the folder (customers, technicians, catalogue, and invoices,
// quotes, orders and goodwill cases with positions spread over several years); later runs reuse it. The
// two sides of a comparison run alternately, seven times each; the figures are medians. The engine's own time
// for the whole list (EXECUTE BLOCK … FOR SELECT … INTO … DO, nothing leaves the engine) is shown beside.
#include "common/localsettings.h"
#include "benchlaboratory.h"
#include "benchtiming.h"
#include "common/paths.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "data/listmodel.h"
#include "data/fb/eventlistener.h"
#include "documents/documentsearch.h"
#include "shell/mainlists.h"
#include "shell/ui/listpage.h"

#include <QApplication>
#include <QLocale>
#include <QPixmap>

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

// Some positions are the patient's share (STATUS 1) or under complaint, as in a laboratory's invoices: the
// first position of every 40th invoice and of every 250th.
void markSharesAndComplaints(TdmAllData &data)
{
    data.db().execute("UPDATE POSITIONEN SET STATUS = 1 WHERE POSNR = 1 AND BELEGNR STARTING WITH 'R' "
                      "AND MOD(CAST(SUBSTRING(BELEGNR FROM 10) AS INTEGER), 40) = 7");
    data.db().execute("UPDATE POSITIONEN SET ISTREKLAMIERT = 'T' WHERE POSNR = 1 AND BELEGNR STARTING WITH 'R' "
                      "AND MOD(CAST(SUBSTRING(BELEGNR FROM 10) AS INTEGER), 250) = 11");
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
    markSharesAndComplaints(data);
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

constexpr int kRuns = 11;

ListFilter wholeLists()
{
    ListFilter filter;
    filter.recentDays = 0;
    filter.today = QDate::currentDate();
    filter.cashBookFrom = QDate::currentDate().addYears(-10);
    filter.cashBookTo = QDate::currentDate();
    return filter;
}

const struct {
    ListPage page;
    const char *name;
} kPages[] = {{ListPage::Kunden, "Kunden"},       {ListPage::Techniker, "Techniker"}, {ListPage::Angebote, "Angebote"},
              {ListPage::Auftraege, "Auftraege"}, {ListPage::Rechnungen, "Rechnungen"}, {ListPage::Kulanzen, "Kulanzen"},
              {ListPage::Briefe, "Briefe"},       {ListPage::Kassenbuch, "Kassenbuch"},
              {ListPage::OffenePosten, "OffenePosten"}};

// Whole lists against the bare fetch of the same statement, alternately.
void benchWholeLists(TdmAllData &data)
{
    std::printf("Whole lists (goal: ratio <= 1.15 against the bare fetch)\n");
    std::printf("%-12s %8s %10s %10s %7s %10s %10s %7s %10s %9s\n", "list", "rows", "list ms", "fetch ms", "ratio",
                "list cpu", "fetch cpu", "ratio", "engine ms", "bytes/row");
    const ListFilter filter = wholeLists();
    for (const auto &p : kPages) {
        const ListQuery query = listQuery(p.page, filter);
        QList<double> whole, bare, wholeCpu, bareCpu, engine;
        int rows = 0;
        double bytesPerRow = 0;
        const QString block = engineBlock(data.db(), query);
        for (int run = 0; run < kRuns; ++run) {
            const auto timeList = [&] {
                const size_t heapBefore = mallinfo2().uordblks;
                ListModel model(data);
                Stopwatch t;
                model.setQuery(query);
                model.fetchAll();
                whole << t.wallMs();
                wholeCpu << t.cpuMs();
                rows = model.rowCount();
                bytesPerRow = rows > 0 ? double(mallinfo2().uordblks - heapBefore) / rows : 0;
            };
            const auto timeFetch = [&] {
                Stopwatch t;
                fb::Statement statement = data.db().prepare(query.sql(-1, false));
                fb::Cursor cursor = statement.open(query.params);
                while (cursor.nextMessage()) {
                }
                bare << t.wallMs();
                bareCpu << t.cpuMs();
            };
            alternately(run, timeList, timeFetch);
            Stopwatch t;
            data.db().execute(block);
            engine << t.wallMs();
        }
        const double l = median(whole), b = std::max(0.001, median(bare));
        const double lc = median(wholeCpu), bc = std::max(0.001, median(bareCpu));
        std::printf("%-12s %8d %10.1f %10.1f %7.2f %10.1f %10.1f %7.2f %10.1f %9.0f\n", p.name, rows, l, b, l / b, lc, bc,
                    lc / bc, median(engine), bytesPerRow);
    }
}

// The first page of each list page until it is painted, beside the model's first rows alone.
void benchFirstPages(TdmAllData &data)
{
    std::printf("\nFirst page as painted (goal: <= 16 ms; page 1280 x 860, grabbed off screen)\n");
    std::printf("%-12s %12s %10s %10s %7s\n", "list", "painted ms", "cpu ms", "model ms", "ratio");
    const ListFilter filter = wholeLists();
    for (const auto &p : kPages) {
        const ListQuery query = listQuery(p.page, filter);
        ListPageWidget page(p.page, QLatin1String(p.name), QLatin1String(p.name), data);
        page.resize(1280, 860);
        page.show();
        page.model()->setQuery(query);
        page.grab();  // fonts and styles loaded once, as in the running program
        QList<double> painted, paintedCpu, model;
        for (int run = 0; run < kRuns; ++run) {
            const auto timePage = [&] {
                Stopwatch t;
                page.model()->setQuery(query);
                const QPixmap shown = page.grab();
                painted << t.wallMs();
                paintedCpu << t.cpuMs();
            };
            const auto timeModel = [&] {
                ListModel alone(data);
                Stopwatch t;
                alone.setQuery(query);
                model << t.wallMs();
            };
            alternately(run, timePage, timeModel);
        }
        const double s = median(painted), m = std::max(0.001, median(model));
        std::printf("%-12s %12.1f %10.1f %10.1f %7.2f\n", p.name, s, median(paintedCpu), m, s / m);
    }
}

// Every condition of the extended invoice search: the time until the list has its first rows.
void benchSearches(TdmAllData &data)
{
    std::printf("\nExtended search of invoices, first rows of the found list (goal: <= 10 ms)\n");
    std::printf("%-34s %8s %10s %8s %7s  %s\n", "condition", "rows", "ms", "cpu ms", "/ goal", "plan");
    const QDate middle = QDate::currentDate().addYears(-3);
    const auto criteria = [](auto set) {
        DocumentSearchCriteria c;
        c.mode = DocumentSearchCriteria::ListMode::Criteria;
        set(c);
        return c;
    };
    const struct {
        const char *name;
        DocumentSearchCriteria criteria;
    } searches[] = {
        {"all (not on a collective invoice)", DocumentSearchCriteria::plain()},
        {"number starts with", DocumentSearchCriteria::plain(QStringLiteral("R") + QDate::currentDate().toString("yyyyMM"))},
        {"created from .. to (a month)", criteria([&](auto &c) { c.datumVon = middle; c.datumBis = middle.addMonths(1); })},
        {"created from", criteria([&](auto &c) { c.datumVon = middle; })},
        {"created to", criteria([&](auto &c) { c.datumBis = middle; })},
        {"customer from .. to", criteria([](auto &c) { c.kundeVon = "K0100"; c.kundeBis = "K0102"; })},
        {"customer from", criteria([](auto &c) { c.kundeVon = "K0398"; })},
        {"customer to", criteria([](auto &c) { c.kundeBis = "K0002"; })},
        {"patient from .. to", criteria([](auto &c) { c.patientVon = "Patient 5000"; c.patientBis = "Patient 5000z"; })},
        {"patient from", criteria([](auto &c) { c.patientVon = "Patient 99998"; })},
        {"patient to", criteria([](auto &c) { c.patientBis = "Patient 10"; })},
        {"on a collective invoice", criteria([](auto &c) { c.sammelrechnungGedruckt = TriState::Yes; })},
        {"not on a collective invoice", criteria([](auto &c) { c.sammelrechnungGedruckt = TriState::No; })},
        {"with patient's share", criteria([](auto &c) { c.mitEigenanteil = TriState::Yes; })},
        {"without patient's share", criteria([](auto &c) { c.mitEigenanteil = TriState::No; })},
        {"with complaints", criteria([](auto &c) { c.mitReklamiert = TriState::Yes; })},
        {"without complaints", criteria([](auto &c) { c.mitReklamiert = TriState::No; })},
    };
    double worst = 0;
    for (const auto &s : searches) {
        const ListQuery query = documentListQuery(TBelegType::btRechnung, s.criteria);
        QList<double> times, cpu;
        int rows = 0;
        for (int run = 0; run < kRuns; ++run) {
            ListModel model(data);
            Stopwatch t;
            model.setQuery(query);
            times << t.wallMs();
            cpu << t.cpuMs();
            rows = model.rowCount();
        }
        const double m = median(times);
        worst = std::max(worst, m);
        std::printf("%-34s %8d %10.2f %8.2f %7.2f  %s\n", s.name, rows, m, median(cpu), m / 10.0,
                    qPrintable(data.db().prepare(query.sql()).plan().replace(QLatin1Char('\n'), QLatin1Char(' '))));
    }
    std::printf("%-34s %8s %10.2f %8s %7.2f\n", "slowest condition", "", worst, "", worst / 10.0);
}

}

int main(int argc, char *argv[])
{
    // The list page is painted off screen when there is no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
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
    if (data.db().scalar("SELECT COUNT(*) FROM POSITIONEN WHERE STATUS = 1").toInt() == 0)
        markSharesAndComplaints(data);  // the same
    std::printf("Database: %d invoices, %d positions\n\n", data.GetRecCount("RECHNUNG"), data.GetRecCount("POSITIONEN"));

    // One part alone when named (for a profile of it), else all.
    const QString part = app.arguments().value(3);
    if (part.isEmpty() || part == QLatin1String("lists"))
        benchWholeLists(data);
    if (part.isEmpty() || part == QLatin1String("pages"))
        benchFirstPages(data);
    if (part.isEmpty() || part == QLatin1String("searches"))
        benchSearches(data);
    if (part.isEmpty()) {
        std::printf("\n");
        benchLastCollectiveInvoice(data);
        benchEventDelivery(data, AppPaths::resolve(folder, QString()));
    }
    std::printf("\n(medians of %d runs, the two sides of each comparison alternately)\n", kRuns);
    return 0;
}
