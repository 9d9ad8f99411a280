/*
 * Runs httpDownload against local Python servers and a proxy, each started for one case by
 * test::LocalServer in a fresh work folder. The cases check address building, result codes, what
 * ends up on disk, server and proxy Basic logins, that environment proxies are ignored, TLS trust
 * through a CA file, and the progress callback. The servers write JSON request logs that
 * test::loggedRequests reads back, so a case can assert what actually reached each of them. Small
 * helpers write and read files and build the expected Basic credential.
 */
#include "common/httpdownload.h"
#include "support/localservers.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace velmo;

namespace {

// Creates the parent folders first, because targets such as root/kunden do not yet exist in a
// fresh work folder.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array, so callers can compare without first
    // checking that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString basic(const QString &user, const QString &password)
{
    // Builds the HTTP Basic value: "Basic " followed by the Base64 of the UTF-8 "user:password".
    // For example, user a with password b gives "Basic YTpi".
    return QStringLiteral("Basic ") + QString::fromLatin1((user + QLatin1Char(':') + password).toUtf8().toBase64());
}

}

class TestHttpDownload : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data();
    void addresses();
    void results_data();
    void results();
    void serverLogin_data();
    void serverLogin();
    void throughTheProxy_data();
    void throughTheProxy();
    void aProxyOfTheEnvironmentIsNotUsed();
    void httpsNeedsTheCertificatesCa();
    void progressFollowsTheBody();
};

void TestHttpDownload::addresses_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("address");
    QTest::newRow("bare host") << "preise.example.de" << "/kunden/preislisten.txt"
                               << "http://preise.example.de/kunden/preislisten.txt";
    QTest::newRow("http") << "http://preise.example.de" << "/a.txt" << "http://preise.example.de/a.txt";
    QTest::newRow("https") << "https://preise.example.de" << "/a.txt" << "https://preise.example.de/a.txt";
    QTest::newRow("host with slash") << "https://preise.example.de/dateien/" << "/a.txt"
                                     << "https://preise.example.de/dateien/a.txt";
    QTest::newRow("path without slash") << "preise.example.de/" << "bw/preise.txt"
                                        << "http://preise.example.de/bw/preise.txt";
}

void TestHttpDownload::addresses()
{
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(QString, address);
    QCOMPARE(httpAddress(host, path), address);
}

void TestHttpDownload::results_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("saved");  // the target afterwards; it held "alt" before
    // A failed or empty answer must leave the earlier content "alt" in the target. Only a success
    // replaces it.
    QTest::newRow("a file") << "/kunden/preislisten.txt" << kHttpOk << QByteArray(";Bundesland;Datum;File\n");
    QTest::newRow("missing: the error page is not saved") << "/kunden/fehlt.txt" << kHttpFailed << QByteArray("alt");
    QTest::newRow("empty answer") << "/kunden/leer.txt" << kHttpEmpty << QByteArray("alt");
}

void TestHttpDownload::results()
{
    QFETCH(QString, path);
    QFETCH(int, result);
    QFETCH(QByteArray, saved);
    const QString work = test::freshWorkFolder(QStringLiteral("httpdownload-results"));
    writeFile(work + "/root/kunden/preislisten.txt", ";Bundesland;Datum;File\n");
    writeFile(work + "/root/kunden/leer.txt", "");
    test::LocalServer server;
    QVERIFY2(server.start(QStringLiteral("httpserver.py"), {"--root", work + "/root"}), qPrintable(server.error()));

    const QString target = work + "/ziel/preislisten.txt";
    writeFile(target, "alt");
    const HttpDownloadResult got =
        httpDownload(QStringLiteral("127.0.0.1:%1").arg(server.port()), path, target);
    QCOMPARE(got.result, result);
    // The error text is empty exactly when the result is kHttpOk.
    QCOMPARE(got.error.isEmpty(), result == kHttpOk);
    QCOMPARE(readFile(target), saved);
    // Nothing else is left beside the target (no temporary file).
    QCOMPARE(QDir(work + "/ziel").entryList(QDir::Files | QDir::Hidden), QStringList{"preislisten.txt"});
}

void TestHttpDownload::serverLogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::newRow("right login") << "labor" << "preise" << kHttpOk;
    // The password is trimmed before use, so a leading blank and a trailing newline still log in.
    QTest::newRow("password trimmed") << "labor" << " preise\n" << kHttpOk;
    QTest::newRow("wrong password") << "labor" << "falsch" << kHttpFailed;
    // An empty user and password fail against a server started with a login.
    QTest::newRow("no login") << "" << "" << kHttpFailed;
}

