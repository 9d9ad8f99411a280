/*
 * Checks the two-level tree of work descriptions, in which main groups have SID 0 and sub groups
 * share their main group's MID. It also covers the texts attached to sub groups, the short-text
 * insertion helper and the text template store. One installation serves the whole run. init
 * empties the three tables before each test, so every test seeds its own groups with addRows.
 * addRows numbers SATZNR from 1 and restarts the generator at 100, so groups created by the code
 * land past the seeded ones. The node helper reads a row back as a TABNode for comparison with
 * what WorkDescriptions returns.
 */
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "documents/texttemplates.h"
#include "documents/workdescriptions.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace velmo;

namespace {

// "MID SID name" → a row of ARBEITSBESCHR; SATZNR counts from 1 in the order given.
using Rows = QStringList;

// The tree as text: "Main: sub, sub" per main group.
QStringList treeText(const QList<ABGroup> &groups)
{
    QStringList lines;
    for (const ABGroup &group : groups) {
        QStringList subs;
        for (const TABNode &sub : group.subGroups)
            subs << sub.Text;
        // A main group without sub groups renders as "Name: " with the trailing space the expected
        // trees contain.
        lines << group.node.Text + QStringLiteral(": ") + subs.join(QStringLiteral(", "));
    }
    return lines;
}

}

class TestWorkDescriptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void theTreeFollowsTheNumbersAndIsSortedByName_data();
    void theTreeFollowsTheNumbersAndIsSortedByName();
    void newGroupsTakeTheNextNumber_data();
    void newGroupsTakeTheNextNumber();
    void textsOfASubGroupOrOfAllSubGroupsOfAMainGroup();
    void deletingAGroup_data();
    void deletingAGroup();
    void onlyASubGroupMovesAndOnlyToAnotherMainGroup_data();
    void onlyASubGroupMovesAndOnlyToAnotherMainGroup();
    void aMovedSubGroupTakesItsTextsAlong();
    void textsAreStoredAsTyped();
    void insertingIntoTheShortText_data();
    void insertingIntoTheShortText();
    void textTemplatesKeepTheirLineBreaks();

private:
    fb::Database &db() { return m_data->db(); }
    void addRows(const Rows &rows);
    TABNode node(int satzNr);
    int addText(int groupSatzNr, const QString &text);
    QStringList textsIn(const QString &sql, const QVariantList &params = {});

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
};

void TestWorkDescriptions::initTestCase()
{
    m_inst = test::freshInstallation(QStringLiteral("documents-workdescriptions"));
    m_data = m_inst.connect();
}

void TestWorkDescriptions::init()
{
    // Runs before every test function and data row, emptying the texts before the groups they
    // belong to, so each test sees only the rows it seeds.
    for (const char *sql : {"DELETE FROM ABTEXTE", "DELETE FROM ARBEITSBESCHR", "DELETE FROM TEXTVORLAGEN"})
        db().execute(QLatin1String(sql));
    m_data->CommitChanges();
}

void TestWorkDescriptions::addRows(const Rows &rows)
{
    int satzNr = 0;
    for (const QString &row : rows) {
        // Splits "MID SID name" on spaces and joins the rest again, so names containing spaces,
        // like the long one below, stay whole.
        const QStringList part = row.split(QLatin1Char(' '));
        db().execute(QStringLiteral("INSERT INTO ARBEITSBESCHR (SATZNR, MID, SID, BEZEICHNUNG) VALUES (?, ?, ?, ?)"),
                     {++satzNr, part[0].toInt(), part[1].toInt(), part.mid(2).join(QLatin1Char(' '))});
    }
    // The generator stays ahead of the numbers given here, as it would have after these rows.
    db().execute(QStringLiteral("ALTER SEQUENCE GEN_ABSATZNR RESTART WITH 100"));
    m_data->CommitChanges();
}

TABNode TestWorkDescriptions::node(int satzNr)
{
    const fb::Row row =
        db().query(QStringLiteral("SELECT SATZNR, MID, SID, BEZEICHNUNG FROM ARBEITSBESCHR WHERE SATZNR = ?"), {satzNr}).first();
    // Builds the node in the field order SatzNr, MID, SID, Text that the tests compare against
    // returned nodes.
    return {row[0].toInt(), row[1].toInt(), row[2].toInt(), row[3].toString()};
}

int TestWorkDescriptions::addText(int groupSatzNr, const QString &text)
{
    // groupSatzNr is a SATZNR as numbered by addRows; a fresh WorkDescriptions is built for each
    // call.
    return WorkDescriptions(*m_data).addText(node(groupSatzNr), text);
}

