// The complaints window and the VAT change dialog as the user works them.
#include "books/ui/complaintswindow.h"
#include "catalogue/ui/vatchangedialog.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "support/databasefixture.h"
#include "support/fixtures.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace velmo;

class TestComplaintsWindow : public QObject, test::DatabaseFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { endCase(); }

    void aDoubleClickMarksThePositionAndClosingCommits();
    void vatDialogSetsTheRateAndSaysSo();
    void vatDialogRefusesAClassWithoutItsRight();

private:
    int committedRate(int satzNr);
};

void TestComplaintsWindow::initTestCase()
{
    install(QStringLiteral("books-complaints-window"));
    test::insertCustomer(db(), {1, QStringLiteral("ABEL"), QStringLiteral("Dr. Abel")});
    // Both catalogue items start at a rate of 16; the dialog tests show that a change for one
    // class leaves the other item alone.
    test::insertCatalogueItem(db(), {1, QStringLiteral("0010"), 2, QStringLiteral("Modell"), QStringLiteral("F"), 10.0, 16.0});
    test::insertCatalogueItem(db(), {2, QStringLiteral("M2"), 1, QStringLiteral("Zahn"), QStringLiteral("F"), 10.0, 16.0});
    db().execute("UPDATE BEB SET MATTYP = 1 WHERE SATZNR = 2");
    m_data->CommitChanges();
}

void TestComplaintsWindow::init()
{
    // The rate is set back to 16 in every case, because vatDialogSetsTheRateAndSaysSo commits 19.
    resetTables({"DELETE FROM POSITIONEN", "DELETE FROM RECHNUNG", "UPDATE BEB SET MWSTSATZ = 16"});
    startCase({QStringLiteral("RECHNUNGEN"), QStringLiteral("LEISTUNGEN")});
    // vatDialogRefusesAClassWithoutItsRight relies on this rights value to be refused.
    run().rights.setValue(QStringLiteral("MATERIAL"), QStringLiteral("10"));
}

int TestComplaintsWindow::committedRate(int satzNr)
{
    // A separate connection sees only committed values, which tells a change held in the dialog
    // from one that has been committed.
    std::unique_ptr<TdmAllData> other = m_inst.connect();
    return other->db().scalar("SELECT MWSTSATZ FROM BEB WHERE SATZNR = ?", {satzNr}).toInt();
}

void TestComplaintsWindow::aDoubleClickMarksThePositionAndClosingCommits()
{
    const QString nr = test::insertDocument(*m_data, QStringLiteral("RECHNUNG"), run().today);
    test::insertPosition(db(), nr, 1, 1, 100.0);
    // Positions of 100 and 23.45 make the sum of 123,45 € shown in the panel.
    test::insertPosition(db(), nr, 2, 1, 23.45);
    m_data->CommitChanges();

    TfrmReklamationen window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.invoiceGrid()->model()->rowCount(), 1);
    QCOMPARE(window.sumPanelText(), QStringLiteral("Rechnungssumme:     123,45 €"));
    QTableView *positions = window.positionGrid();
    QCOMPARE(positions->model()->rowCount(), 2);
    const QModelIndex second = positions->model()->index(1, 2);
    // A press selects the row, the second press of a double click turns its mark over.
    QTest::mouseClick(positions->viewport(), Qt::LeftButton, {}, positions->visualRect(second).center());
    QTest::mouseDClick(positions->viewport(), Qt::LeftButton, {}, positions->visualRect(second).center());
    // Column 6 holds the mark; only the double-clicked position is checked.
    QCOMPARE(positions->model()->index(1, 6).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(positions->model()->index(0, 6).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(positions->currentIndex().row(), 1);  // the cursor stays on the position

    // Accepting the window commits; the flag is read through a second connection.
    window.accept();
    std::unique_ptr<TdmAllData> other = m_inst.connect();
    QCOMPARE(other->db().scalar("SELECT ISTREKLAMIERT FROM POSITIONEN WHERE BELEGNR = ? AND POSNR = 2", {nr}).toString(),
             QStringLiteral("T"));
    QVERIFY(prompts().texts().isEmpty());
}

void TestComplaintsWindow::vatDialogSetsTheRateAndSaysSo()
{
    TfrmMwStAenderung dialog(*m_data, VatItemClass::Leistung);
    auto *selector = dialog.findChild<QComboBox *>(QStringLiteral("MatTyp"));
    auto *percent = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("Prozentsatz"));
    QCOMPARE(selector->currentText(), QStringLiteral("Leistung"));
    percent->setValue(19);
    dialog.findChild<QPushButton *>(QStringLiteral("btnSetzen"))->click();
    // The status line reports the change, but it is committed only when the dialog closes.
    QCOMPARE(dialog.status(), QStringLiteral("Ust-Satz wurde aktualisiert."));
    QCOMPARE(committedRate(1), 16);  // not before the dialog closes
    selector->setCurrentIndex(1);
    QCOMPARE(dialog.status(), QString());  // a new choice clears the line
    dialog.findChild<QPushButton *>(QStringLiteral("btnSchliessen"))->click();
    // Only item 1 takes the Leistung rate; item 2 keeps 16.
    QCOMPARE(committedRate(1), 19);
    QCOMPARE(committedRate(2), 16);
}

void TestComplaintsWindow::vatDialogRefusesAClassWithoutItsRight()
{
    TfrmMwStAenderung dialog(*m_data, VatItemClass::Zahn);
    dialog.findChild<QDoubleSpinBox *>(QStringLiteral("Prozentsatz"))->setValue(7);
    dialog.findChild<QPushButton *>(QStringLiteral("btnSetzen"))->click();
    // Without the right for this class, the dialog shows the refusal and leaves its status line
    // empty.
    QCOMPARE(prompts().texts(), QStringList{QStringLiteral("Sie haben keinen Schreibzugriff auf diese Daten.")});
    QCOMPARE(dialog.status(), QString());
    dialog.reject();
    // After rejecting the dialog, item 2 keeps its committed rate of 16.
    QCOMPARE(committedRate(2), 16);
}

QTEST_MAIN(TestComplaintsWindow)
#include "tst_complaintswindow.moc"
