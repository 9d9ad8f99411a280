// A user who may only read goes through every window's change paths: nothing he does changes the data.
#include "calendar/plannerstore.h"
#include "calendar/ui/calendarpage.h"
#include "calendar/ui/plannerwidget.h"
#include "catalogue/bebtablemodel.h"
#include "catalogue/ui/bebgriddelegate.h"
#include "catalogue/ui/bebwindow.h"
#include "catalogue/ui/jumbowindows.h"
#include "common/defaults.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "documents/documentprinting.h"
#include "letters/ui/lettereditor.h"
#include "shell/commands.h"
#include "support/testdatabase.h"

#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

class TestReadOnlyUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void theCommandsOfEveryPageNeedTheWriteRight_data();
    void theCommandsOfEveryPageNeedTheWriteRight();
    void aLetterIsNeitherChangedNorDeleted();
    void anAppointmentIsNeitherMadeNorDeleted();
    void combinationRulesStayAsTheyAre();
    void noBundleIsMadeOfADocument();
    void aDocumentIsPrintedFirstOnlyWithTheWriteRight();

private:
    // Runs a single-value SQL query and returns the result as an int. Used to show that rows were
    // neither added nor removed.
    int count(const QString &sql) { return m_data->db().scalar(sql).toInt(); }

    // One connection is shared by all cases and filled once in initTestCase, so each case must
    // leave its rows as they were for the next.
    std::unique_ptr<TdmAllData> m_data;
    // Held by pointer so init can destroy the previous prompter before creating the new one.
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestReadOnlyUser::initTestCase()
{
    m_data = test::freshInstallation(QStringLiteral("readonlyuser")).connect();
    fb::Database &db = m_data->db();
    // One letter, one customer and one BEB entry are inserted, then two invoices: the first has no
    // GEDRUCKTAM, the second already has one.
    db.execute("INSERT INTO BRIEFE (NR, BEZEICHNUNG, TEXT) VALUES (1, 'Rundbrief', 'Text')");
    db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'DRX', 'Dr. X')");
    db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MWSTSATZ) VALUES (1, 'P100', 2, 'Privat', 'T', 19)");
    db.execute("INSERT INTO RECHNUNG (NR, KUNDENNR) VALUES ('R20260101001', 1)");
    db.execute("INSERT INTO RECHNUNG (NR, KUNDENNR, GEDRUCKTAM) VALUES ('R20260101002', 1, '2026-01-01')");
    // Each invoice gets one position that refers to BEB record 1.
    for (const char *nr : {"R20260101001", "R20260101002"})
        db.execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ) "
                   "VALUES (?, 1, 1, 1, 10, 10, 19)",
                   {QLatin1String(nr)});
    // The rows are committed before the planner item is added through PlannerStore.
    m_data->CommitChanges();
    PlannerItem item;
    item.key = QStringLiteral("termin-1");
    item.subject = QStringLiteral("Anprobe");
    item.start = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    item.end = QDateTime(QDate(2026, 1, 5), QTime(10, 0));
    // This is the single appointment, key termin-1, that deleteAppointment later tries to remove.
    PlannerStore(*m_data).insert(item);
}

void TestReadOnlyUser::init()
{
    run().reset(QDate(2026, 1, 5));
    run().rights.setText(defaultRightsText());  // read-only in every module
    m_prompter.reset();  // the one of the case before gives its place back first
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestReadOnlyUser::theCommandsOfEveryPageNeedTheWriteRight_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("letters") << int(ListPage::Briefe);
    QTest::newRow("appointments") << kCalendarPage;
    QTest::newRow("customers") << int(ListPage::Kunden);
    QTest::newRow("invoices") << int(ListPage::Rechnungen);
}

void TestReadOnlyUser::theCommandsOfEveryPageNeedTheWriteRight()
{
    QFETCH(int, page);
    const RightsReader rights = run().rightsReader();
    // On every listed page, including the calendar, New and Delete need the write right, while
    // Open needs only the read right.
    QVERIFY(!rightsAllow(commandRight(command::New), rights, page));
    QVERIFY(!rightsAllow(commandRight(command::Delete), rights, page));
    QVERIFY(rightsAllow(commandRight(command::Open), rights, page));
}

