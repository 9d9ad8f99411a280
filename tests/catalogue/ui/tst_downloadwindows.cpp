/*
 * Tests two windows against a fresh installation and a local HTTP server: the proxy settings
 * dialog, which reads and writes the PROXY column of LABORDATEN, and the price-list download
 * wizard. init builds the installation, one BEB row, an offer file naming two lists and one price
 * file under the server root, then starts the server on that root. Each test creates its windows
 * afresh. The scripted prompter catches message boxes so the tests can check their texts and
 * kinds, and newWizard points the download at the local server with a fixed today.
 */
#include "catalogue/priceliststore.h"
#include "catalogue/proxysettings.h"
#include "catalogue/ui/downloadwindow.h"
#include "catalogue/ui/proxywindow.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "support/dialoganswer.h"
#include "support/localservers.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace velmo;

namespace {

// Creates missing parent folders first, so paths such as server/kunden work in a fresh
// installation; the file is flushed and closed when it leaves scope.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

}

class TestDownloadWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void proxyWindowShowsAndStoresTheSettings();
    void proxyPortMustBeANumberWhileTheProxyIsOn_data();
    void proxyPortMustBeANumberWhileTheProxyIsOn();
    void wizardDownloadsTheTickedFiles();
    void wizardStaysOnTheOfferPageWhenTheFileIsMissing();

private:
    std::unique_ptr<TfrmDownloadPrislisten> newWizard();
    QString storedProxy();

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    test::LocalServer m_server;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
    // Number of stored price lists right after init, so the download test counts only the list it
    // adds, whatever the installation already holds.
    int m_listsBefore = 0;
};

void TestDownloadWindows::init()
{
    m_inst = test::freshInstallation(QStringLiteral("downloadwindows"));
    m_data = m_inst.connect();
    // Same day as setToday in newWizard; the created list's name ends with it as 17.05.2024.
    run().reset(QDate(2024, 5, 17));
    run().cipherKey = m_inst.cipherKey;
    run().rights.setText(QStringLiteral("PREISLISTEN=11"));
    m_data->db().execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PREIS) "
                                        "VALUES (1, '0010', 2, 'Krone', 'F', 10)"));
    m_data->CommitChanges();
    m_listsBefore = int(PriceListStore(*m_data).lists().size());
    // Header line, then one line per offered list; the Berlin file be.txt is never written, and
    // the download test unticks Berlin.
    writeFile(m_inst.folder + "/server/kunden/preislisten.txt",
              ";Bundesland;Datum;File\r\n1;Bayern;01.01.2024;/by.txt\r\n1;Berlin;01.02.2024;/be.txt\r\n");
    // Number 0010 matches the BEB row inserted above; 12,50 with a decimal comma is read back as
    // 12.5.
    writeFile(m_inst.folder + "/server/by.txt", "0010=12,50\r\n");
    // The server's root is the installation's server folder, so "/by.txt" in the offer resolves to
    // the file written above.
    QVERIFY2(m_server.start(QStringLiteral("httpserver.py"), {"--root", m_inst.folder + "/server"}),
             qPrintable(m_server.error()));
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestDownloadWindows::cleanup()
{
    m_prompter.reset();
    m_server.stop();
    m_data.reset();
}

QString TestDownloadWindows::storedProxy()
{
    // Reads the first row's PROXY column; an empty string means nothing has been stored, as the
    // port test relies on.
    return m_data->db().scalar(QStringLiteral("SELECT FIRST 1 PROXY FROM LABORDATEN")).toString();
}

std::unique_ptr<TfrmDownloadPrislisten> TestDownloadWindows::newWizard()
{
    PriceServerSettings server;
    // Both addresses point at the running local server, whose port is only known after start.
    server.address = QStringLiteral("http://127.0.0.1:%1").arg(m_server.port());
    server.filesAddress = server.address;
    auto download = std::make_unique<PriceListDownload>(*m_data, server, HttpDownloadOptions(), m_inst.folder + "/tmp");
    download->setToday(QDate(2024, 5, 17));
    return std::make_unique<TfrmDownloadPrislisten>(*m_data, std::move(download));
}

