/*
 * Tests the letter store and the fill sources without a window: saving and loading letters, line
 * breaks, letters without a name, numbering, deleting, the sender line, recipient addresses,
 * template texts, and the question whether chosen text is appended or replaces. The test class
 * inherits test::LetterFixture, which installs the database once with install, prepares each test
 * with startLetterCase, ends it with endCase and supplies helpers such as stored, column,
 * letterCount and prompts. Data-driven tests fill QTest tables in their _data functions and read
 * each row back with QFETCH.
 */
#include "common/messages.h"
#include "common/runvalues.h"
#include "letters/letterfill.h"
#include "letters/letterstore.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"

#include <QtTest>

using namespace velmo;
using velmo::test::letters::letter;

// QTest tables and QFETCH can only hold types registered this way, so Answer, Letter and
// std::optional<QString> need these declarations to be used as columns.
Q_DECLARE_METATYPE(velmo::Answer)
Q_DECLARE_METATYPE(velmo::Letter)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QDate kToday(2011, 6, 15);

// A failed QCOMPARE returns only from this helper; the calling test carries on but has already
// been marked as failed.
void compareLetters(const Letter &actual, const Letter &expected)
{
    QCOMPARE(actual.nr, expected.nr);
    QCOMPARE(actual.bezeichnung, expected.bezeichnung);
    QCOMPARE(actual.absender, expected.absender);
    QCOMPARE(actual.adressat, expected.adressat);
    QCOMPARE(actual.betreff, expected.betreff);
    QCOMPARE(actual.datum, expected.datum);
    QCOMPARE(actual.text, expected.text);
}

}

// The fixture is inherited privately; it provides m_data, db() and the record helpers used below.
class TestLetters : public QObject, private test::LetterFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storeRoundTrip_data();
    void storeRoundTrip();
    void lineBreaksOfOtherWritersAreRead();
    void letterWithoutNameIsNotStored_data();
    void letterWithoutNameIsNotStored();
    void newLettersAreNumberedByTheGenerator();
    void deletingRemovesOnlyThatLetter();

    void senderLineFromLaboratory_data();
    void senderLineFromLaboratory();
    void recipientAddress_data();
    void recipientAddress();
    void missingRecordsGiveNothing();
    void textQuestion_data();
    void textQuestion();
};

// The installation is made once for all tests, while every test gets its own fresh case.
void TestLetters::initTestCase() { install(QStringLiteral("letters")); }
void TestLetters::init() { startLetterCase(); }
void TestLetters::cleanup() { endCase(); }

void TestLetters::storeRoundTrip_data()
{
    QTest::addColumn<Letter>("original");
    QTest::addColumn<Letter>("changed");
    // Holds umlauts, single quotes and several line breaks, all of which must come back unchanged
    // after a save and a load.
    Letter full = letter(QStringLiteral("Größenänderung 'Ä'"), QStringLiteral("Sehr geehrte Frau O'Brien,\n\nÄnderung "
                                                                              "folgt.\n"));
    Letter renamed = full;
    renamed.bezeichnung = QStringLiteral("Preisänderung");
    renamed.adressat = QStringLiteral("Herr\nJürgen Weiß\nGartenstraße 1\n01067 Dresden");
    // An invalid date must be stored as no date and come back invalid.
    renamed.datum = QDate();
    renamed.text = QStringLiteral("Kürzer.");
    QTest::newRow("umlauts, quotes, several lines") << full << renamed;

    // Only the name is set; every other field keeps its default value.
    Letter bare;
    bare.bezeichnung = QStringLiteral("Notiz");
    Letter dated = bare;
    dated.datum = QDate(2011, 12, 31);
    dated.adressat = QStringLiteral("Eine Zeile");
    QTest::newRow("name only, no date") << bare << dated;
}

