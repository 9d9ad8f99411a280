// Times the opening of every list page of the main window on a big laboratory's database.
//
//   bench_lists [folder] [invoices]
//
// The first run generates the database in the folder (customers, technicians, catalogue, and
// invoices, quotes, orders and goodwill cases with positions spread over several years); later
// runs reuse it. Each list is opened five times; the figures are the time until the first rows
// are there (what the user waits for) and, for comparison, the time to read the whole list.
#include "common/localsettings.h"
#include "common/paths.h"
#include "data/datamodule.h"
#include "data/fb/embeddedengine.h"
#include "data/listmodel.h"
#include "shell/mainlists.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

using namespace velmo;

namespace {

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
    for (int c = 1; c <= 3000; ++c)
        db.execute("INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG, TEXT) VALUES (?, ?, ?, 'Buchung')",
                   {c, first.addDays(c % days), (c % 3 ? 1.0 : -1.0) * (5 + c % 50)});
    data.CommitChanges();
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString folder = app.arguments().value(1, QDir::tempPath() + "/velmo-bench");
    const int invoices = app.arguments().value(2, "100000").toInt();
    QDir().mkpath(folder);
    const AppPaths paths = AppPaths::resolve(folder, QString());
    paths.createMissingFolders();
    fb::prepareEmbeddedEngine(folder + "/firebird");
    const bool firstStart = !QFile::exists(paths.dbConfFile());
    TdmAllData data(paths, LocalSettings(paths.settingsFile()).cipherKey());
    data.setFirstStart(firstStart);
    const bool fresh = !QFile::exists(paths.databaseFolder + "velmodental6.fdb");
    data.connect();
    if (fresh || data.GetRecCount("RECHNUNG") == 0) {
        std::printf("Generating %d invoices with positions ...\n", invoices);
        QElapsedTimer t;
        t.start();
        generate(data, invoices);
        std::printf("Generated in %.1f s\n", t.elapsed() / 1000.0);
    }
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
    std::printf("%-12s %10s %14s %10s\n", "list", "rows", "first rows ms", "all ms");
    for (const auto &p : pages) {
        QList<double> firstRows, all;
        int rows = 0;
        for (int run = 0; run < 5; ++run) {
            ListModel model(data);
            QElapsedTimer t;
            t.start();
            model.setQuery(listQuery(p.page, filter));
            firstRows << t.nsecsElapsed() / 1e6;
            model.fetchAll();
            all << t.nsecsElapsed() / 1e6;
            rows = model.rowCount();
        }
        std::sort(firstRows.begin(), firstRows.end());
        std::sort(all.begin(), all.end());
        std::printf("%-12s %10d %14.1f %10.1f\n", p.name, rows, firstRows.at(2), all.at(2));
    }
    std::printf("\n(median of five runs)\n");
    return 0;
}