QStringList TestWorkDescriptions::textsIn(const QString &sql, const QVariantList &params)
{
    QStringList texts;
    for (const fb::Row &row : db().query(sql, params))
        texts << row[0].toString();
    return texts;
}

void TestWorkDescriptions::theTreeFollowsTheNumbersAndIsSortedByName_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("tree");
    QTest::newRow("empty") << Rows{} << QStringList{};
    // Äußeres comes first although "Ä" lies above "Z" in code point order, so names are not
    // compared by plain code points.
    QTest::newRow("both levels by name")
        << Rows{"1 0 Kronen", "1 1 Vollguss", "1 2 Keramik", "2 0 Brücken", "2 1 Zwischenglied", "3 0 Äußeres"}
        << QStringList{"Äußeres: ", "Brücken: Zwischenglied", "Kronen: Keramik, Vollguss"};
    // A sub group row belongs to the main group read before it, whatever its MID says.
    QTest::newRow("a sub group without its main group") << Rows{"1 0 Kronen", "1 1 Vollguss", "5 3 Verirrt"}
                                                        << QStringList{"Kronen: Verirrt, Vollguss"};
    // A sub group read before any main group has nothing to join and is dropped from the tree.
    QTest::newRow("sub groups before any main group are left out") << Rows{"0 1 Vorn", "1 0 Kronen"}
                                                                   << QStringList{"Kronen: "};
    QTest::newRow("a long name is kept whole")
        << Rows{"1 0 Eine sehr lange Bezeichnung mit weit mehr als dreißig Zeichen"}
        << QStringList{"Eine sehr lange Bezeichnung mit weit mehr als dreißig Zeichen: "};
}

void TestWorkDescriptions::theTreeFollowsTheNumbersAndIsSortedByName()
{
    QFETCH(Rows, rows);
    QFETCH(QStringList, tree);
    addRows(rows);
    QCOMPARE(treeText(WorkDescriptions(*m_data).tree()), tree);
}

void TestWorkDescriptions::newGroupsTakeTheNextNumber_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("mainGroup");  // SATZNR of the main group for a new sub group; 0: a new main group
    QTest::addColumn<int>("mid");
    QTest::addColumn<int>("sid");
    QTest::newRow("first main group") << Rows{} << 0 << 1 << 0;
    // A new main group takes the highest MID plus one, 7 + 1 = 8, without filling the gaps at 3 to
    // 6.
    QTest::newRow("main group after 1, 2, 7") << Rows{"1 0 A", "2 0 B", "7 0 C", "7 1 C1"} << 0 << 8 << 0;
    // A main group without sub groups starts at SID 1, even when another main group already has a
    // sub group.
    QTest::newRow("first sub group") << Rows{"1 0 A", "2 0 B", "2 1 B1"} << 1 << 1 << 1;
    // Under MID 1 the highest SID is 5, so the new sub group gets 6; SID 9 under MID 2 does not
    // count.
    QTest::newRow("sub group after 1, 2, 5") << Rows{"1 0 A", "1 1 A1", "1 2 A2", "1 5 A5", "2 0 B", "2 9 B9"} << 1 << 1 << 6;
}

void TestWorkDescriptions::newGroupsTakeTheNextNumber()
{
    QFETCH(Rows, rows);
    QFETCH(int, mainGroup);
    QFETCH(int, mid);
    QFETCH(int, sid);
    addRows(rows);
    WorkDescriptions descriptions(*m_data);
    const TABNode added = mainGroup == 0 ? descriptions.addMainGroup(QStringLiteral("Neu"))
                                         : descriptions.addSubGroup(node(mainGroup), QStringLiteral("Neu"));
    QCOMPARE(added.MID, mid);
    QCOMPARE(added.SID, sid);
    QCOMPARE(node(added.SatzNr), added);
    QVERIFY(added.SatzNr >= 100);  // from the generator, past the rows given
}

