/*
 * Tests TechnicianStore and the required-field check on technician records against the fixture's
 * test database. The cases cover the short-name rule, a save and load round trip of every field,
 * numbering of new records from GEN_TECHNIKERNR, and the refusal to delete a technician that
 * POSITIONEN still refers to. Rows changed with direct SQL are committed before a store reads
 * them, so the store sees the change.
 */
#include "common/messages.h"
#include "common/runvalues.h"
#include "common/storerefusal.h"
#include "masterdata/technicianstore.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"

#include <QtTest>

using namespace velmo;

class TestTechnicians : public QObject, private test::TechnicianFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shortNameIsRequired_data();
    void shortNameIsRequired();
    void storeRoundTripKeepsEveryField();
    void newTechnicianNumberComesFromTheGenerator();
    void aTechnicianOfPositionsIsNotDeleted();
};

void TestTechnicians::initTestCase() { installTechnicians(QStringLiteral("masterdata-technicians")); }
void TestTechnicians::init() { startTechnicianCase(); }
void TestTechnicians::cleanup() { endCase(); }

void TestTechnicians::shortNameIsRequired_data()
{
    QTest::addColumn<QString>("krz");
    QTest::addColumn<QString>("message");
    // A short name of blanks counts as missing just like an empty one. An empty message column
    // means no field is expected to be reported.
    QTest::newRow("empty") << "" << "Das Feld Kürzel muß einen Wert haben.";
    QTest::newRow("blanks") << "  " << "Das Feld Kürzel muß einen Wert haben.";
    QTest::newRow("given") << "mm" << "";
}

void TestTechnicians::shortNameIsRequired()
{
    QFETCH(QString, krz);
    QFETCH(QString, message);
    TechnicianRecord r;
    r.krz = krz;  // no name: only the short name is required
    // The check yields the first missing field as a message plus control name, or nullopt when
    // nothing is missing. The comparisons map nullopt to empty strings.
    const std::optional<MissingField> missing = firstMissingTechnicianField(r);
    QCOMPARE(missing ? missing->message : QString(), message);
    // The control is expected to be Krz exactly when a message is expected.
    QCOMPARE(missing ? missing->control : QString(), message.isEmpty() ? QString() : QStringLiteral("Krz"));
}

