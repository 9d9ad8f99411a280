// The window "Datenimport": the file it accepts, the steps it runs and what it says afterwards.
#include "common/messages.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "maintenance/ui/dataimportwindow.h"
#include "support/olddatabase.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace velmo;

// Each test builds a TfrmDataImport over a DataImport bound to a fresh installation's data module,
// then clicks one of btnImport, btnSetVat or btnAdjust. A scripted prompter catches the messages.
class TestDataImportWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_data.reset(); }
    void theCurrentDatabaseEmptiesTheFileField();
    void aMissingFileIsReportedAndTheButtonsComeBack();
    void stepOneImportsAndSaysWhereItsReportIs();
    void stepTwoAsksForThePeriodAndRates_data();
    void stepTwoAsksForThePeriodAndRates();
    void stepThreeComputesTheTotals();

private:
    TfrmDataImport *newWindow();

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<TfrmDataImport> m_window;
};

void TestDataImportWindow::init()
{
    // The window from the previous test is released first, before the data module it was built on.
    m_window.reset();
    m_data.reset();
    m_inst = test::freshInstallation("import-window");
    m_data = m_inst.connect();
}

TfrmDataImport *TestDataImportWindow::newWindow()
{
    // The import gets the installation's log folder, a fresh work folder with a trailing slash,
    // the current database file and the fixed day 2011-03-05.
    DataImport import(*m_data, m_inst.cipherKey, m_inst.paths.logFolder, test::freshWorkFolder("import-window-work") + "/",
                      m_inst.databaseFile(), QDate(2011, 3, 5));
    m_window = std::make_unique<TfrmDataImport>(nullptr, *m_data, std::move(import));
    return m_window.get();
}

void TestDataImportWindow::theCurrentDatabaseEmptiesTheFileField()
{
    ScopedScriptedPrompter prompter;
    TfrmDataImport *window = newWindow();
    QCOMPARE(window->windowTitle(), QString("Datenimport"));
    // Choosing the current database file is refused with one error message and leaves the field
    // empty. Another file name is then taken as given.
    window->setFileName(m_inst.databaseFile());
    QCOMPARE(prompter->texts(),
             QStringList{"Das ist die aktuelle Velmo Dental 5.0 Datenbank. Wählen Sie eine andere Datenbank aus."});
    QCOMPARE(prompter->shown().first().kind, MessageKind::Error);
    QCOMPARE(window->findChild<QLineEdit *>("DBOldFileName")->text(), QString());
    window->setFileName(m_inst.paths.databaseFolder + "ALT.GDB");
    QCOMPARE(window->fileName(), m_inst.paths.databaseFolder + "ALT.GDB");
}

void TestDataImportWindow::aMissingFileIsReportedAndTheButtonsComeBack()
{
    ScopedScriptedPrompter prompter;
    TfrmDataImport *window = newWindow();
    window->setFileName(m_inst.paths.databaseFolder + "FEHLT.GDB");
    // Comparing the LABORDATEN count before and after shows that the failed import wrote nothing.
    const int users = m_data->db().scalar("SELECT COUNT(*) FROM LABORDATEN").toInt();
    window->findChild<QPushButton *>("btnImport")->click();
    QCOMPARE(prompter->texts(), QStringList{"Die angegebene Datenbank-Datei existiert nicht!"});
    QCOMPARE(m_data->db().scalar("SELECT COUNT(*) FROM LABORDATEN").toInt(), users);
    // After the refusal every button, btnBrowse included, is enabled again.
    for (const char *name : {"btnImport", "btnSetVat", "btnAdjust", "btnClose", "btnBrowse"})
        QVERIFY2(window->findChild<QPushButton *>(name)->isEnabled(), name);
}