void TestLetters::storeRoundTrip()
{
    QFETCH(Letter, original);
    QFETCH(Letter, changed);
    LetterStore store(*m_data);
    // save gives a new letter its number by writing it into the letter that was passed in.
    QVERIFY(store.save(original));
    QVERIFY(original.nr > 0);
    compareLetters(*store.load(original.nr), original);
    // The column holds \r\n for every \n, e.g. "Herr\nJürgen Weiß" is stored as "Herr\r\nJürgen
    // Weiß", while load gives back the \n form.
    QCOMPARE(column(original.nr, QStringLiteral("ADRESSAT")).toString(),
             QString(original.adressat).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));

    // A letter that already has a number is updated in place, so no second row appears.
    changed.nr = original.nr;
    QVERIFY(store.save(changed));
    QCOMPARE(changed.nr, original.nr);
    compareLetters(*store.load(original.nr), changed);
    QCOMPARE(column(original.nr, QStringLiteral("TEXT")).toString(),
             QString(changed.text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    QCOMPARE(letterCount(), 1);
}

void TestLetters::lineBreaksOfOtherWritersAreRead()
{
    // Rows written elsewhere may mix \r\n, a bare \r and \n; load turns each of these into \n.
    // DATUM is not set and is therefore null.
    db().execute(QStringLiteral("INSERT INTO BRIEFE (NR, BEZEICHNUNG, ADRESSAT, TEXT) VALUES (7, 'Alt', ?, ?)"),
                 {QStringLiteral("Herr\r\nMüller\rWeg 1"), QStringLiteral("eins\ntwo\r\n")});
    const std::optional<Letter> old = LetterStore(*m_data).load(7);
    QVERIFY(old);
    QCOMPARE(old->adressat, QStringLiteral("Herr\nMüller\nWeg 1"));
    QCOMPARE(old->text, QStringLiteral("eins\ntwo\n"));
    QVERIFY(!old->datum.isValid());
}

void TestLetters::letterWithoutNameIsNotStored_data()
{
    QTest::addColumn<QString>("name");
    // An empty name and a name of blanks only are both refused.
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
}

void TestLetters::letterWithoutNameIsNotStored()
{
    QFETCH(QString, name);
    LetterStore store(*m_data);
    const qint64 lastNr = m_data->GetGenID(QStringLiteral("GEN_BRIEFENR"));

    Letter unnamed = letter(name, QStringLiteral("Text ohne Namen"));
    QVERIFY(!store.save(unnamed));
    // A refused letter keeps number 0.
    QCOMPARE(unnamed.nr, 0);
    QCOMPARE(letterCount(), 0);

    const int nr = stored(letter(QStringLiteral("Mit Namen"), QStringLiteral("alt")));
    QCOMPARE(nr, lastNr + 1); // the refused letter drew no number
    // Clearing the name of a stored letter is refused as well, and the row keeps both its old name
    // and its old text.
    Letter cleared = *store.load(nr);
    cleared.bezeichnung = name;
    cleared.text = QStringLiteral("neu");
    QVERIFY(!store.save(cleared));
    QCOMPARE(column(nr, QStringLiteral("BEZEICHNUNG")).toString(), QStringLiteral("Mit Namen"));
    QCOMPARE(column(nr, QStringLiteral("TEXT")).toString(), QStringLiteral("alt"));
}

void TestLetters::newLettersAreNumberedByTheGenerator()
{
    const qint64 lastNr = m_data->GetGenID(QStringLiteral("GEN_BRIEFENR"));
    // Two saves in a row take two consecutive numbers from GEN_BRIEFENR.
    QCOMPARE(stored(letter(QStringLiteral("Erster"))), lastNr + 1);
    QCOMPARE(stored(letter(QStringLiteral("Zweiter"))), lastNr + 2);
}

void TestLetters::deletingRemovesOnlyThatLetter()
{
    const int first = stored(letter(QStringLiteral("Erster")));
    const int second = stored(letter(QStringLiteral("Zweiter")));
    LetterStore store(*m_data);
    // The deletion is committed at once, which the following rollback checks.
    store.remove(first);
    m_data->db().rollbackRetaining(); // undoes nothing: the deletion was committed
    QVERIFY(!store.load(first));
    QVERIFY(store.load(second));
}

void TestLetters::senderLineFromLaboratory_data()
{
    QTest::addColumn<QVariant>("street");
    QTest::addColumn<QString>("sender");
    QTest::newRow("complete") << QVariant(QStringLiteral("Hauptstraße 5"))
                              << QStringLiteral("Zahnlabor Weiß - Hauptstraße 5, 80331 München");
    // Without a street the line keeps the separators with nothing between them: name, " - ",
    // street, ", ", postcode and city.
    QTest::newRow("no street") << QVariant() << QStringLiteral("Zahnlabor Weiß - , 80331 München");
}

void TestLetters::senderLineFromLaboratory()
{
    QFETCH(QVariant, street);
    QFETCH(QString, sender);
    // A null QVariant writes NULL into STRASSE.
    db().execute(QStringLiteral("UPDATE LABORDATEN SET STRASSE = ?"), {street});
    QCOMPARE(LetterFillSources(*m_data).laboratorySender(), sender);
}

void TestLetters::recipientAddress_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QVariant>("salutation");
    QTest::addColumn<QVariant>("titleOrFirstName"); // TITEL number of a customer, VORNAME of a technician
    QTest::addColumn<QString>("address");
    // Salutations 1 "Herr", 2 "Frau"; titles 2 "Dr. med. dent.".
    QTest::newRow("customer with title") << true << QVariant(1) << QVariant(2)
                                         << QStringLiteral("Herr\nDr. med. dent. Özdemir\nAm Markt 1\n50667 Köln");
    QTest::newRow("customer without title") << true << QVariant(2) << QVariant()
                                            << QStringLiteral("Frau\nÖzdemir\nAm Markt 1\n50667 Köln");
    // Without a salutation the address starts with an empty line.
    QTest::newRow("customer without salutation") << true << QVariant() << QVariant()
                                                 << QStringLiteral("\nÖzdemir\nAm Markt 1\n50667 Köln");
    // For a technician the first name goes in front of the surname on the same line, and the
    // street and city come from the technician's record.
    QTest::newRow("technician") << false << QVariant(1) << QVariant(QStringLiteral("Jörg"))
                                << QStringLiteral("Herr\nJörg Özdemir\nLindenweg 7\n53111 Bonn");
    // Without a first name the surname stands alone.
    QTest::newRow("technician without first name") << false << QVariant(2) << QVariant()
                                                   << QStringLiteral("Frau\nÖzdemir\nLindenweg 7\n53111 Bonn");
}