void TestTechnicians::storeRoundTripKeepsEveryField()
{
    TechnicianRecord w;
    w.krz = QStringLiteral("Mü");
    w.name = QStringLiteral("D'Agostino-Müller");
    w.vorname = QStringLiteral("Jürgen");
    w.anredeNr = 1;
    w.strasse = QStringLiteral("Gartenstraße 5");
    w.plz = QStringLiteral("80331");
    w.ort = QStringLiteral("München");
    w.tel1 = QStringLiteral("089 1");
    w.tel2 = QStringLiteral("089 2");
    w.fax = QStringLiteral("089 3");
    w.abteilungsNr = 3;
    w.sollUmsatzProMonat = 12500.5;
    w.provisionsfaktor = 7.25;
    w.sollzeitMinProTag = 480;
    w.urlaubstage = 30;
    w.fehlstunden = 12;
    w.eintritt = QDate(2001, 4, 1);
    w.austritt = QDate(2031, 3, 31);
    w.bankname = QStringLiteral("Volksbank");
    w.blz = QStringLiteral("70190000");
    w.bankkontonr = QStringLiteral("987654321098");
    w.geburtstag = QDate(1975, 12, 24);
    // An 8000-character memo ending in quotes and ß checks that long text and quoting survive
    // storage and reloading.
    w.infotext = QString(8000, QLatin1Char('a')) + QStringLiteral(" 'ß'");
    TechnicianStore store(*m_data);
    store.save(w);
    // PRODUKTIVITAET is changed outside the store. The final count then shows that saving the
    // loaded record leaves this column as it was.
    m_data->db().execute(QStringLiteral("UPDATE TECHNIKER SET PRODUKTIVITAET = 90 WHERE NR = ?"), {w.nr});

    std::optional<TechnicianRecord> r = store.load(w.nr);
    QVERIFY(r);
    QCOMPARE((QStringList{r->krz, r->name, r->vorname, r->strasse, r->plz, r->ort, r->tel1, r->tel2, r->fax,
                          r->bankname, r->blz, r->bankkontonr, r->infotext}),
             (QStringList{w.krz, w.name, w.vorname, w.strasse, w.plz, w.ort, w.tel1, w.tel2, w.fax, w.bankname,
                          w.blz, w.bankkontonr, w.infotext}));
    QCOMPARE(r->anredeNr, w.anredeNr);
    QCOMPARE(r->abteilungsNr, w.abteilungsNr);
    QCOMPARE(r->sollUmsatzProMonat, 12500.5);
    QCOMPARE(r->provisionsfaktor, 7.25);
    QCOMPARE((QList<int>{r->sollzeitMinProTag, r->urlaubstage, r->fehlstunden}), (QList<int>{480, 30, 12}));
    QCOMPARE((QList<QDate>{r->eintritt, r->austritt, r->geburtstag}), (QList<QDate>{w.eintritt, w.austritt, w.geburtstag}));
    // The creation stamp is filled by the store on save; w never set it.
    QCOMPARE(r->stamps.createdBy, QStringLiteral("chef"));

    // Clearing the leaving date to a null QDate and resetting the department must store NULL in
    // both columns. The same count also checks that GEAENDERTAM is today.
    r->austritt = QDate();
    r->abteilungsNr.reset();
    store.save(*r);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TECHNIKER WHERE NR = ? AND AUSTRITT IS NULL "
                                  "AND ABTEILUNGSNR IS NULL AND PRODUKTIVITAET = 90 AND GEAENDERTAM = CURRENT_DATE"),
                   {w.nr}),
             1);
}

void TestTechnicians::newTechnicianNumberComesFromTheGenerator()
{
    // Restarting the sequence at 9 makes the next generated number 10. The second save of the same
    // record keeps nr 10 and adds no row, as the count of 1 confirms.
    m_data->db().execute(QStringLiteral("ALTER SEQUENCE GEN_TECHNIKERNR RESTART WITH 9"));
    m_data->CommitChanges();
    TechnicianRecord r;
    r.krz = QStringLiteral("neu");
    TechnicianStore store(*m_data);
    store.save(r);
    QCOMPARE(r.nr, 10);
    store.save(r);
    QCOMPARE(r.nr, 10);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TECHNIKER")), 1);
}

void TestTechnicians::aTechnicianOfPositionsIsNotDeleted()
{
    const int nr = addTechnician(QStringLiteral("MM"));
    // Exactly one position refers to the technician, which is why the refusal text says 1
    // Position.
    m_data->db().execute(
        QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, TECHNIKERNR) VALUES ('R20240301001', 1, ?)"), {nr});
    m_data->CommitChanges();
    // remove must throw StoreRefusal; reaching QFAIL means the technician was deleted.
    try {
        TechnicianStore(*m_data).remove(nr);
        QFAIL("deleted");
    } catch (const StoreRefusal &refused) {
        QCOMPARE(QString::fromUtf8(refused.what()),
                 QStringLiteral("Der Techniker \"MM\" kann nicht gelöscht werden: zu ihm gibt es noch 1 Position."));
    }
    // After the refusal the technician is still loadable.
    QVERIFY(TechnicianStore(*m_data).load(nr));
    // Without positions he goes.
    m_data->db().execute(QStringLiteral("DELETE FROM POSITIONEN"));
    m_data->CommitChanges();
    // With no positions left, remove succeeds and load then returns nothing.
    TechnicianStore(*m_data).remove(nr);
    QVERIFY(!TechnicianStore(*m_data).load(nr));
}

QTEST_GUILESS_MAIN(TestTechnicians)
#include "tst_technicians.moc"
