// The updater's wizard window and its settings window: the buttons of each page, the list and summary,
// the report, the question before cancelling, a list that cannot be fetched, a list refused for its
// signature, a list taken unsigned, the byte label and bar of a download, the proxy port check.
// Screenshots of the list and the report page are saved under testwork/updatewizard-screens.
#include "../updaterfixture.h"
#include "common/messages.h"
#include "support/testsupport.h"
#include "support/widgets.h"
#include "updater/ui/konfiguration.h"
#include "updater/ui/updatewizard.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace velmo;
using namespace velmo::updater;

namespace {

// Which of "&Konfiguration", "&Zurück", "&Weiter", "Berich&t", "&Beenden" are shown, as "KZWTB" with "-"
// for a hidden one.
QString shownButtons(TfrmMain &window)
{
    // Builds a five-character string with one character per button, in the fixed order of the
    // names array. isVisibleTo(&window) checks visibility relative to the window, so a button
    // hidden by its page counts as hidden. Example: the welcome page shows Konfiguration, Weiter
    // and Beenden, which gives "K-W-B".
    QString shown;
    const char *names[] = {"btnKonfiguration", "btnZurueck", "btnWeiter", "btnBericht", "btnBeenden"};
    const QString letters = QStringLiteral("KZWTB");
    // The bound 5 has to match both the names array and the letters string. A new button needs an
    // entry in each, at the same position.
    for (int i = 0; i < 5; ++i)
        shown += test::control<QPushButton>(window, names[i])->isVisibleTo(&window) ? letters.at(i) : QLatin1Char('-');
    return shown;
}

// The text of the page shown.
QString pageText(TfrmMain &window)
{
    // Every page has its own label named lblText, so the first one that would be visible within
    // the window is the current page's text. If none is visible, the function returns an empty
    // string.
    for (QLabel *label : window.findChildren<QLabel *>(QStringLiteral("lblText")))
        if (label->isVisibleTo(&window))
            return label->text();
    return QString();
}

// The wizard over the fixture's (started) server, shown, its messages answered from a script, with
// "&Weiter" clicked once: on the list page.
struct WizardAtTheList
{
    // The members are destroyed in reverse order, so the window, which holds a reference to the
    // update, goes before the update. The prompter is built before the window, so messages raised
    // while the window is built and during the first click go to the script.
    std::unique_ptr<TWebUpdate> update;
    ScopedScriptedPrompter prompter;
    std::unique_ptr<TfrmMain> window;

    // setUp runs before the window exists. Server or download options it sets are therefore in
    // place when the first click fetches the list.
    explicit WizardAtTheList(const test::UpdaterFixture &fx, const std::function<void(TWebUpdate &)> &setUp = {})
        : update(fx.makeUpdate())
    {
        // /bin/true exists, so no message about a missing tool appears when the window is shown
        // (compare cancellingAsksFirst). The prompter then holds only what the list page raises.
        update->setIsqlTool(QStringLiteral("/bin/true"));
        if (setUp)
            setUp(*update);
        window = std::make_unique<TfrmMain>(*update);
        window->show();
        // When the constructor returns, the list has been fetched and any message about it has
        // been answered. The tests check the prompter right after construction.
        window->btnWeiterClick();
    }
};

// Flattens a two-level tree into lines. Each top-level item gives its column 0, and each child
// gives "  column0=column1" with a two-space indent. Grandchildren are not read.
QStringList treeLines(QTreeWidget *tree)
{
    QStringList lines;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = tree->topLevelItem(g);
        lines << group->text(0);
        for (int r = 0; r < group->childCount(); ++r)
            lines << QStringLiteral("  %1=%2").arg(group->child(r)->text(0), group->child(r)->text(1));
    }
    return lines;
}

}