void TestWorkDescriptions::textsOfASubGroupOrOfAllSubGroupsOfAMainGroup()
{
    addRows({"1 0 Kronen", "1 1 Vollguss", "1 2 Keramik", "2 0 Brücken", "2 1 Glied"});
    // Texts for SATZNR 2 and 3 go to the sub groups Vollguss and Keramik of Kronen, and the one
    // for 5 goes to Glied under Brücken.
    addText(2, QStringLiteral("Modellation"));
    addText(2, QStringLiteral("Guss"));
    addText(3, QStringLiteral("Schichtung"));
    addText(5, QStringLiteral("Steg"));
    WorkDescriptions descriptions(*m_data);

    // A sub group's texts come sorted by text, Guss before Modellation, each carrying its group's
    // SATZNR.
    const QList<ABText> sub = descriptions.textsOf(node(2));
    QCOMPARE(sub.size(), 2);
    QCOMPARE(sub[0].text, QStringLiteral("Guss"));
    QCOMPARE(sub[1].text, QStringLiteral("Modellation"));
    QCOMPARE(sub[0].groupSatzNr, 2);

    // The main group: every sub group's texts, by group name and text, with the group's name.
    const QList<ABText> main = descriptions.textsOf(node(1));
    QStringList shown;
    for (const ABText &t : main)
        shown << t.groupName + QLatin1Char('/') + t.text;
    QCOMPARE(shown, (QStringList{"Keramik/Schichtung", "Vollguss/Guss", "Vollguss/Modellation"}));
    // Brücken (SATZNR 4) shows only the single text of its sub group Glied.
    QVERIFY(descriptions.textsOf(node(4)).size() == 1);
}

void TestWorkDescriptions::deletingAGroup_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QStringList>("groupsLeft");  // "MID SID"
    QTest::addColumn<QStringList>("textsLeft");
    QTest::newRow("main group: with its sub groups and their texts")
        << 1 << QStringList{"2 0", "2 1"} << QStringList{"Steg"};
    QTest::newRow("sub group: its siblings keep their numbers")
        << 2 << QStringList{"1 0", "1 5", "2 0", "2 1"} << QStringList{"Schichtung", "Steg"};
}

void TestWorkDescriptions::deletingAGroup()
{
    QFETCH(int, deleted);
    QFETCH(QStringList, groupsLeft);
    QFETCH(QStringList, textsLeft);
    addRows({"1 0 Kronen", "1 1 Vollguss", "1 5 Keramik", "2 0 Brücken", "2 1 Glied"});
    addText(2, QStringLiteral("Guss"));
    addText(3, QStringLiteral("Schichtung"));
    addText(5, QStringLiteral("Steg"));
    WorkDescriptions(*m_data).deleteGroup(node(deleted));
    QStringList groups;
    for (const fb::Row &row : db().query(QStringLiteral("SELECT MID, SID FROM ARBEITSBESCHR ORDER BY MID, SID")))
        groups << QStringLiteral("%1 %2").arg(row[0].toInt()).arg(row[1].toInt());
    QCOMPARE(groups, groupsLeft);
    QCOMPARE(textsIn(QStringLiteral("SELECT TEXT FROM ABTEXTE ORDER BY TEXT")), textsLeft);
}

void TestWorkDescriptions::onlyASubGroupMovesAndOnlyToAnotherMainGroup_data()
{
    QTest::addColumn<int>("dragged");
    QTest::addColumn<int>("target");  // 0: empty space
    QTest::addColumn<bool>("moves");
    // 1 Kronen (main), 2 Vollguss (sub of 1), 3 Brücken (main), 4 Glied (sub of 3)
    QTest::newRow("sub group onto another main group") << 2 << 3 << true;
    QTest::newRow("onto its own main group") << 2 << 1 << false;
    QTest::newRow("onto another sub group") << 2 << 4 << false;
    QTest::newRow("onto empty space") << 2 << 0 << false;
    QTest::newRow("a main group") << 1 << 3 << false;
}

void TestWorkDescriptions::onlyASubGroupMovesAndOnlyToAnotherMainGroup()
{
    QFETCH(int, dragged);
    QFETCH(int, target);
    QFETCH(bool, moves);
    addRows({"1 0 Kronen", "1 1 Vollguss", "2 0 Brücken", "2 1 Glied"});
    const TABNode targetNode = target > 0 ? node(target) : TABNode{};
    QCOMPARE(WorkDescriptions::canMove(node(dragged), targetNode), moves);
    if (!moves)
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, WorkDescriptions(*m_data).moveSubGroup(node(dragged), targetNode));
}

void TestWorkDescriptions::aMovedSubGroupTakesItsTextsAlong()
{
    addRows({"1 0 Kronen", "1 1 Vollguss", "1 2 Keramik", "2 0 Brücken", "2 1 Glied", "2 4 Steg"});
    addText(2, QStringLiteral("Guss"));
    WorkDescriptions descriptions(*m_data);
    // Vollguss (SATZNR 2) moves under Brücken, whose highest SID is 4, so it becomes SID 5 and
    // keeps its SATZNR. Its text Guss now counts under Brücken, and Kronen has none left.
    const TABNode moved = descriptions.moveSubGroup(node(2), node(4));
    QCOMPARE(moved.MID, 2);
    QCOMPARE(moved.SID, 5);
    QCOMPARE(node(2), moved);
    QCOMPARE(treeText(descriptions.tree()), (QStringList{"Brücken: Glied, Steg, Vollguss", "Kronen: Keramik"}));
    QCOMPARE(descriptions.textsOf(node(4)).size(), 1);
    QCOMPARE(descriptions.textsOf(node(1)).size(), 0);
}