void TestReadOnlyUser::aLetterIsNeitherChangedNorDeleted()
{
    TfrmBriefe window(*m_data, true, 1);
    for (EditorWindow::Command command : {EditorWindow::New, EditorWindow::Save, EditorWindow::Delete})
        QVERIFY(!window.commandButton(command)->isEnabled());
    QVERIFY(window.findChild<QLineEdit *>(QStringLiteral("Bezeichnung"))->isReadOnly());
    QVERIFY(!window.findChild<QToolButton *>(QStringLiteral("btnKundenadresse"))->isEnabled());
    // Running Delete directly, past the disabled button, still removes nothing and shows no
    // message.
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(count("SELECT COUNT(*) FROM BRIEFE"), 1);
    QVERIFY((**m_prompter).texts().isEmpty());
}

void TestReadOnlyUser::anAppointmentIsNeitherMadeNorDeleted()
{
    CalendarPage page(*m_data);
    page.selectDay(QDate(2026, 1, 5));
    // newAppointment shows exactly one noWriteAccessMessage.
    page.newAppointment();
    QCOMPARE((**m_prompter).texts(), QStringList{noWriteAccessMessage()});
    page.planner()->grid()->selectItem(QStringLiteral("termin-1"));
    page.deleteAppointment();
    // Deleting adds a second message, and the PLANNER row stays.
    QCOMPARE((**m_prompter).texts().size(), 2);
    QCOMPARE(count("SELECT COUNT(*) FROM PLANNER"), 1);
}

void TestReadOnlyUser::combinationRulesStayAsTheyAre()
{
    TfrmBEBTabelle window(*m_data);
    auto *grid = window.findChild<QTableView *>(QStringLiteral("gridBEB"));
    auto *delegate = qobject_cast<BebGridDelegate *>(grid->itemDelegate());
    QVERIFY(delegate);
    // The ellipsis signal is emitted by hand for row 0's combination column, as a click in the
    // grid would. The only result is the no-write message.
    emit delegate->ellipsisClicked(grid->model()->index(0, BebTableModel::ColKnKombi));
    QCOMPARE((**m_prompter).texts(), QStringList{noWriteAccessMessage()});
}

void TestReadOnlyUser::noBundleIsMadeOfADocument()
{
    // Beleg2Jumbo returns -1 as its refusal, shows the no-write message, and no JUMBO row is made.
    QCOMPARE(Beleg2Jumbo(nullptr, *m_data, QStringLiteral("R20260101001")), -1);
    QCOMPARE((**m_prompter).texts(), QStringList{noWriteAccessMessage()});
    QCOMPARE(count("SELECT COUNT(*) FROM JUMBO"), 0);
}

void TestReadOnlyUser::aDocumentIsPrintedFirstOnlyWithTheWriteRight()
{
    // The invoice list's print button uses a report that marks documents as printed, and that
    // marking is what needs the write right.
    const ReportChoice report = printButtonReport(TBelegType::btRechnung, PrintPlace::List);
    QVERIFY(report.marksPrinted);
    // For the unprinted invoice, print returns false, shows one message about Schreibrecht and
    // leaves GEDRUCKTAM empty.
    QVERIFY(!DocumentPrinting(*m_data).print(report, DocumentSelection::one(TBelegType::btRechnung, QStringLiteral("R20260101001"))));
    QCOMPARE((**m_prompter).texts().size(), 1);
    QVERIFY((**m_prompter).texts().first().contains(QStringLiteral("Schreibrecht")));
    QCOMPARE(count("SELECT COUNT(*) FROM RECHNUNG WHERE GEDRUCKTAM IS NULL"), 1);
    // A printed one may be printed again (no report form is installed here, so nothing prints: no refusal).
    DocumentPrinting(*m_data).print(report, DocumentSelection::one(TBelegType::btRechnung, QStringLiteral("R20260101002")));
    // The message count stays at one.
    QCOMPARE((**m_prompter).texts().size(), 1);
}

QTEST_MAIN(TestReadOnlyUser)
#include "tst_readonlyuser.moc"