class TestUpdateWizard : public QObject
{
    Q_OBJECT

private slots:
    // Serves two entries. The first has a matching hash and a served archive. The second names an
    // archive that is never served and has a hash of 64 'f's. The test walks every page with one
    // success and one failure.
    void aWholeRun()
    {
        test::UpdaterFixture fx(QStringLiteral("updatewizard-run"));
        // The first SHA256 is computed over the exact zlib stream served as rechnung.z, so it
        // matches. fehlt.z is never served, so that download fails.
        fx.serveList("[Vorlage]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=rechnung.rtf\nZIPFILE=rechnung.z\n"
                     "DESTINATION=.\\vorlagen\nDATUM=15.05.2024\nDESCRIPTION=Neue Rechnungsvorlage\nSHA256="
                     + test::sha256Of(test::zlibStream("{\\rtf neu}")).toLatin1()
                     + "\n[Fehlt]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=fehlt.txt\nZIPFILE=fehlt.z\nDATUM=15.05.2024\n"
                       "DESCRIPTION=Gibt es nicht\nSHA256="
                     + QByteArray(64, 'f') + "\n");
        fx.serve(QStringLiteral("rechnung.z"), test::zlibStream("{\\rtf neu}"));
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));
        const QString templateFile = fx.inst.paths.programFolder + QStringLiteral("vorlagen/rechnung.rtf");
        QVERIFY(test::writeBytes(templateFile, "{\\rtf alt}"));
        // The old template is dated 2020-01-01. That date appears as "Akt. Datum" in the list and
        // as the suffix of the backup checked further down.
        test::UpdaterFixture::setDate(templateFile, QDate(2020, 1, 1));
        auto update = fx.makeUpdate();
        update->setIsqlTool(QStringLiteral("/bin/true"));
        ScopedScriptedPrompter prompter;
        TfrmMain window(*update);
        window.show();
        // The isql tool exists and the list is not fetched yet, so showing the window must not ask
        // anything.
        QVERIFY(prompter->texts().isEmpty());
        const QString screens = test::freshWorkFolder(QStringLiteral("updatewizard-screens"));

        QCOMPARE(window.currentPage(), int(TfrmMain::pgWillkommen));
        QCOMPARE(shownButtons(window), QStringLiteral("K-W-B"));

        window.btnWeiterClick();
        QCOMPARE(window.currentPage(), int(TfrmMain::pgListe));
        QCOMPARE(shownButtons(window), QStringLiteral("-ZW-B"));
        QVERIFY(test::control<QPushButton>(window, "btnWeiter")->isEnabled());
        QVERIFY(!pageText(window).contains(QStringLiteral("nicht signiert")));
        auto *list = test::control<QTreeWidget>(window, "olUpdates");
        // fehlt.txt has no local file, and its current date reads 30.12.1899. The version rows
        // stay empty because the list carries no version.
        QCOMPARE(treeLines(list), QStringList({"rechnung.rtf", "  Neue Version=", "  Neues Datum=15.05.2024",
                                               "  Akt. Version=", "  Akt. Datum=01.01.2020",
                                               "  Beschreibung=Neue Rechnungsvorlage", "fehlt.txt", "  Neue Version=",
                                               "  Neues Datum=15.05.2024", "  Akt. Version=", "  Akt. Datum=30.12.1899",
                                               "  Beschreibung=Gibt es nicht"}));
        // Saving a screenshot needs an existing folder; freshWorkFolder above supplies it.
        QVERIFY(window.grab().save(screens + QStringLiteral("/liste.png")));

        window.btnWeiterClick();
        QCOMPARE(window.currentPage(), int(TfrmMain::pgDownload));
        // The list is worked off: no way back to it.
        QCOMPARE(shownButtons(window), QStringLiteral("--W-B"));
        // The closing hint on the download page must be visible.
        QVERIFY(test::control<QWidget>(window, "lblClosingHint")->isVisibleTo(&window));

        window.btnWeiterClick();
        QCOMPARE(window.currentPage(), int(TfrmMain::pgZusammenfassung));
        QCOMPARE(shownButtons(window), QStringLiteral("-Z-TB"));
        const QStringList summary = treeLines(test::control<QTreeWidget>(window, "olSummary"));
        // Each summary group has seven lines: the name and six rows, with Status last. Index 6 is
        // therefore the first entry's status and index 13 the second's.
        QCOMPARE(summary.at(6), QStringLiteral("  Status=OK"));
        QCOMPARE(summary.at(13), QStringLiteral("  Status=Fehler"));

        // "Zurück" from the summary shows how the processing ended and processes nothing again: the
        // backup of the old file stays the only one.
        window.btnZurueckClick();
        QCOMPARE(window.currentPage(), int(TfrmMain::pgDownload));
        QCOMPARE(shownButtons(window), QStringLiteral("--W-B"));
        window.btnWeiterClick();
        QCOMPARE(window.currentPage(), int(TfrmMain::pgZusammenfassung));
        QCOMPARE(treeLines(test::control<QTreeWidget>(window, "olSummary")), summary);
        // The backup takes the old file's date as its suffix. Another pass would have left a
        // second backup, but neither a ".1" variant nor one dated today exists.
        QCOMPARE(test::readBytes(templateFile + QStringLiteral(".01.01.2020")), QByteArray("{\\rtf alt}"));
        QVERIFY(!QFile::exists(templateFile + QStringLiteral(".01.01.2020.1")));
        QVERIFY(!QFile::exists(templateFile + QStringLiteral(".") + shortDate(QDateTime::currentDateTime())));

        window.btnBerichtClick();
        QCOMPARE(window.currentPage(), int(TfrmMain::pgBericht));
        QCOMPARE(shownButtons(window), QStringLiteral("----B"));
        // The report has one line per failed entry, followed by a separator of 40 dashes. The
        // successful entry adds no line.
        QCOMPARE(test::control<QTextEdit>(window, "memoBericht")->toPlainText(),
                 QStringLiteral("fehlt.txt konnte nicht heruntergeladen werden.\n") + QString(40, QLatin1Char('-')));
        QVERIFY(window.grab().save(screens + QStringLiteral("/bericht.png")));
        // The file on disk holds the new content from the served stream, so the first entry was
        // really installed.
        QCOMPARE(test::readBytes(fx.inst.paths.programFolder + QStringLiteral("vorlagen/rechnung.rtf")), QByteArray("{\\rtf neu}"));

        window.btnBeendenClick();  // closes without a question after the work
        // After the work is done, Beenden closes without asking anything.
        QVERIFY(prompter->texts().isEmpty());
        QVERIFY(!window.isVisible());
    }

    // Only the server is started and no list is served, so the fetch during the first click fails.
    void listThatCannotBeFetched()
    {
        test::UpdaterFixture fx(QStringLiteral("updatewizard-nolist"));
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));
        WizardAtTheList wizard(fx);
        TfrmMain &window = *wizard.window;
        // Exactly one error message is shown. The wizard stays on the list page instead of moving
        // on.
        QCOMPARE(wizard.prompter->texts(), QStringList{QStringLiteral("Fehler beim Herunterladen der Update-Liste.")});
        QCOMPARE(window.currentPage(), int(TfrmMain::pgListe));
        // Nothing to process: "&Weiter" stays disabled and does nothing.
        QVERIFY(!test::control<QPushButton>(window, "btnWeiter")->isEnabled());
        window.btnWeiterClick();
        QCOMPARE(window.currentPage(), int(TfrmMain::pgListe));
    }

    // A list without the publisher's signature is an error: nothing listed, nothing to process.
    void refusedList()
    {
        test::UpdaterFixture fx(QStringLiteral("updatewizard-refused"));
        // The unsigned list carries an SQL entry that drops a table. Refusing the whole list keeps
        // the entry from being listed or run.
        fx.serveUnsignedList("[A]\nPROJECT=DENTAL\nTYPE=SQL\nFILENAME=Kassenbuch\nSQL=DROP TABLE KASSENBUCH\n");
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));
        WizardAtTheList wizard(fx);
        TfrmMain &window = *wizard.window;
        ScopedScriptedPrompter &prompter = wizard.prompter;
        QCOMPARE(prompter->texts().size(), 1);
        QVERIFY2(prompter->texts().first().startsWith(QStringLiteral("Die Update-Liste ist nicht signiert")),
                 qPrintable(prompter->texts().first()));
        // The refusal is shown as an error, not as a warning.
        QCOMPARE(prompter->shown().first().kind, MessageKind::Error);
        QCOMPARE(window.currentPage(), int(TfrmMain::pgListe));
        // The list page repeats the message word for word, so the reason stays visible after the
        // message box is gone.
        QCOMPARE(pageText(window), prompter->texts().first());
        QCOMPARE(test::control<QTreeWidget>(window, "olUpdates")->topLevelItemCount(), 0);
        QVERIFY(!test::control<QPushButton>(window, "btnWeiter")->isEnabled());
        window.btnWeiterClick();
        QCOMPARE(window.currentPage(), int(TfrmMain::pgListe));
    }

    // AllowUnsigned=1 and an https server with a verified certificate: the list is taken, and the list
    // page says that it is unsigned.
    void unsignedListSaysSo()
    {
        test::UpdaterFixture fx(QStringLiteral("updatewizard-unsigned"));
        // The settings keep the fixture's public key, and AllowUnsigned=1 lets a list without a
        // signature through.
        fx.writeUpdateSettings("PublicKey=" + fx.publicKey.toLatin1() + "\nAllowUnsigned=1\n");
        fx.serveUnsignedList("[A]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=a.txt\nZIPFILE=a.z\nDATUM=15.05.2024\n");
        fx.serve(QStringLiteral("a.z"), test::zlibStream("a"));
        QVERIFY2(fx.startTlsServer(), qPrintable(fx.server.error()));
        WizardAtTheList wizard(fx, [&fx](TWebUpdate &update) {
            update.setServer(QStringLiteral("127.0.0.1:%1").arg(fx.server.port()));  // https without a scheme
            HttpDownloadOptions options;
            // The fixture's CA file lets the client verify the TLS server's certificate.
            options.caFile = fx.tlsCaFile();
            update.setDownloadOptions(options);
        });
        TfrmMain &window = *wizard.window;
        // Taking an unsigned list raises no message box. The notice appears only on the page.
        QCOMPARE(wizard.prompter->texts(), QStringList());
        QCOMPARE(window.currentPage(), int(TfrmMain::pgListe));
        QVERIFY2(pageText(window).contains(QStringLiteral("Achtung: Die Update-Liste ist nicht signiert.")),
                 qPrintable(pageText(window)));
        QVERIFY(test::control<QPushButton>(window, "btnWeiter")->isEnabled());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);  // as the event loop would before drawing
        QVERIFY(window.grab().save(test::freshWorkFolder(QStringLiteral("updatewizard-unsigned-screen"))
                                   + QStringLiteral("/unsigniert.png")));
    }

    // The byte label and the bar follow a download of 1 MiB that comes in pieces.
    void downloadFollowsTheBytes()
    {
        test::UpdaterFixture fx(QStringLiteral("updatewizard-progress"));
        // A fixed seed makes the data repeatable. Random bytes hardly compress, so the stream
        // stays near 1 MiB and arrives in many pieces.
        QByteArray content(1024 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(6);
        for (char &byte : content)
            byte = char(generator.bounded(256));
        const QByteArray stream = test::zlibStream(content);
        fx.serve(QStringLiteral("gross.z"), stream);
        // SIZE gives the unpacked length. The total on the label, however, is the length of the
        // compressed stream (see total below).
        fx.serveList("[A]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=gross.bin\nZIPFILE=gross.z\nDATUM=15.05.2024\nSHA256="
                     + test::sha256Of(stream).toLatin1() + "\nSIZE=" + QByteArray::number(content.size()) + "\n");
        // The extra arguments tell the server to send /update/gross.z slowly, so progress arrives
        // in several steps.
        QVERIFY2(fx.startServer({QStringLiteral("--slow"), QStringLiteral("/update/gross.z")}), qPrintable(fx.server.error()));
        WizardAtTheList wizard(fx);
        TfrmMain &window = *wizard.window;
        QCOMPARE(window.currentPage(), int(TfrmMain::pgListe));

        auto *bytes = test::control<QLabel>(window, "lblBytes");
        auto *bar = test::control<QProgressBar>(window, "pbDownload");
        // The label is set before the bar: each step of the bar shows both.
        QList<QPair<QString, int>> seen;
        // Records the label text at each change of the bar. The window is the context object, so
        // the connection ends with the window.
        connect(bar, &QProgressBar::valueChanged, &window, [&](int value) { seen.append({bytes->text(), value}); });
        window.btnWeiterClick();
        QCOMPARE(window.currentPage(), int(TfrmMain::pgDownload));
        // On failure, the report lines become the message.
        QVERIFY2(wizard.update->allOk(), qPrintable(wizard.update->reportLines().join('\n')));

        // The total is formatted with the default locale, matching the wizard's output. The
        // expectations below show dot grouping, for example 1.048.576.
        const QString total = QLocale().toString(qint64(stream.size()));
        QCOMPARE(bytes->text(), QStringLiteral("%1 von %1 Bytes").arg(total));
        QCOMPARE(bar->value(), 100);
        // On the way: parts of the whole, the bar between its ends.
        bool between = false;
        // At least one step must lie strictly between 0 and 100 and already show the full total
        // after "von".
        for (const auto &[text, value] : seen)
            if (value > 0 && value < 100 && text.endsWith(QStringLiteral(" von %1 Bytes").arg(total)))
                between = true;
        QVERIFY2(between, qPrintable(QString::number(seen.size())));
        // With a total of 0 the text drops "von" and shows only the count. With a total of 1048576
        // it reads "1.024 von 1.048.576 Bytes".
        QCOMPARE(downloadedBytesText(1024, 0), QStringLiteral("1.024 Bytes"));
        QCOMPARE(downloadedBytesText(1024, 1048576), QStringLiteral("1.024 von 1.048.576 Bytes"));
    }

    // The only entry names PROJECT=TOVRA and the wizard offers nothing from it. It announces that
    // no updates were found and skips straight to the summary.
    void noUpdatesGoesToTheSummary()
    {
        test::UpdaterFixture fx(QStringLiteral("updatewizard-none"));
        fx.serveList("[A]\nPROJECT=TOVRA\nTYPE=SQL\n");
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));
        WizardAtTheList wizard(fx);
        TfrmMain &window = *wizard.window;
        QCOMPARE(wizard.prompter->texts(), QStringList{QStringLiteral("Keine Updates gefunden.")});
        QCOMPARE(window.currentPage(), int(TfrmMain::pgZusammenfassung));
        window.btnBerichtClick();
        // With nothing processed, the report holds just that sentence and no separator.
        QCOMPARE(test::control<QTextEdit>(window, "memoBericht")->toPlainText(), QStringLiteral("Keine Updates gefunden."));
    }

    // Each row gives the scripted answer to the cancel question and whether the window should end
    // up closed.
    void cancellingAsksFirst_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("yes") << Answer::Yes << true;
        QTest::newRow("no") << Answer::No << false;
    }
    void cancellingAsksFirst()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, closed);
        test::UpdaterFixture fx(QStringLiteral("updatewizard-cancel"));
        auto update = fx.makeUpdate();
        // A path that does not exist makes showing the window announce that DB updates will be
        // skipped. The wizard stays on its first page, so Beenden counts as cancelling.
        update->setIsqlTool(QStringLiteral("/nicht/da/isql-fb"));
        ScopedScriptedPrompter prompter;
        TfrmMain window(*update);
        window.show();
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral(
                                        "/nicht/da/isql-fb konnte nicht gefundne werden. DB-Updates werden nicht installiert.")});
        // Clearing the prompter leaves only the cancel question for the comparison. answerNext
        // scripts the reply to that question.
        prompter->clear();
        prompter->answerNext(answer);
        // "Ja" ends the program: its last window is closed (not only hidden), and the program's event loop
        // returns.
        QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
        if (closed) {
            // The click is queued so it runs inside exec(). Closing the last window ends the loop
            // with 0. Calling it directly would let the window close before exec starts, and exec
            // would never return.
            QMetaObject::invokeMethod(&window, [&window] { window.btnBeendenClick(); }, Qt::QueuedConnection);
            QCOMPARE(QCoreApplication::exec(), 0);
        } else {
            // With "Nein" the window stays open and nothing would end an event loop, so the click
            // is called directly.
            window.btnBeendenClick();
        }
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral(
                                        "Der Vorgang ist noch nicht abgeschlossen. Möchten Sie trotzdem abbrechen?")});
        // The cancel question is a warning, not an error.
        QCOMPARE(prompter->shown().first().kind, MessageKind::Warning);
        QCOMPARE(window.isVisible(), !closed);
        QCOMPARE(lastWindowClosed.size(), closed ? 1 : 0);
    }

    void settingsWindow()
    {
        ScopedScriptedPrompter prompter;
        TfrmKonfiguration window;
        TProxyOptions proxy;
        proxy.UseProxy = true;
        proxy.Host = QStringLiteral("proxy.labor");
        window.setValues(proxy, QStringLiteral("https://update.example"));
        auto *port = test::control<QLineEdit>(window, "Port");
        auto *authentication = test::control<QCheckBox>(window, "cbAuthentification");
        auto *name = test::control<QLineEdit>(window, "Name");
        // The port is cleared before show. The next checks prove that showing the dialog turns an
        // empty port into "0".
        port->clear();
        QCOMPARE(test::control<QLineEdit>(window, "Server")->placeholderText(), QStringLiteral("https://…"));
        window.show();
        QCOMPARE(port->text(), QStringLiteral("0"));  // an empty port shows "0"
        // Name and password only with both boxes ticked; host, port, the box only with the proxy.
        QVERIFY(!name->isEnabled());
        authentication->setChecked(true);
        QVERIFY(name->isEnabled());
        // Unticking the proxy disables the name, port and box, even with authentication still
        // ticked.
        test::control<QCheckBox>(window, "cbUseProxy")->setChecked(false);
        QVERIFY(!name->isEnabled() && !port->isEnabled() && !authentication->isEnabled());
        test::control<QCheckBox>(window, "cbUseProxy")->setChecked(true);

        // A port that is not a number makes accept() show the message and keep the dialog open.
        // With 8001 the dialog closes as accepted.
        port->setText(QStringLiteral("80a"));
        window.accept();
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("Port muss einen numerischen Wert haben (z.B. 8001).")});
        QVERIFY(window.isVisible());
        port->setText(QStringLiteral("8001"));
        window.accept();
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        // The proxy values come back with the new port, the unchanged host and the server as it
        // was set.
        QCOMPARE(window.proxyOptions().Port, 8001);
        QCOMPARE(window.proxyOptions().Host, QStringLiteral("proxy.labor"));
        QCOMPARE(window.server(), QStringLiteral("https://update.example"));
    }
};

// QTEST_MAIN creates the application object that the widgets need and runs the private slots as
// tests. The moc include that follows compiles Q_OBJECT for this class.
QTEST_MAIN(TestUpdateWizard)
#include "tst_updatewizard.moc"
