/*
 * Checks the price list download: parsing the offer file the price server lists, the proxy
 * settings kept as text in LABORDATEN with an enciphered password, and PriceListDownload fetching
 * ticked offers into new price lists. Each case gets a fresh installation, four BEB items and a
 * local HTTP server script serving files from the work folder and logging each request.
 * RecordedSteps stands in for the dialog: it answers the settings question with a chosen private
 * percentage and records states, log lines and progress. Lists the new database already has are
 * remembered in init, so the checks look only at lists a download created.
 */
#include "catalogue/pricelistdownload.h"
#include "catalogue/priceliststore.h"
#include "catalogue/proxysettings.h"
#include "common/paths.h"
#include "common/progress.h"
#include "common/runvalues.h"
#include "common/storedsecret.h"
#include "support/localservers.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QDirIterator>
#include <QSettings>
#include <QtTest>

using namespace velmo;

namespace {

// Creates any missing folders first, because the server files sit below folders a fresh work
// folder does not have; the file is closed when it goes out of scope.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

// Records what the download step asks and tells.
struct RecordedSteps : PriceListDownloadSteps
{
    // Keeps the last maximum and a running position, so a case can compare the files announced
    // with the files handled.
    struct CountingProgress : Progress
    {
        int maximum = -1;
        int position = 0;
        void setMaximum(int m) override { maximum = m; }
        void setPosition(int p) override { position = p; }
        void step(int by) override { position += by; }
    };

    double privatePercent = 0;
    QList<TPreislisteData> asked;
    QStringList states;
    QStringList logged;
    CountingProgress files;
    CountingProgress list;

    // Records each question and returns the offered settings with only the private percentage
    // replaced, as if the user changed just that field.
    TPreislisteData askListSettings(const TPreislisteData &settings) override
    {
        asked << settings;
        TPreislisteData answer = settings;
        answer.dPrivatFaktor = privatePercent;
        return answer;
    }
    void showState(const QString &bundesland) override { states << bundesland; }
    void log(const QString &line) override { logged << line; }
    Progress &filesProgress() override { return files; }
    Progress &listProgress() override { return list; }
};

// The files a folder holds, below it too (relative paths).
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Bavaria and Berlin are ticked and Hesse is not; only the Bavarian file is written in init, so
// Berlin fails to download.
const QByteArray kOfferFile = "\"\";\"Bundesland\";\"Datum\";\"File\"\r\n"
                              "1;Bayern;01.01.2024;/preise/by.txt\r\n"
                              "1;Berlin;01.02.2024;/preise/be.txt\r\n"
                              "0;Hessen;01.03.2024;/preise/he.txt\r\n";
// Prices with a decimal comma and point, and a line that must not reach the database as SQL.
const QByteArray kBavarianPrices = "0010=12,50\r\n0020=21.75\r\nX'; DELETE FROM PREISE; --=1\r\n";

}

class TestPriceListDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void proxyText_data();
    void proxyText();
    void proxyIsStoredWithItsPasswordEnciphered();
    void aProxyPasswordOfAnotherKeySurvives();
    void proxyPort_data();
    void proxyPort();
    void offerFiles_data();
    void offerFiles();
    void aBrokenOfferFileIsRefused_data();
    void aBrokenOfferFileIsRefused();

    void tickedRowsBecomeListsAndMissingFilesAreLogged();
    void noTickedRowFetchesNothing();
    void theSameStateTwiceOnOneDayGivesTwoFullLists();
    void aServerPathNeverLeavesTheTemporaryFolder();
    void theOfferFileThatCannotBeFetchedIsAnError();
    void thisRunsSettingsGoThroughTheProxyWithTheServersLogin();

private:
    std::unique_ptr<PriceListDownload> newDownload(const QString &temporaryParent = QString());
    QHash<QString, std::optional<double>> pricesOf(int listNr);
    QList<StoredPriceList> downloadedLists();

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    QString m_work;
    test::LocalServer m_server;
    // Filled in init from a new database, so downloadedLists() can skip lists that did not come
    // from a download.
    QList<int> m_seededLists;  // the lists a new database has
};

void TestPriceListDownload::initTestCase()
{
    // Fixes the run's current date, which the list names and the download's own day depend on.
    run().reset(QDate(2024, 5, 17));
}