// Quotes and other characters reach the database as typed: the values are bound, never part of the SQL.
void TestWorkDescriptions::textsAreStoredAsTyped()
{
    const QString name = QStringLiteral("Kronen 'Gold' \"75%\"; --");
    const QString text = QStringLiteral("Krone d'Or,\nZeile 2 ');DROP TABLE ABTEXTE;--");
    WorkDescriptions descriptions(*m_data);
    const TABNode main = descriptions.addMainGroup(name);
    const TABNode sub = descriptions.addSubGroup(main, name);
    // Texts belong to the sub group, yet reading through the main group returns them as well.
    const int nr = descriptions.addText(sub, text);
    QCOMPARE(descriptions.textsOf(sub).first().text, text);
    descriptions.changeText(nr, text + QStringLiteral("'"));
    QCOMPARE(descriptions.textsOf(main).first().text, text + QStringLiteral("'"));
    descriptions.renameGroup(sub, QStringLiteral("Ö'Ä"));
    QCOMPARE(node(sub.SatzNr).Text, QStringLiteral("Ö'Ä"));
    descriptions.deleteText(nr);
    QVERIFY(descriptions.textsOf(main).isEmpty());
    // A text cannot hang directly on a main group: addText throws std::invalid_argument.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, descriptions.addText(main, text));
}

void TestWorkDescriptions::insertingIntoTheShortText_data()
{
    QTest::addColumn<QString>("shortText");
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("result");
    QTest::newRow("replace") << "alt" << int(ShortTextInsertion::Replace) << "neu";
    // New text goes on its own line before or after the old one; into an empty short text no line
    // break is added.
    QTest::newRow("at the start") << "alt" << int(ShortTextInsertion::AtStart) << "neu\nalt";
    QTest::newRow("at the end") << "alt" << int(ShortTextInsertion::AtEnd) << "alt\nneu";
    QTest::newRow("into nothing, at the start") << "" << int(ShortTextInsertion::AtStart) << "neu";
    QTest::newRow("into nothing, at the end") << "" << int(ShortTextInsertion::AtEnd) << "neu";
}

void TestWorkDescriptions::insertingIntoTheShortText()
{
    QFETCH(QString, shortText);
    QFETCH(int, how);
    QFETCH(QString, result);
    QCOMPARE(insertShortText(shortText, QStringLiteral("neu"), ShortTextInsertion(how)), result);
}

void TestWorkDescriptions::textTemplatesKeepTheirLineBreaks()
{
    TextTemplateStore store(*m_data);
    TextTemplate t{0, QStringLiteral("Gruß 'herzlich'"), QStringLiteral("Mit freundlichen Grüßen\nIhr Labor")};
    // save assigns the number of a new template (nr 0) into t, which is why t.nr is checked
    // afterwards and reused below.
    store.save(t);
    QVERIFY(t.nr > 0);
    // Stored with CR LF, as the letters keep their texts; shown with "\n".
    QCOMPARE(db().scalar(QStringLiteral("SELECT TEXT FROM TEXTVORLAGEN WHERE NR = ?"), {t.nr}).toString(),
             QStringLiteral("Mit freundlichen Grüßen\r\nIhr Labor"));
    // load turns the stored CR LF back into "\n", so the text compares equal to what was saved.
    QCOMPARE(store.load(t.nr)->text, t.text);
    QCOMPARE(store.load(t.nr)->bezeichnung, t.bezeichnung);

    t.text = QStringLiteral("Neu");
    // A template that already has a number is updated in place rather than added again.
    store.save(t);
    QCOMPARE(store.load(t.nr)->text, QStringLiteral("Neu"));
    const int nr = t.nr;
    store.remove(nr);
    QVERIFY(!store.load(nr));
    // Deleted meanwhile at another workstation: not stored again behind the user's back.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, store.save(t));
    QVERIFY(!store.load(nr));
}

// Unlike the positions test, an application object is created through QTEST_MAIN.
QTEST_MAIN(TestWorkDescriptions)
#include "tst_workdescriptions.moc"
