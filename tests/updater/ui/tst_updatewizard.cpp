// The updater's wizard window and its settings window: the buttons of each page, the list and summary,
// the report, the question before cancelling, a list that cannot be fetched, the proxy port check.
// Screenshots of the list and the report page are saved under testwork/updatewizard-screens.
#include "../updaterfixture.h"
#include "common/messages.h"
#include "support/testsupport.h"
#include "support/widgets.h"
#include "updater/ui/konfiguration.h"
#include "updater/ui/updatewizard.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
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
    QString shown;
    const char *names[] = {"btnKonfiguration", "btnZurueck", "btnWeiter", "btnBericht", "btnBeenden"};
    const QString letters = QStringLiteral("KZWTB");
    for (int i = 0; i < 5; ++i)
        shown += test::control<QPushButton>(window, names[i])->isVisibleTo(&window) ? letters.at(i) : QLatin1Char('-');
    return shown;
}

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
    void aWholeRun()
    {
        test::UpdaterFixture fx(QStringLiteral("updatewizard-run"));
        fx.serveList("[Vorlage]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=rechnung.rtf\nZIPFILE=rechnung.z\n"
                     "DESTINATION=.\\vorlagen\nDATUM=15.05.2024\nDESCRIPTION=Neue Rechnungsvorlage\n"
                     "[Fehlt]\nPROJECT=DENTAL\nTYPE=FILE\nFILENAME=fehlt.txt\nZIPFILE=fehlt.z\nDATUM=15.05.2024\n"
                     "DESCRIPTION=Gibt es nicht\n");
        fx.serve(QStringLiteral("rechnung.z"), test::zlibStream("{\\rtf neu}"));
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));
        auto update = fx.makeUpdate();
        update->setIsqlTool(QStringLiteral("/bin/true"));
        ScopedScriptedPrompter prompter;
        TfrmMain window(*update);
        window.show();
        QVERIFY(prompter->texts().isEmpty());
        const QString screens = test::freshWorkFolder(QStringLiteral("updatewizard-screens"));

        QCOMPARE(window.currentPage(), int(TfrmMain::pgWillkommen));
        QCOMPARE(shownButtons(window), QStringLiteral("K-W-B"));

        window.btnWeiterClick();
        QCOMPARE(window.currentPage(), int(TfrmMain::pgListe));
        QCOMPARE(shownButtons(window), QStringLiteral("-ZW-B"));
        QVERIFY(test::control<QPushButton>(window, "btnWeiter")->isEnabled());
        auto *list = test::control<QTreeWidget>(window, "olUpdates");
        QCOMPARE(treeLines(list), QStringList({"rechnung.rtf", "  Neue Version=", "  Neues Datum=15.05.2024",
                                               "  Akt. Version=", "  Akt. Datum=30.12.1899",
                                               "  Beschreibung=Neue Rechnungsvorlage", "fehlt.txt", "  Neue Version=",
                                               "  Neues Datum=15.05.2024", "  Akt. Version=", "  Akt. Datum=30.12.1899",
                                               "  Beschreibung=Gibt es nicht"}));
        QVERIFY(window.grab().save(screens + QStringLiteral("/liste.png")));

        window.btnWeiterClick();
        QCOMPARE(window.currentPage(), int(TfrmMain::pgDownload));
        QCOMPARE(shownButtons(window), QStringLiteral("-ZW-B"));
        QVERIFY(test::control<QWidget>(window, "lblClosingHint")->isVisibleTo(&window));

        window.btnWeiterClick();
        QCOMPARE(window.currentPage(), int(TfrmMain::pgZusammenfassung));
        QCOMPARE(shownButtons(window), QStringLiteral("-Z-TB"));
        const QStringList summary = treeLines(test::control<QTreeWidget>(window, "olSummary"));
        QCOMPARE(summary.at(6), QStringLiteral("  Status=OK"));
        QCOMPARE(summary.at(13), QStringLiteral("  Status=Fehler"));

        window.btnBerichtClick();
        QCOMPARE(window.currentPage(), int(TfrmMain::pgBericht));
        QCOMPARE(shownButtons(window), QStringLiteral("----B"));
        QCOMPARE(test::control<QTextEdit>(window, "memoBericht")->toPlainText(),
                 QStringLiteral("fehlt.txt konnte nicht heruntergeladen werden.\n") + QString(40, QLatin1Char('-')));
        QVERIFY(window.grab().save(screens + QStringLiteral("/bericht.png")));
        QCOMPARE(test::readBytes(fx.inst.paths.programFolder + QStringLiteral("vorlagen/rechnung.rtf")), QByteArray("{\\rtf neu}"));

        window.btnBeendenClick();  // closes without a question after the work
        QVERIFY(prompter->texts().isEmpty());
        QVERIFY(!window.isVisible());
    }

    void listThatCannotBeFetched()
    {
        test::UpdaterFixture fx(QStringLiteral("updatewizard-nolist"));
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));
        auto update = fx.makeUpdate();
        update->setIsqlTool(QStringLiteral("/bin/true"));
        ScopedScriptedPrompter prompter;
        TfrmMain window(*update);
        window.show();
        window.btnWeiterClick();
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("Fehler beim Herunterladen der Update-Liste.")});
        QCOMPARE(window.currentPage(), int(TfrmMain::pgListe));
        // Nothing to process: "&Weiter" stays disabled and does nothing.
        QVERIFY(!test::control<QPushButton>(window, "btnWeiter")->isEnabled());
        window.btnWeiterClick();
        QCOMPARE(window.currentPage(), int(TfrmMain::pgListe));
    }

    void noUpdatesGoesToTheSummary()
    {
        test::UpdaterFixture fx(QStringLiteral("updatewizard-none"));
        fx.serveList("[A]\nPROJECT=TOVRA\nTYPE=SQL\n");
        QVERIFY2(fx.startServer(), qPrintable(fx.server.error()));
        auto update = fx.makeUpdate();
        update->setIsqlTool(QStringLiteral("/bin/true"));
        ScopedScriptedPrompter prompter;
        TfrmMain window(*update);
        window.show();
        window.btnWeiterClick();
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("Keine Updates gefunden.")});
        QCOMPARE(window.currentPage(), int(TfrmMain::pgZusammenfassung));
        window.btnBerichtClick();
        QCOMPARE(test::control<QTextEdit>(window, "memoBericht")->toPlainText(), QStringLiteral("Keine Updates gefunden."));
    }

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
        update->setIsqlTool(QStringLiteral("/nicht/da/isql-fb"));
        ScopedScriptedPrompter prompter;
        TfrmMain window(*update);
        window.show();
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral(
                                        "/nicht/da/isql-fb konnte nicht gefundne werden. DB-Updates werden nicht installiert.")});
        prompter->clear();
        prompter->answerNext(answer);
        window.btnBeendenClick();
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral(
                                        "Der Vorgang ist noch nicht abgeschlossen. Möchten Sie trotzdem abbrechen?")});
        QCOMPARE(prompter->shown().first().kind, MessageKind::Warning);
        QCOMPARE(window.isVisible(), !closed);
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
        port->clear();
        window.show();
        QCOMPARE(port->text(), QStringLiteral("0"));  // an empty port shows "0"
        // Name and password only with both boxes ticked; host, port, the box only with the proxy.
        QVERIFY(!name->isEnabled());
        authentication->setChecked(true);
        QVERIFY(name->isEnabled());
        test::control<QCheckBox>(window, "cbUseProxy")->setChecked(false);
        QVERIFY(!name->isEnabled() && !port->isEnabled() && !authentication->isEnabled());
        test::control<QCheckBox>(window, "cbUseProxy")->setChecked(true);

        port->setText(QStringLiteral("80a"));
        window.accept();
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("Port muss einen numerischen Wert haben (z.B. 8001).")});
        QVERIFY(window.isVisible());
        port->setText(QStringLiteral("8001"));
        window.accept();
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(window.proxyOptions().Port, 8001);
        QCOMPARE(window.proxyOptions().Host, QStringLiteral("proxy.labor"));
        QCOMPARE(window.server(), QStringLiteral("https://update.example"));
    }
};

QTEST_MAIN(TestUpdateWizard)
#include "tst_updatewizard.moc"