void TestPriceListDownload::init()
{
    m_inst = test::freshInstallation(QStringLiteral("pricelistdownload"));
    m_data = m_inst.connect();
    // The run's cipher key must match the installation's, because the proxy and server passwords
    // are enciphered and read with it.
    run().cipherKey = m_inst.cipherKey;
    m_work = m_inst.folder;
    const QString bebSql = QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PREIS) VALUES (?, ?, ?, ?, ?, ?)");
    // Items 1 and 2 are statutory (group 2, not private), P1 is private and M1 is a material
    // (group 1); each section of a price list treats them differently.
    m_data->db().execute(bebSql, {1, "0010", 2, QStringLiteral("Krone"), "F", 10.0});
    m_data->db().execute(bebSql, {2, "0020", 2, QStringLiteral("Brücke"), "F", 20.0});
    m_data->db().execute(bebSql, {3, "P1", 2, QStringLiteral("Privat"), "T", 30.0});
    m_data->db().execute(bebSql, {4, "M1", 1, QStringLiteral("Material"), "F", 5.0});
    m_data->CommitChanges();
    m_seededLists.clear();
    for (const StoredPriceList &list : PriceListStore(*m_data).lists())
        m_seededLists << list.nr;
    writeFile(m_work + "/server/kunden/preislisten.txt", kOfferFile);
    writeFile(m_work + "/server/preise/by.txt", kBavarianPrices);
    // The server serves the work folder's server directory and logs each request as JSON, which
    // some cases count or inspect.
    QVERIFY2(m_server.start(QStringLiteral("httpserver.py"),
                            {"--root", m_work + "/server", "--log", m_work + "/server.log"}),
             qPrintable(m_server.error()));
}

void TestPriceListDownload::cleanup()
{
    // The server is stopped before the connection is dropped, so the next init can start both
    // again.
    m_server.stop();
    m_data.reset();
}

std::unique_ptr<PriceListDownload> TestPriceListDownload::newDownload(const QString &temporaryParent)
{
    PriceServerSettings server;
    // Address and files address are the same local host and port, given without a scheme.
    server.address = QStringLiteral("127.0.0.1:%1").arg(m_server.port());
    server.filesAddress = server.address;
    auto download = std::make_unique<PriceListDownload>(*m_data, server, HttpDownloadOptions(),
                                                        temporaryParent.isEmpty() ? m_work + "/tmp" : temporaryParent);
    // A fixed today keeps the list names stable across runs.
    download->setToday(QDate(2024, 5, 17));
    return download;
}

QHash<QString, std::optional<double>> TestPriceListDownload::pricesOf(int listNr)
{
    QHash<QString, std::optional<double>> prices;
    for (const StoredPrice &price : PriceListStore(*m_data).prices(listNr))
        prices.insert(price.bebNr, price.preis);
    return prices;
}

QList<StoredPriceList> TestPriceListDownload::downloadedLists()
{
    QList<StoredPriceList> lists;
    for (const StoredPriceList &list : PriceListStore(*m_data).lists(PriceListStore::Order::ByNumber))
        if (!m_seededLists.contains(list.nr))
            lists << list;
    return lists;
}

void TestPriceListDownload::proxyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TProxyOptions>("expected");
    const TProxyOptions off;
    // Empty or blank text gives the default options, not the previous ones: the previous port is
    // kept only when a Port line is there but unreadable.
    QTest::newRow("empty column") << "" << off;
    QTest::newRow("blank column") << "  \r\n" << off;
    TProxyOptions on{true, "proxy.labor.lan", 3128, true, "netz", "geheim"};
    // A password still stored in plain text, without enciphering, is read as it stands.
    QTest::newRow("old plain password")
        << "UseProxy=T\r\nHost=proxy.labor.lan\r\nPort=3128\r\nBasicAuthentication=T\r\nName=netz\r\nPassword=geheim\r\n"
        << on;
    TProxyOptions badPort = off;
    badPort.Port = 8080;  // the previous port stays
    QTest::newRow("port not a number keeps the previous one")
        << "UseProxy=F\r\nHost=\r\nPort=80a\r\nBasicAuthentication=F\r\nName=\r\nPassword=\r\n" << badPort;
    TProxyOptions lower = off;
    lower.Port = 1;
    // Only an upper-case T switches a flag on, so a lower-case t and yes both leave it off;
    // missing lines keep their defaults.
    QTest::newRow("only T is on") << "UseProxy=t\r\nPort=1\r\nBasicAuthentication=yes" << lower;
}