// Customer and technician both use number 12 and are looked up under that number.
void TestLetters::recipientAddress()
{
    QFETCH(bool, customer);
    QFETCH(QVariant, salutation);
    QFETCH(QVariant, titleOrFirstName);
    QFETCH(QString, address);
    LetterFillSources sources(*m_data);
    if (customer) {
        addCustomer(12, QStringLiteral("OEZ"), salutation, titleOrFirstName, QStringLiteral("Özdemir"));
        QCOMPARE(sources.customerAddress(12), std::optional<QString>(address));
    } else {
        addTechnician(12, QStringLiteral("OEZ"), salutation, titleOrFirstName, QStringLiteral("Özdemir"));
        QCOMPARE(sources.technicianAddress(12), std::optional<QString>(address));
    }
}

void TestLetters::missingRecordsGiveNothing()
{
    LetterFillSources sources(*m_data);
    // A number with no record gives an empty optional for addresses and templates alike.
    QVERIFY(!sources.customerAddress(99));
    QVERIFY(!sources.technicianAddress(99));
    QVERIFY(!sources.templateText(99));
    addTemplate(3, QStringLiteral("Zeile 1\r\nZeile 2"));
    // Template texts are read with \n line breaks as well.
    QCOMPARE(sources.templateText(3), std::optional<QString>(QStringLiteral("Zeile 1\nZeile 2")));
}

void TestLetters::textQuestion_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<std::optional<QString>>("text");
    // Yes joins the two texts with no separator ("Guten Tag," + "anbei" gives "Guten Tag,anbei"),
    // No gives only the chosen text, and closing the question gives an empty optional.
    QTest::newRow("Ja appends directly") << Answer::Yes << std::optional<QString>(QStringLiteral("Guten Tag,anbei"));
    QTest::newRow("Nein replaces") << Answer::No << std::optional<QString>(QStringLiteral("anbei"));
    QTest::newRow("closed keeps") << Answer::None << std::optional<QString>();
}

void TestLetters::textQuestion()
{
    QFETCH(Answer, answer);
    QFETCH(std::optional<QString>, text);
    // Queues the answer for the next prompt, so it must be set before askCombinedText runs.
    prompts().answerNext(answer);
    QCOMPARE(askCombinedText(QStringLiteral("Guten Tag,"), QStringLiteral("anbei")), text);
    // The question uses bare \r for its line breaks.
    QCOMPARE(prompts().texts(),
             QStringList{QStringLiteral("Möchten Sie den ausgewählten Text an den vorhandenen anhängen?\r\r"
                                        "Drücken Sie auf \r'Ja', um den Text anzuhängen,\r'Nein', um den Text zu "
                                        "ersetzen.")});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Confirmation);
    // Only Yes and No are offered; closing the box answers None.
    QCOMPARE(prompts().shown().first().buttons, MessageButtons(BtnYes | BtnNo));
}

QTEST_GUILESS_MAIN(TestLetters)
#include "tst_letters.moc"