void TestHttpDownload::serverLogin()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, result);
    const QString work = test::freshWorkFolder(QStringLiteral("httpdownload-login"));
    writeFile(work + "/root/a.txt", "BEL=1");
    test::LocalServer server;
    QVERIFY2(server.start(QStringLiteral("httpserver.py"),
                          {"--root", work + "/root", "--user", "labor", "--password", "preise"}),
             qPrintable(server.error()));
    HttpDownloadOptions options;
    options.user = user;
    options.password = password;
    const HttpDownloadResult got =
        httpDownload(QStringLiteral("http://127.0.0.1:%1").arg(server.port()), "/a.txt", work + "/a.txt", options);
    QCOMPARE(got.result, result);
    // The target file appears only on success, and the error text must never echo the password
    // that was tried.
    QCOMPARE(QFile::exists(work + "/a.txt"), result == kHttpOk);
    QVERIFY(!got.error.contains(QStringLiteral("falsch")));
}

void TestHttpDownload::throughTheProxy_data()
{
    QTest::addColumn<QString>("proxyPassword");
    QTest::addColumn<int>("result");
    QTest::newRow("proxy login accepted") << "durchlass" << kHttpOk;
    QTest::newRow("proxy login refused") << "falsch" << kHttpFailed;
}

void TestHttpDownload::throughTheProxy()
{
    QFETCH(QString, proxyPassword);
    QFETCH(int, result);
    const QString work = test::freshWorkFolder(QStringLiteral("httpdownload-proxy"));
    writeFile(work + "/root/kunden/preislisten.txt", "1;Bayern;01.01.2024;by.txt\n");
    test::LocalServer server;
    QVERIFY2(server.start(QStringLiteral("httpserver.py"), {"--root", work + "/root", "--log", work + "/server.log"}),
             qPrintable(server.error()));
    test::LocalServer proxy;
    QVERIFY2(proxy.start(QStringLiteral("proxyserver.py"),
                         {"--log", work + "/proxy.log", "--user", "netz", "--password", "durchlass"}),
             qPrintable(proxy.error()));

    HttpDownloadOptions options;
    // Basic authentication towards the proxy uses the name and password below. The proxy itself
    // was started with the login netz/durchlass.
    options.proxy.UseProxy = true;
    options.proxy.Host = QStringLiteral("127.0.0.1");
    options.proxy.Port = proxy.port();
    options.proxy.BasicAuthentication = true;
    options.proxy.Name = QStringLiteral("netz");
    options.proxy.Password = proxyPassword;
    const HttpDownloadResult got = httpDownload(QStringLiteral("127.0.0.1:%1").arg(server.port()),
                                                "/kunden/preislisten.txt", work + "/angebot.txt", options);
    QCOMPARE(got.result, result);
    // On failure the error text must not contain the proxy password. On success this is not
    // checked.
    QVERIFY(!got.error.contains(proxyPassword) || result == kHttpOk);

    // The proxy got the request in its own form: the absolute address, with the proxy login.
    const QList<QJsonObject> proxied = test::loggedRequests(work + "/proxy.log");
    QVERIFY(!proxied.isEmpty());
    // The request line must carry the absolute URL, the form a client sends to a proxy.
    QCOMPARE(proxied.last().value("requestline").toString(),
             QStringLiteral("GET http://127.0.0.1:%1/kunden/preislisten.txt HTTP/1.1").arg(server.port()));
    // The credentials are logged even when the proxy refuses them, so the logged header matches
    // basic() for whichever password was tried.
    QCOMPARE(proxied.last().value("proxy_authorization").toString(), basic("netz", proxyPassword));
    if (result == kHttpOk) {
        QCOMPARE(readFile(work + "/angebot.txt"), QByteArray("1;Bayern;01.01.2024;by.txt\n"));
        const QList<QJsonObject> served = test::loggedRequests(work + "/server.log");
        // Exactly one request reached the origin server, and it was for the file path.
        QCOMPARE(served.size(), 1);
        QCOMPARE(served.first().value("path").toString(), QStringLiteral("/kunden/preislisten.txt"));
    } else {
        QVERIFY(!QFile::exists(work + "/angebot.txt"));
        // A refused proxy login means the proxy forwarded nothing to the server.
        QVERIFY(test::loggedRequests(work + "/server.log").isEmpty());
    }
}