void TestPriceListDownload::proxyText()
{
    QFETCH(QString, text);
    QFETCH(TProxyOptions, expected);
    TProxyOptions previous;
    previous.Port = 8080;
    // The previous options carry port 8080 so the bad-port row can show that it is kept.
    QCOMPARE(proxyOptionsFromText(text, m_inst.cipherKey, previous), expected);
}

void TestPriceListDownload::proxyIsStoredWithItsPasswordEnciphered()
{
    ProxyStore store(*m_data, m_inst.cipherKey);
    ProxyForm form;
    form.useProxy = true;
    form.host = QStringLiteral("proxy.labor.lan");
    form.port = QStringLiteral("3128");
    form.basicAuthentication = true;
    form.name = QStringLiteral("netz");
    form.password = QStringLiteral("geheim");
    store.save(form);

    const QString stored = m_data->db().scalar(QStringLiteral("SELECT FIRST 1 PROXY FROM LABORDATEN")).toString();
    const QStringList lines = stored.split(QStringLiteral("\r\n"));
    // The options are stored as name=value lines joined by CRLF, with flags written as T.
    QCOMPARE(lines.mid(0, 5), (QStringList{"UseProxy=T", "Host=proxy.labor.lan", "Port=3128",
                                           "BasicAuthentication=T", "Name=netz"}));
    QVERIFY(lines.at(5).startsWith(QStringLiteral("Password=")));
    QVERIFY(!stored.contains(QStringLiteral("geheim")));
    // mid(9) skips the nine characters of the Password= prefix, leaving the stored secret, which
    // turns back into the typed password with the installation's key.
    QCOMPARE(storedSecretToPlain(m_inst.cipherKey, lines.at(5).mid(9)), QStringLiteral("geheim"));

    const TProxyOptions options = store.ReadProxyOptions();
    QCOMPARE(options, (TProxyOptions{true, "proxy.labor.lan", 3128, true, "netz", "geheim"}));
    const ProxyForm loaded = store.load();
    QCOMPARE(loaded.password, QStringLiteral("geheim"));
    QCOMPARE(loaded.port, QStringLiteral("3128"));
    QVERIFY(!loaded.passwordUnreadable);
}

void TestPriceListDownload::aProxyPasswordOfAnotherKeySurvives()
{
    // A password enciphered with a key other than the installation's, which the store cannot read.
    const QString otherKeyPassword = plainSecretToStored(QString(66, QLatin1Char('o')), QStringLiteral("fremd"));
    m_data->db().execute(QStringLiteral("UPDATE LABORDATEN SET PROXY = ?"),
                         {QStringLiteral("UseProxy=T\r\nHost=p\r\nPort=1\r\nBasicAuthentication=T\r\nName=n\r\nPassword=")
                          + otherKeyPassword + QStringLiteral("\r\n")});
    m_data->CommitChanges();
    ProxyStore store(*m_data, m_inst.cipherKey);
    ProxyForm form = store.load();
    QVERIFY(form.passwordUnreadable);
    // The form marks the password unreadable and shows it empty rather than failing to load.
    QCOMPARE(form.password, QString());
    form.host = QStringLiteral("proxy2");
    store.save(form);
    QString stored = m_data->db().scalar(QStringLiteral("SELECT FIRST 1 PROXY FROM LABORDATEN")).toString();
    // Saving with the password left empty keeps the unreadable stored text as it was, so a host
    // change does not lose the password.
    QVERIFY(stored.contains(QStringLiteral("Password=") + otherKeyPassword));
    QVERIFY(stored.contains(QStringLiteral("Host=proxy2")));
    // A new password replaces it.
    form.password = QStringLiteral("neu");
    store.save(form);
    // Typing a password replaces the old one, enciphered with this installation's key.
    QCOMPARE(store.ReadProxyOptions().Password, QStringLiteral("neu"));
}

void TestPriceListDownload::proxyPort_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("useProxy");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("mayClose");
    QTest::newRow("number, on") << "8080" << true << "8080" << true;
    // A port that is not a number becomes 0. Closing is refused only while the proxy is on, so an
    // unused bad port does not block the dialog.
    QTest::newRow("not a number, off") << "80a" << false << "0" << true;
    QTest::newRow("not a number, on") << "80a" << true << "0" << false;
    QTest::newRow("empty, on") << "" << true << "0" << false;
}

