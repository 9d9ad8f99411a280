/*
 * Builds price-list settings and database rows for the price-list tests, and reads back what the
 * price lists hold. The free functions build a TPreislisteData that is handed to
 * PriceListFixture::createList, which runs PriceListGenerator on it. PriceListFixture writes
 * catalogue items and bare list rows with SQL and commits after each write, so the code under test
 * sees them. stored() reads the result back as text. RefusedPriceOfM1 puts a trigger on PREISE for
 * as long as the object lives, so a test can watch a price write fail.
 */
#include "support/pricelists.h"
#include "catalogue/pricelistgenerator.h"
#include "common/progress.h"

namespace velmo::test {

TPreislisteData priceListSettings(const QString &name, int belSource, double belPercent, int privatSource,
                                  double privatPercent, int materialSource, double materialPercent)
{
    TPreislisteData s;
    s.Bez = name;
    s.iBELPLNr = belSource;
    s.dBELFaktor = belPercent;
    s.iPrivatPLNr = privatSource;
    s.dPrivatFaktor = privatPercent;
    s.iMaterialPLNr = materialSource;
    s.dMaterialFaktor = materialPercent;
    return s;
}

// All three kinds (BEL, private, material) take the base prices as their source, each with its own
// percentage.
TPreislisteData priceListFromBasePrices(const QString &name, double bel, double privat, double material)
{
    return priceListSettings(name, kSourceBasePrices, bel, kSourceBasePrices, privat, kSourceBasePrices, material);
}

int priceSource(const QString &source, int sourceList)
{
    // The comparisons are exact and case-sensitive: "Basis" gives kSourceBasePrices, "basis" or
    // "3" give `sourceList` unchanged.
    if (source == QLatin1String("Basis"))
        return kSourceBasePrices;
    if (source == QLatin1String("Download"))
        return kSourceDownload;
    return sourceList;
}

RefusedPriceOfM1::RefusedPriceOfM1(TdmAllData &data) : m_data(data)
{
    fb::Database &db = m_data.db();
    db.execute(QStringLiteral("CREATE EXCEPTION E_TEST_PREIS 'Preis abgelehnt'"));
    // The trigger fires before every insert or update of PREISE, but only on a row for M1 that
    // carries a price: a row for M1 with a NULL price still passes.
    db.execute(QStringLiteral("CREATE TRIGGER PREISE_TEST_FAIL FOR PREISE BEFORE INSERT OR UPDATE AS BEGIN "
                              "IF (NEW.BEBNR = 'M1' AND NEW.PREIS IS NOT NULL) THEN EXCEPTION E_TEST_PREIS; END"));
    // The exception and the trigger must be committed before another transaction meets them.
    m_data.CommitChanges();
}

RefusedPriceOfM1::~RefusedPriceOfM1()
{
    // The trigger goes first because it refers to the exception, which cannot be dropped while it
    // is still in use.
    m_data.db().execute(QStringLiteral("DROP TRIGGER PREISE_TEST_FAIL"));
    m_data.db().execute(QStringLiteral("DROP EXCEPTION E_TEST_PREIS"));
    m_data.CommitChanges();
}

int PriceListFixture::addItem(const QString &nr, int group, const QVariant &istPrivat, double price)
{
    // Record numbers come from this object's own counter, not from a generator: 1, 2, 3 … for as
    // long as the object lives, whatever the table holds.
    const int satzNr = m_nextSatzNr++;
    m_data.db().execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PREIS, "
                                       "MWSTSATZ, KOMBI, KNKOMBI, ANZAHLINPOS) VALUES (?, ?, ?, ?, ?, ?, 7, 0, 0, 0)"),
                        {satzNr, nr, group, QStringLiteral("Leistung ") + nr, istPrivat, price});
    // Each item is committed at once, so that the code under test, reading through the same data
    // module, finds it.
    m_data.CommitChanges();
    return satzNr;
}

void PriceListFixture::standardItems()
{
    addItem(QStringLiteral("B1"), 2, QStringLiteral("F"), 100.00);
    addItem(QStringLiteral("P1"), 3, QStringLiteral("T"), 200.00);
    addItem(QStringLiteral("M1"), 1, QStringLiteral("F"), 50.00);
    addItem(QStringLiteral("MP1"), 1, QStringLiteral("T"), 8.00);
    addItem(QStringLiteral("BN"), 4, QVariant(), 30.00);
}

void PriceListFixture::setBasePrice(const QString &nr, double price)
{
    m_data.db().execute(QStringLiteral("UPDATE BEB SET PREIS = ? WHERE NR = ?"), {price, nr});
    m_data.CommitChanges();
}

int PriceListFixture::satzNrOf(const QString &nr)
{
    return m_data.db().scalar(QStringLiteral("SELECT SATZNR FROM BEB WHERE NR = CAST(? AS VARCHAR(50))"), {nr}).toInt();
}

QString PriceListFixture::stored(int listNr, const QString &bebNr)
{
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT P.PREIS FROM PREISE P JOIN BEB B ON B.SATZNR = P.BEBSATZNR "
                       "WHERE P.PREISLISTENNR = ? AND B.NR = ?"),
        {listNr, bebNr});
    // An item without a row in the list gives kNoRow. A row whose PREIS is NULL comes back as an
    // invalid value and gives kNoPrice. Only the first row found is read.
    if (rows.isEmpty())
        return kNoRow;
    // Fifteen digits: a price that was not rounded to cents shows as such.
    return rows.first()[0].isValid() ? QString::number(rows.first()[0].toDouble(), 'g', 15) : kNoPrice;
}

int PriceListFixture::addList(const QString &name, int belSource, double belPercent, double faktor)
{
    // The list number comes from the generator, so it never takes the number of an existing list.
    const int nr = int(m_data.GetGenID(QStringLiteral("GEN_PREISLSTNR")));
    // Only the BEL source and its percentage are taken from the arguments; the private and
    // material columns always get the fixed values in the statement, with factor 0.
    m_data.db().execute(QStringLiteral("INSERT INTO PREISLST (NR, BEZEICHNUNG, FAKTOR, BEL2PL, BEL2FAKTOR, PRIVATPL, "
                                       "PRIVATFAKTOR, MATERIALPL, MATERIALFAKTOR) VALUES (?, ?, ?, ?, ?, 99999, 0, 99999, 0)"),
                        {nr, name, faktor, belSource, belPercent});
    m_data.CommitChanges();
    return nr;
}

int PriceListFixture::createList(const TPreislisteData &settings, const QStringList &download)
{
    // Each call builds a new generator and passes it a NoProgress object as its progress.
    NoProgress progress;
    return PriceListGenerator(m_data).createList(settings, download, progress);
}

}