void TestHttpDownload::aProxyOfTheEnvironmentIsNotUsed()
{
    const QString work = test::freshWorkFolder(QStringLiteral("httpdownload-envproxy"));
    writeFile(work + "/root/a.txt", "BEL=1");
    test::LocalServer server;
    QVERIFY2(server.start(QStringLiteral("httpserver.py"), {"--root", work + "/root"}), qPrintable(server.error()));
    test::LocalServer proxy;
    QVERIFY2(proxy.start(QStringLiteral("proxyserver.py"), {"--log", work + "/proxy.log"}), qPrintable(proxy.error()));
    const QByteArray proxyAddress = QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toLatin1();
    // Both spellings are set and no_proxy is cleared, so a client that honoured the environment
    // would go through this proxy.
    qputenv("http_proxy", proxyAddress);
    qputenv("HTTP_PROXY", proxyAddress);
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    const HttpDownloadResult got =
        httpDownload(QStringLiteral("127.0.0.1:%1").arg(server.port()), "/a.txt", work + "/a.txt");
    // These are cleared right after the call and before any QCOMPARE can return early, so later
    // cases do not inherit the proxy.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    QCOMPARE(got.result, kHttpOk);
    // An empty proxy log shows that the download went directly to the server.
    QVERIFY(test::loggedRequests(work + "/proxy.log").isEmpty());
}

void TestHttpDownload::httpsNeedsTheCertificatesCa()
{
    const QString work = test::freshWorkFolder(QStringLiteral("httpdownload-https"));
    writeFile(work + "/root/a.txt", "BEL=1");
    test::LocalServer server;
    // The second call below trusts work/cert.pem, which this server is expected to leave in the
    // work folder.
    QVERIFY2(server.start(QStringLiteral("httpserver.py"), {"--root", work + "/root", "--tls-cert-folder", work}),
             qPrintable(server.error()));
    const QString host = QStringLiteral("https://127.0.0.1:%1").arg(server.port());

    HttpDownloadResult got = httpDownload(host, "/a.txt", work + "/a.txt");
    // Without that CA the server's certificate is not trusted. The download fails and writes no
    // file.
    QCOMPARE(got.result, kHttpFailed);
    QVERIFY(!QFile::exists(work + "/a.txt"));

    HttpDownloadOptions options;
    options.caFile = work + "/cert.pem";
    got = httpDownload(host, "/a.txt", work + "/a.txt", options);
    QVERIFY2(got.result == kHttpOk, qPrintable(got.error));
    QCOMPARE(readFile(work + "/a.txt"), QByteArray("BEL=1"));

}

// The progress callback: bytes of the announced total, never backwards, ending with the whole body;
// nothing for an answer that is not saved.
void TestHttpDownload::progressFollowsTheBody()
{
    const QString work = test::freshWorkFolder(QStringLiteral("httpdownload-progress"));
    // 700 KiB is served with --slow so the body arrives in several pieces and the callback sees
    // values between 0 and the total.
    const QByteArray body = QByteArray(700 * 1024, 'p');
    writeFile(work + "/root/gross.txt", body);
    test::LocalServer server;
    QVERIFY2(server.start(QStringLiteral("httpserver.py"), {"--root", work + "/root", "--slow", "/gross.txt"}),
             qPrintable(server.error()));
    QList<QPair<qint64, qint64>> reported;
    HttpDownloadOptions options;
    options.progress = [&reported](qint64 received, qint64 total) { reported.append({received, total}); };
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());

    HttpDownloadResult got = httpDownload(host, "/gross.txt", work + "/gross.txt", options);
    QVERIFY2(got.result == kHttpOk, qPrintable(got.error));
    QCOMPARE(readFile(work + "/gross.txt"), body);
    // More than two reports are needed, so that intermediate steps exist and not just a start and
    // an end.
    QVERIFY(reported.size() > 2);
    QCOMPARE(reported.last(), qMakePair(qint64(body.size()), qint64(body.size())));
    bool between = false;
    for (qsizetype i = 0; i < reported.size(); ++i) {
        // Each reported total is either 0 or the full body size, never another figure.
        QVERIFY(reported.at(i).second == 0 || reported.at(i).second == body.size());
        if (i > 0)
            QVERIFY(reported.at(i).first >= reported.at(i - 1).first);
        // between records whether any report lay strictly inside the body, for example 350 KiB of
        // 700 KiB.
        between = between || (reported.at(i).first > 0 && reported.at(i).first < body.size());
    }
    QVERIFY(between);

    reported.clear();
    got = httpDownload(host, "/fehlt.txt", work + "/fehlt.txt", options);
    QCOMPARE(got.result, kHttpFailed);
    // An empty list also passes. Any report that is given must count zero received bytes.
    for (const auto &[received, total] : reported)
        QVERIFY(received == 0);
}

QTEST_GUILESS_MAIN(TestHttpDownload)
#include "tst_httpdownload.moc"