void TestPriceListDownload::proxyPort()
{
    QFETCH(QString, typed);
    QFETCH(bool, useProxy);
    QFETCH(QString, port);
    QFETCH(bool, mayClose);
    const ProxyPortCheck check = checkProxyPort(typed, useProxy);
    QCOMPARE(check.port, port);
    QCOMPARE(check.mayClose, mayClose);
}

void TestPriceListDownload::offerFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    // Each expected row joins tick, state, date and file with a bar, so one string compares all
    // four fields.
    QTest::addColumn<QStringList>("rows");  // tick|state|date|file
    QTest::newRow("semicolons, quoted header")
        << kOfferFile
        << QStringList{"1|Bayern|01.01.2024|/preise/by.txt", "1|Berlin|01.02.2024|/preise/be.txt",
                       "0|Hessen|01.03.2024|/preise/he.txt"};
    // Commas work as separators too, and quotes keep a comma inside a field.
    QTest::newRow("commas, quotes around a comma")
        << QByteArray(",Bundesland,Datum,File\n0,\"Baden-Württemberg, Nord\",01.01.2024,bw.txt\n")
        << QStringList{"0|Baden-Württemberg, Nord|01.01.2024|bw.txt"};
    // Doubled quotes inside a quoted field give one quote, a leading UTF-8 byte order mark is
    // skipped, a quoted semicolon stays in the field, and the last line needs no line break.
    QTest::newRow("doubled quotes, byte order mark, no last line break")
        << QByteArray("\xEF\xBB\xBF;Bundesland;Datum;File\n1;\"Saar \"\"neu\"\"\";2024;\"/a;b.txt\"")
        << QStringList{"1|Saar \"neu\"|2024|/a;b.txt"};
    // As the row's name says, bytes that are not UTF-8 are read as Windows-1252; the trailing
    // empty line gives no row.
    QTest::newRow("Windows-1252 bytes") << QByteArray(";Bundesland;Datum;File\r\n1;Th\xFCringen;2024;th.txt\r\n\r\n")
                                        << QStringList{"1|Thüringen|2024|th.txt"};
    // The header alone gives no rows and no error, unlike the refused cases below.
    QTest::newRow("header only") << QByteArray(";Bundesland;Datum;File\r\n") << QStringList{};
}

void TestPriceListDownload::offerFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, rows);
    QStringList got;
    for (const OfferedPriceList &row : parseOfferFile(content))
        got << QStringList{row.ticked ? "1" : "0", row.bundesland, row.datum, row.file}.join(QLatin1Char('|'));
    QCOMPARE(got, rows);
}

void TestPriceListDownload::aBrokenOfferFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("an error page") << QByteArray("<html><body>Not Found</body></html>");
    // A row with fewer than four fields is refused, like an empty file or an HTML error page.
    QTest::newRow("a short row") << QByteArray(";Bundesland;Datum;File\n1;Bayern\n");
}

void TestPriceListDownload::aBrokenOfferFileIsRefused()
{
    QFETCH(QByteArray, content);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, parseOfferFile(content));
}

void TestPriceListDownload::tickedRowsBecomeListsAndMissingFilesAreLogged()
{
    const auto download = newDownload();
    // All three offered rows arrive, ticked or not; downloadTicked decides which to fetch.
    const QList<OfferedPriceList> offers = download->fetchOffers();
    QCOMPARE(offers.size(), 3);
    RecordedSteps steps;
    steps.privatePercent = 10;
    // The result is false because Berlin's file is missing, but Bavaria is still created: one
    // failed state does not stop the others.
    QVERIFY(!download->downloadTicked(offers, steps));

    QCOMPARE(steps.states, (QStringList{"Bayern", "Berlin"}));
    // Two files are announced and both are counted as handled, the failed Berlin one included,
    // while unticked Hesse is not counted.
    QCOMPARE(steps.files.maximum, 2);
    QCOMPARE(steps.files.position, 2);
    QCOMPARE(steps.logged, (QStringList{"Preisliste Bayern wurde heruntergeladen und angelegt.",
                                        "Preisliste Berlin konnte nicht heruntergeladen werden.",
                                        "Beim Herunterladen der Preislisten ist ein Fehler aufgetreten."}));
    // The settings question is asked once, only for Bavaria, whose file was fetched. Its suggested
    // name joins the state, the offer date and today's date.
    QCOMPARE(steps.asked.size(), 1);
    QCOMPARE(steps.asked.first().Bez, QStringLiteral("Bayern - 01.01.2024 / 17.05.2024"));
    QCOMPARE(steps.asked.first().Modus, TEntryStatus::estDownload);
    QCOMPARE(steps.asked.first().iBELPLNr, kSourceDownload);

    const QList<StoredPriceList> lists = downloadedLists();
    QCOMPARE(lists.size(), 1);
    QCOMPARE(lists.first().bezeichnung, QStringLiteral("Bayern - 01.01.2024 / 17.05.2024"));
    QCOMPARE(lists.first().bel2Pl, kSourceDownload);
    const auto prices = pricesOf(lists.first().nr);
    QCOMPARE(prices.value("0010"), std::optional<double>(12.5));
    QCOMPARE(prices.value("0020"), std::optional<double>(21.75));
    // P1 is private: its base price 30 plus the 10 % the recorded answer gave makes 33.0.
    QCOMPARE(prices.value("P1"), std::optional<double>(33.0));
    // M1 is a material and keeps its base price 5.0; four entries show the SQL line added no item.
    QCOMPARE(prices.value("M1"), std::optional<double>(5.0));
    QCOMPARE(prices.size(), 4);
    // Nothing downloaded is left behind.
    QCOMPARE(filesBelow(download->temporaryFolder()), QStringList{});
}

