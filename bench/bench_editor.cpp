// Times what the document editor does while a laboratory types a long document: entering positions through
// the editing session (each with its two material combinations) and saving the document with its totals and
// its XML file.
//
//   bench_editor [folder] [positions]
//
// The folder gets a database of its own with a catalogue of 200 items (each with two material rules) and a
// price list; the document is entered and saved five times; the figures are medians.
#include "common/localsettings.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "data/fb/embeddedengine.h"
#include "documents/documentsession.h"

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
    return 0;
}