void TestDownloadWindows::proxyWindowShowsAndStoresTheSettings()
{
    {
        TfrmProxy window(*m_data);
        QCOMPARE(window.windowTitle(), QStringLiteral("Proxy-Einstellungen"));
        auto *use = window.findChild<QCheckBox *>(QStringLiteral("UseProxy"));
        auto *group = window.findChild<QGroupBox *>(QStringLiteral("gbProxy"));
        // An empty column: the proxy is off, port 0, and the group is disabled.
        QVERIFY(!use->isChecked());
        QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("Port"))->text(), QStringLiteral("0"));
        QVERIFY(!group->isEnabled());
        use->setChecked(true);
        QVERIFY(group->isEnabled());
        window.findChild<QLineEdit *>(QStringLiteral("Host"))->setText(QStringLiteral("proxy.labor.lan"));
        window.findChild<QLineEdit *>(QStringLiteral("Port"))->setText(QStringLiteral("3128"));
        window.findChild<QCheckBox *>(QStringLiteral("BasicAuthentication"))->setChecked(true);
        window.findChild<QLineEdit *>(QStringLiteral("Name"))->setText(QStringLiteral("netz"));
        window.findChild<QLineEdit *>(QStringLiteral("Password"))->setText(QStringLiteral("geheim"));
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }
    // Settings are stored as Key=Value lines ending in CRLF, with T for a ticked box; the password
    // follows but not in plain text.
    QVERIFY(storedProxy().startsWith(QStringLiteral("UseProxy=T\r\nHost=proxy.labor.lan\r\nPort=3128\r\n"
                                                    "BasicAuthentication=T\r\nName=netz\r\nPassword=")));
    QVERIFY(!storedProxy().contains(QStringLiteral("geheim")));

    // A second window reads the stored column back and shows the password decoded, though masked
    // in the field.
    TfrmProxy again(*m_data);
    auto *password = again.findChild<QLineEdit *>(QStringLiteral("Password"));
    QCOMPARE(password->text(), QStringLiteral("geheim"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QVERIFY(again.findChild<QGroupBox *>(QStringLiteral("gbProxy"))->isEnabled());
    // "Abbrechen" stores nothing.
    again.findChild<QLineEdit *>(QStringLiteral("Host"))->setText(QStringLiteral("anders"));
    QTest::mouseClick(again.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    QVERIFY(storedProxy().contains(QStringLiteral("Host=proxy.labor.lan")));
}

void TestDownloadWindows::proxyPortMustBeANumberWhileTheProxyIsOn_data()
{
    QTest::addColumn<bool>("useProxy");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("closes");
    // With the proxy on, OK and Abbrechen both reject the port "80a" with an error and keep the
    // window open; with the proxy off OK closes and stores port 0. The field is reset to "0" in
    // every row.
    QTest::newRow("OK, proxy on") << true << "btnOk" << false;
    QTest::newRow("Abbrechen, proxy on") << true << "btnCancel" << false;
    QTest::newRow("OK, proxy off") << false << "btnOk" << true;
}

void TestDownloadWindows::proxyPortMustBeANumberWhileTheProxyIsOn()
{
    QFETCH(bool, useProxy);
    QFETCH(QString, button);
    QFETCH(bool, closes);
    TfrmProxy window(*m_data);
    window.show();
    window.findChild<QCheckBox *>(QStringLiteral("UseProxy"))->setChecked(useProxy);
    auto *port = window.findChild<QLineEdit *>(QStringLiteral("Port"));
    port->setText(QStringLiteral("80a"));
    QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(port->text(), QStringLiteral("0"));
    QCOMPARE(window.isVisible(), !closes);
    if (closes) {
        QVERIFY((*m_prompter)->texts().isEmpty());
        QVERIFY(storedProxy().contains(QStringLiteral("\r\nPort=0\r\n")));
    } else {
        QCOMPARE((*m_prompter)->texts(), QStringList{"Port muß einen numerischen Wert haben."});
        QCOMPARE((*m_prompter)->shown().first().kind, MessageKind::Error);
        // The window stayed open, so nothing reached the database.
        QVERIFY(storedProxy().isEmpty());
    }
}

void TestDownloadWindows::wizardDownloadsTheTickedFiles()
{
    auto wizard = newWizard();
    wizard->show();
    QCOMPARE(wizard->windowTitle(), QStringLiteral("Preislisten herunterladen"));
    auto *back = wizard->findChild<QPushButton *>(QStringLiteral("btnBack"));
    auto *next = wizard->findChild<QPushButton *>(QStringLiteral("btnNext"));
    auto *grid = wizard->findChild<QTableView *>(QStringLiteral("gridPreislisten"));
    QCOMPARE(wizard->page(), 0);
    // Back on the first page leaves the wizard on page 0.
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(wizard->page(), 0);

    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(wizard->page(), 1);
    // One row per offer line after the header: Bayern, then Berlin, both ticked by default.
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("Bayern"));
    QVERIFY(grid->isColumnHidden(3));
    for (int row = 0; row < 2; ++row)
        QCOMPARE(grid->model()->index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A click on a tick cell toggles it: Berlin is not wanted after all.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
    QCOMPARE(grid->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // The new list's settings: the input dialog in the download mode, answered with its settings.
    test::AnswerWhenShown answer(QStringLiteral("frmPreislisteneingabe"), [](QDialog *dialog) { dialog->accept(); });
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(answer.shown(), 1);
    // From the offer page the wizard ends on page 3, where only Close is left visible.
    QCOMPARE(wizard->page(), 3);
    QVERIFY(back->isHidden());
    QVERIFY(next->isHidden());
    QVERIFY(wizard->findChild<QPushButton *>(QStringLiteral("btnClose"))->isVisible());
    QCOMPARE(wizard->findChild<QPlainTextEdit *>(QStringLiteral("memoLog"))->toPlainText(),
             QStringLiteral("Preisliste Bayern wurde heruntergeladen und angelegt.\n"
                            "Preislisten sind heruntergeladen und angelegt."));
    const QList<StoredPriceList> lists = PriceListStore(*m_data).lists();
    QCOMPARE(lists.size(), m_listsBefore + 1);
    QCOMPARE(PriceListStore(*m_data).lists(PriceListStore::Order::ByName).size(), m_listsBefore + 1);
    const StoredPriceList created = lists.last();
    // Name is built from the state, the offer's date and the day set in newWizard.
    QCOMPARE(created.bezeichnung, QStringLiteral("Bayern - 01.01.2024 / 17.05.2024"));
    // 12,50 from by.txt for the one BEB row 0010.
    QCOMPARE(PriceListStore(*m_data).prices(created.nr).first().preis, std::optional<double>(12.5));
    QTest::mouseClick(wizard->findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    QVERIFY(!wizard->isVisible());
}

void TestDownloadWindows::wizardStaysOnTheOfferPageWhenTheFileIsMissing()
{
    // Without the offer file the server cannot deliver the list, so Next must report an error and
    // leave the grid empty.
    QFile::remove(m_inst.folder + "/server/kunden/preislisten.txt");
    auto wizard = newWizard();
    wizard->show();
    auto *next = wizard->findChild<QPushButton *>(QStringLiteral("btnNext"));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(wizard->page(), 1);
    QCOMPARE((*m_prompter)->shown().size(), 1);
    QCOMPARE((*m_prompter)->shown().first().kind, MessageKind::Error);
    QVERIFY((*m_prompter)->texts().first().startsWith(
        QStringLiteral("Die Liste der Preislisten konnte nicht heruntergeladen werden.")));
    // The buttons stay enabled after the failure, so the user can go back and retry.
    QVERIFY(wizard->findChild<QWidget *>(QStringLiteral("pnlButtons"))->isEnabled());
    QCOMPARE(wizard->findChild<QTableView *>(QStringLiteral("gridPreislisten"))->model()->rowCount(), 0);

    // Back and forward again tries again.
    writeFile(m_inst.folder + "/server/kunden/preislisten.txt", ";Bundesland;Datum;File\r\n1;Bayern;01.01.2024;/by.txt\r\n");
    QTest::mouseClick(wizard->findChild<QPushButton *>(QStringLiteral("btnBack")), Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(wizard->findChild<QTableView *>(QStringLiteral("gridPreislisten"))->model()->rowCount(), 1);
}

QTEST_MAIN(TestDownloadWindows)
#include "tst_downloadwindows.moc"