void TestPriceListDownload::noTickedRowFetchesNothing()
{
    const auto download = newDownload();
    QList<OfferedPriceList> offers = download->fetchOffers();
    for (OfferedPriceList &row : offers)
        row.ticked = false;
    // Counting the server's requests after fetchOffers shows that downloadTicked adds none when
    // nothing is ticked.
    const int requestsBefore = int(test::loggedRequests(m_work + "/server.log").size());
    RecordedSteps steps;
    // With no ticked row the download counts as a success and logs the closing success line alone.
    QVERIFY(download->downloadTicked(offers, steps));
    QCOMPARE(steps.files.maximum, 0);
    QCOMPARE(steps.logged, QStringList{"Preislisten sind heruntergeladen und angelegt."});
    QCOMPARE(test::loggedRequests(m_work + "/server.log").size(), requestsBefore);
    QVERIFY(downloadedLists().isEmpty());
}

void TestPriceListDownload::theSameStateTwiceOnOneDayGivesTwoFullLists()
{
    const auto download = newDownload();
    // Only the first, Bavarian offer is passed, and it is ticked in the offer file.
    const QList<OfferedPriceList> bavaria = {download->fetchOffers().first()};
    RecordedSteps first;
    QVERIFY(download->downloadTicked(bavaria, first));
    RecordedSteps second;
    QVERIFY(download->downloadTicked(bavaria, second));
    QCOMPARE(second.logged.last(), QStringLiteral("Preislisten sind heruntergeladen und angelegt."));

    const QList<StoredPriceList> lists = downloadedLists();
    QCOMPARE(lists.size(), 2);
    QCOMPARE(lists.at(0).bezeichnung, QStringLiteral("Bayern - 01.01.2024 / 17.05.2024"));
    // The second list with the same state and day gets the suffix (2) instead of being merged into
    // or replacing the first; both hold the full prices.
    QCOMPARE(lists.at(1).bezeichnung, QStringLiteral("Bayern - 01.01.2024 / 17.05.2024 (2)"));
    for (const StoredPriceList &list : lists) {
        const auto prices = pricesOf(list.nr);
        QCOMPARE(prices.value("0010"), std::optional<double>(12.5));
        QCOMPARE(prices.value("0020"), std::optional<double>(21.75));
    }
}

void TestPriceListDownload::aServerPathNeverLeavesTheTemporaryFolder()
{
    // The offered file path climbs two folders up; the server still resolves it inside its root,
    // where the next line puts the file.
    writeFile(m_work + "/server/kunden/preislisten.txt", ";Bundesland;Datum;File\n1;Bremen;2024;../../etc/x\n");
    writeFile(m_work + "/server/etc/x", "0010=99\n");
    const QString temporaryParent = m_work + "/downloads/a/b";
    // The work folder is listed before the download, so any file the download writes outside its
    // temporary folder would show up as a difference.
    const QStringList before = filesBelow(m_work);
    const auto download = newDownload(temporaryParent);
    RecordedSteps steps;
    QVERIFY(download->downloadTicked(download->fetchOffers(), steps));
    // The price from that file reaches the list, so the download did fetch it.
    QCOMPARE(pricesOf(downloadedLists().first().nr).value("0010"), std::optional<double>(99.0));
    // The temporary folder is created below the given parent.
    QVERIFY(download->temporaryFolder().startsWith(temporaryParent + "/"));
    // No file was written anywhere: not beside the temporary folder, not in the work folder.
    QStringList after = filesBelow(m_work);
    // Only the server log may change, because the server itself writes to it.
    after.removeAll(QStringLiteral("server.log"));
    QStringList expected = before;
    expected.removeAll(QStringLiteral("server.log"));
    QCOMPARE(after, expected);
}