void TestDataImportWindow::stepOneImportsAndSaysWhereItsReportIs()
{
    // An old-format database with two users; after step one, BENUTZER holds 2 rows.
    const QString old = test::makeOldDatabase(test::freshWorkFolder("import-window-old") + "/");
    ScopedScriptedPrompter prompter;
    TfrmDataImport *window = newWindow();
    window->setFileName(old);
    window->findChild<QPushButton *>("btnImport")->click();
    QCOMPARE(prompter->texts().size(), 1);
    const QString message = prompter->texts().first();
    // Paragraphs in the message are separated by \r\r, and the log path is the installation's log
    // folder plus Import.log.
    QVERIFY(message.startsWith("Daten wurden importiert. \r\rEin Bericht wurde erstellt und in " + m_inst.paths.logFolder
                               + "Import.log gespeichert.\r\r!!! WICHTIG !!!\r\rSIE MÜSSEN DIE SCHRITTE 2 UND 3"));
    QCOMPARE(prompter->shown().first().kind, MessageKind::Information);
    QVERIFY(QFile::exists(m_inst.paths.logFolder + "Import.log"));
    QCOMPARE(m_data->db().scalar("SELECT COUNT(*) FROM BENUTZER").toInt(), 2);
    auto *total = window->findChild<QProgressBar *>("pbTotal");
    // Once the step is over, the total bar is full and the partial label still shows its last "
    // wird importiert..." text.
    QCOMPARE(total->value(), total->maximum());
    QVERIFY(window->findChild<QLabel *>("lblPartial")->text().endsWith(" wird importiert..."));
    for (const char *name : {"btnImport", "btnSetVat", "btnAdjust", "btnClose"})
        QVERIFY2(window->findChild<QPushButton *>(name)->isEnabled(), name);
    // The window closes again once the step is over.
    window->show();
    window->findChild<QPushButton *>("btnClose")->click();
    QVERIFY(!window->isVisible());
}

void TestDataImportWindow::stepTwoAsksForThePeriodAndRates_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<double>("expected");
    // OK returns the preset with the material rate set to 16, which the test expects in the
    // position's MWSTSATZ. Abbrechen leaves the 0 inserted below.
    QTest::newRow("OK") << true << 16.0;
    QTest::newRow("Abbrechen") << false << 0.0;
}

void TestDataImportWindow::stepTwoAsksForThePeriodAndRates()
{
    QFETCH(bool, answered);
    QFETCH(double, expected);
    fb::Database &db = m_data->db();
    // One BEB entry with rate 0 and one position that uses it, committed before the window is
    // built.
    db.execute("DELETE FROM BEB");
    db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, MWSTSATZ) VALUES (2, 'M1', 1, 'Gold', 0)");
    db.execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) "
               "VALUES ('R20061231001', 1, 2, 1, 10, 10, 0, 0)");
    m_data->CommitChanges();

    ScopedScriptedPrompter prompter;
    TfrmDataImport *window = newWindow();
    VatPeriod asked;
    // Replaces the period dialog: records the preset it was given and answers std::nullopt for a
    // cancel.
    window->setVatQuestion([&](QWidget *, const VatPeriod &preset) -> std::optional<VatPeriod> {
        asked = preset;
        if (!answered)
            return std::nullopt;
        VatPeriod period = preset;
        period.materialRate = 16.0;
        return period;
    });
    window->findChild<QPushButton *>("btnSetVat")->click();
    // The preset the window must offer: 1990-01-01 to 2006-12-31, with 7.0 for both services and
    // material.
    QCOMPARE(asked.from, QDate(1990, 1, 1));
    QCOMPARE(asked.to, QDate(2006, 12, 31));
    QCOMPARE(asked.servicesRate, 7.0);
    QCOMPARE(asked.materialRate, 7.0);
    QCOMPARE(db.scalar("SELECT MWSTSATZ FROM POSITIONEN").toDouble(), expected);
    // The closing message follows also when the dialog was cancelled.
    QCOMPARE(prompter->texts(), QStringList{DataImport::vatRatesSetMessage()});
    QVERIFY(prompter->texts().first().startsWith("USt-Sätze wurden gesetzt. \r\r!!! WICHTIG !!!"));
}

void TestDataImportWindow::stepThreeComputesTheTotals()
{
    fb::Database &db = m_data->db();
    db.execute("DELETE FROM RECHNUNG");
    // The stored total of 99 must be replaced by the computed one, which the test expects to be 0.
    // The step ends with its fixed message.
    db.execute("INSERT INTO RECHNUNG (NR, NETTOSUMME) VALUES ('R20061231001', 99)");
    m_data->CommitChanges();
    ScopedScriptedPrompter prompter;
    TfrmDataImport *window = newWindow();
    window->findChild<QPushButton *>("btnAdjust")->click();
    QCOMPARE(db.scalar("SELECT NETTOSUMME FROM RECHNUNG").toDouble(), 0.0);
    QCOMPARE(prompter->texts(), QStringList{DataImport::totalsAdjustedMessage()});
}

QTEST_MAIN(TestDataImportWindow)
#include "tst_dataimportwindow.moc"
