// Times what the document editor does while a laboratory types a long document: entering positions through
// the editing session (each with its two material combinations) and saving the document with its totals and
// its XML file.
//
//   bench_editor [folder] [positions]
//
// The folder gets a database of its own with a catalogue of 200 items (each with two material rules) and a
// price list; the document is entered and saved five times; the figures are medians.
//
// Saving is bound by the disk: the commit waits until the database file is written (forced writes). So a save
// of 20 positions is measured against its floor, the same statements in one EXECUTE BLOCK and its commit,
// the two alternately, 40 times each. Goal: ratio <= 1.1.
#include "benchtiming.h"
#include "common/localsettings.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "data/fb/embeddedengine.h"
#include "documents/belegstore.h"
#include "documents/documentsession.h"
#include "documents/position.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace velmo;

namespace {

constexpr int kCustomer = 101;
constexpr int kPriceList = 101;
constexpr int kItems = 200;

// Answers every combination question with the item's two materials.
struct TakeTheMaterials : DocumentChooser
{
    int chooseCatalogueRecord(const QString &) override { return 0; }
    int chooseTechnician(const QString &) override { return 0; }
    Combinations chooseCombinations(TKombiType kind, int, const QString &, const QString &) override
    {
        return kind == TKombiType::ktMatKombi ? Combinations{true, {kItems + 1, kItems + 2}, 0} : Combinations{};
    }
    Deletion askWhatToDelete() override { return Deletion::Cancelled; }
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

void makeCatalogue(TdmAllData &data)
{
    fb::Database &db = data.db();
    db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME, KZVNR, ZANR) VALUES (?, 'DRX', 'Dr. X', '12345', '678')", {kCustomer});
    db.execute("INSERT INTO PREISLST (NR, BEZEICHNUNG, FAKTOR, BEL2PL, BEL2FAKTOR, PRIVATPL, PRIVATFAKTOR, MATERIALPL, "
               "MATERIALFAKTOR) VALUES (?, 'Kasse', 1, 99999, 0, 99999, 0, 99999, 0)", {kPriceList});
    fb::Statement item = db.prepare("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MWSTSATZ, KOMBI) "
                                    "VALUES (?, ?, ?, ?, 'F', ?, ?)");
    fb::Statement price = db.prepare("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) VALUES (?, ?, ?, ?)");
    fb::Statement rule = db.prepare("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)");
    for (int i = 1; i <= kItems + 2; ++i) {
        const bool material = i > kItems;
        const QString nr = material ? QStringLiteral("M%1").arg(i) : QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        item.execute({i, nr, material ? 1 : 2, QStringLiteral("Leistung %1").arg(i), material ? 7 : 19, material ? 0 : 2});
        price.execute({kPriceList, i, nr, 10.0 + i * 0.125});
        if (!material) {
            rule.execute({i, kItems + 1});
            rule.execute({i, kItems + 2});
        }
    }
    data.CommitChanges();
}

PositionList twentyPositions()
{
    PositionList list;
    for (int i = 0; i < 20; ++i) {
        TPosition p;
        p.bebSatzNr = 1 + i;
        p.nr = QStringLiteral("%1").arg(p.bebSatzNr, 4, 10, QChar('0'));
        p.menge = 1;
        p.einzelpreis = 70.0 + p.bebSatzNr;
        p.preis = p.menge * p.einzelpreis;
        p.mwstSatz = 7;
        list.positions() << p;
    }
    return list;
}

// A new quote of 20 positions stored by the program, against the same statements in one block.
void benchSaveAgainstFloor(TdmAllData &data)
{
    constexpr int kRuns = 40;
    QList<double> program, floor, commits;
    const PositionList positions = twentyPositions();
    const QString block = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE NR VARCHAR(20); DECLARE I INTEGER = 0; BEGIN "
        "INSERT INTO ANGEBOT (KUNDENNR, PREISLISTENNR, PATIENTENNAME, ANGELEGTVON, GUID) "
        "VALUES (%1, %2, 'Bench', 1, GEN_ID(GEN_BELEGGUID, 1)) RETURNING NR INTO :NR; "
        "DELETE FROM POSITIONEN WHERE BELEGNR = :NR; "
        "WHILE (I < 20) DO BEGIN I = I + 1; "
        "INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, TECHNIKERNR, HINWEIS, EINZELPREIS, PREIS, STATUS, "
        "ISTREKLAMIERT, KOMBISATZNR, MWSTSATZ) VALUES (:NR, :I, :I, 1, NULL, '', 70.0 + :I, 70.0 + :I, 0, 'F', "
        "1000 + :I, 7); END "
        "EXECUTE PROCEDURE SP_UPD_ANGEBOT_SUMMEN(:NR); END").arg(kCustomer).arg(kPriceList);
    for (int run = 0; run < kRuns; ++run) {
        const auto timeProgram = [&] {
            TBelegHeader header;
            header.kundenNr = kCustomer;
            header.preislistenNr = kPriceList;
            header.patientenName = QStringLiteral("Bench %1").arg(run);
            QElapsedTimer t;
            t.start();
            BelegStore(data, TBelegType::btAngebot, 1).save(header, positions);
            program << t.nsecsElapsed() / 1e6;
        };
        const auto timeFloor = [&] {
            QElapsedTimer t;
            t.start();
            data.db().execute(block);
            data.CommitChanges();
            floor << t.nsecsElapsed() / 1e6;
        };
        alternately(run, timeProgram, timeFloor);
        data.db().execute("UPDATE LABORDATEN SET NAME = NAME");
        QElapsedTimer t;
        t.start();
        data.CommitChanges();
        commits << t.nsecsElapsed() / 1e6;
    }
    const double p = median(program), f = median(floor);
    std::printf("%-32s %8.2f ms  floor %.2f ms  ratio %.2f  (goal <= 1.10; a commit alone: %.2f ms)\n",
                "saving 20 positions", p, f, p / f, median(commits));
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("benchwork/editor")).absolutePath();
    const int positions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const AppPaths paths = AppPaths::resolve(folder, QString());
    paths.createMissingFolders();
    fb::prepareEmbeddedEngine(folder + "/firebird");
    TdmAllData data(paths, LocalSettings(paths.settingsFile()).cipherKey());
    data.setFirstStart(true);
    data.connect();
    makeCatalogue(data);
    run().reset(QDate::currentDate());
    run().rights.setValue(QStringLiteral("RECHNUNGEN"), QStringLiteral("11"));

    QList<double> perPosition, perSave;
    for (int round = 0; round < 5; ++round) {
        TakeTheMaterials chooser;
        DocumentSession session(data, TBelegType::btRechnung, chooser);
        session.startNew(kCustomer, kPriceList);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < positions; ++i)
            session.enterCatalogueNumber(i, QStringLiteral("%1").arg(i % kItems + 1, 4, 10, QLatin1Char('0')));
        perPosition << t.nsecsElapsed() / 1e6 / positions;
        TBelegHeader header = session.header();
        header.kundenNr = kCustomer;
        header.preislistenNr = kPriceList;
        t.restart();
        session.save(header);
        perSave << t.nsecsElapsed() / 1e6;
    }
    std::printf("%d positions, each with 2 combination rows\n", positions);
    std::printf("%-32s %8.3f ms\n", "entering one position", median(perPosition));
    std::printf("%-32s %8.2f ms  (header, positions, totals, XML file)\n", "saving the document", median(perSave));
    benchSaveAgainstFloor(data);
    return 0;
}