void TestPriceListDownload::theOfferFileThatCannotBeFetchedIsAnError()
{
    QFile::remove(m_work + "/server/kunden/preislisten.txt");
    const auto download = newDownload();
    try {
        download->fetchOffers();
        // Reaching this line means fetchOffers returned for a file the server no longer has, which
        // the case counts as a failure.
        QFAIL("no error");
    } catch (const std::runtime_error &e) {
        QVERIFY(QString::fromUtf8(e.what()).startsWith(
            QStringLiteral("Die Liste der Preislisten konnte nicht heruntergeladen werden.")));
    }
    // Default server settings have no address, and fetchOffers must throw for them as well.
    PriceListDownload nowhere(*m_data, PriceServerSettings(), HttpDownloadOptions(), m_work + "/tmp");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, nowhere.fetchOffers());
}

void TestPriceListDownload::thisRunsSettingsGoThroughTheProxyWithTheServersLogin()
{
    // The price server wants a login, the laboratory's proxy one of its own.
    m_server.stop();
    // The server is restarted so that it asks for a login.
    QVERIFY2(m_server.start(QStringLiteral("httpserver.py"), {"--root", m_work + "/server", "--log",
                                                              m_work + "/server.log", "--user", "labor", "--password",
                                                              "preise"}),
             qPrintable(m_server.error()));
    test::LocalServer proxy;
    QVERIFY2(proxy.start(QStringLiteral("proxyserver.py"),
                         {"--log", m_work + "/proxy.log", "--user", "netz", "--password", "durchlass"}),
             qPrintable(proxy.error()));
    {
        QSettings conf(m_inst.paths.settingsFile(), QSettings::IniFormat);
        conf.setValue(QStringLiteral("PriceServer/Address"), QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()));
        conf.setValue(QStringLiteral("PriceServer/User"), QStringLiteral("labor"));
        // The server password goes into the settings file enciphered with the installation's key.
        conf.setValue(QStringLiteral("PriceServer/Password"), plainSecretToStored(m_inst.cipherKey, QStringLiteral("preise")));
    }
    ProxyForm form;
    form.useProxy = true;
    form.host = QStringLiteral("127.0.0.1");
    form.port = QString::number(proxy.port());
    form.basicAuthentication = true;
    form.name = QStringLiteral("netz");
    form.password = QStringLiteral("durchlass");
    ProxyStore(*m_data, m_inst.cipherKey).save(form);
    // forThisRun finds the settings file through the run's paths, so they must point at this
    // installation.
    paths() = m_inst.paths;

    // Builds the download from this run's settings file and the proxy stored in the database,
    // instead of from settings passed in.
    const std::unique_ptr<PriceListDownload> download = PriceListDownload::forThisRun(*m_data);
    const QList<OfferedPriceList> offers = download->fetchOffers();
    QCOMPARE(offers.size(), 3);

    const QList<QJsonObject> proxied = test::loggedRequests(m_work + "/proxy.log");
    QCOMPARE(proxied.size(), 1);
    // A request through a proxy names the full server address in its request line; the single
    // logged request is the offer file.
    QCOMPARE(proxied.first().value("requestline").toString(),
             QStringLiteral("GET http://127.0.0.1:%1/kunden/preislisten.txt HTTP/1.1").arg(m_server.port()));
    // The proxy received the proxy's own name and password as Basic credentials.
    QCOMPARE(proxied.first().value("proxy_authorization").toString(),
             QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("netz:durchlass").toBase64()));
    const QList<QJsonObject> served = test::loggedRequests(m_work + "/server.log");
    QCOMPARE(served.size(), 1);
    // The server received its own login as Basic credentials, so each side got only its own
    // credentials.
    QCOMPARE(served.first().value("headers").toObject().value("Authorization").toString(),
             QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("labor:preise").toBase64()));
}

QTEST_GUILESS_MAIN(TestPriceListDownload)
#include "tst_pricelistdownload.moc"
