/*
 * Tests the help subsystem: how a topic string becomes a page file name, that every topic the
 * program's windows name has a real page of its own, that pages link only to pages of the guide,
 * and that the contents reach every page. Further tests drive the one shared help window that
 * showHelpTopic opens and helpWindow returns, through its contents tree and history and beside a
 * modal dialog. The topic list is built by reading the program's sources and by asking the code
 * that puts topics together. cleanup closes the window after every test, so each test starts with
 * none.
 */
#include "widgets/help.h"
#include "widgets/helpwindow.h"
#include "masterdata/lookuptables.h"
#include "shell/optionsbindings.h"
#include "support/dialoganswer.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using namespace velmo;

namespace {

// The program's sources, beside the test fixtures (tests/fixtures → src).
QString sourceFolder() { return QDir(test::fixturePath(QString())).absoluteFilePath(QStringLiteral("../../src")); }

// Every help topic the program's windows name. Most windows name their topic whole in the source, so the
// sources are read for them; the topics that are put together in code come from the code that does it
// (lookup tables, options pages) or, where a window puts them together, as that window does.
QSet<QString> topicsOfTheProgram()
{
    QSet<QString> topics;
    // The capture keeps only the page file name, and only lower-case letters, digits and
    // underscores; the fixed prefix is put back in front, so the set holds topics written the way
    // the windows pass them to showHelpTopic.
    static const QRegularExpression whole(QStringLiteral("velmodental\\.chm::/html/([a-z0-9_]+\\.html)"));
    QDirIterator files(sourceFolder(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // An unreadable file is skipped without a failure; the checks in the data function catch a
        // source folder that was not found at all.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &m : whole.globalMatch(text))
            topics.insert(QStringLiteral("velmodental.chm::/html/") + m.captured(1));
    }
    // Topics that are put together in code are taken from the same code, so a new lookup table or
    // options page is covered without a change here.
    for (const LookupTableDefinition &table : lookupTableDefinitions())
        topics.insert(table.helpTopic);
    // Pages run from 0 to kOptionsPageCount - 1, each cast to the OptionsPage enum.
    for (int page = 0; page < kOptionsPageCount; ++page)
        topics.insert(optionsPageHelpTopic(OptionsPage(page)));
    // The document editor: "ew_" + the kind's list page + the page in front.
    for (const char *kind : {"rechnungen", "angebote", "auftraege", "kulanzen"})
        for (const char *page : {"kopfdaten", "positionen", "info", "bild"})
            topics.insert(QStringLiteral("velmodental.chm::/html/ew_%1%2.html").arg(QLatin1String(kind), QLatin1String(page)));
    // The main window's pages (see also the main window's test, which presses "Hilfe" on each).
    for (const char *page : {"index", "kunden", "techniker", "angebote", "auftraege", "rechnungen", "kulanzen", "briefe",
                             "kassenbuch", "offeneposten", "kontakte", "mw_stammdaten", "mw_system"})
        topics.insert(QStringLiteral("velmodental.chm::/html/%1.html").arg(QLatin1String(page)));
    // Being a set, it holds a topic only once when it is both found in the sources and built here.
    return topics;
}

QStringList linksOf(const QString &page)
{
    QFile file(helpFolder() + page);
    // A missing or unreadable page gives no links, so for any page except the index
    // everyLinkLeadsToAPage then reports that it does not lead back to the index.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The page is parsed as HTML, and links are read from the anchor formats of the text fragments
    // rather than found by a text search. A link split into several differently formatted
    // fragments yields its href once per fragment, which the checks that use this list tolerate.
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    QStringList links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                links << it.fragment().charFormat().anchorHref();
    return links;
}

QByteArray contentOf(const QString &page)
{
    QFile file(helpFolder() + page);
    // An unreadable page reads as empty bytes, so two unreadable pages compare equal in the
    // content checks.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void closeHelpWindow()
{
    if (TfrmHilfe *window = helpWindow()) {
        window->close();  // deletes itself
        // Deferred deletions are carried out now rather than on the next turn of the event loop,
        // so the check below sees the window gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A failing QVERIFY here returns only from this helper; the test is still marked as failed.
    QVERIFY(!helpWindow());
}

}

class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and every data row.
    void cleanup() { closeHelpWindow(); }

    void topicNamesItsPage_data();
    void topicNamesItsPage();
    void everyTopicOfTheProgramHasAPageOfItsOwn_data();
    void everyTopicOfTheProgramHasAPageOfItsOwn();
    void everyLinkLeadsToAPage();
    void everyPageIsInTheContents();
    void anUnknownTopicShowsTheIndex();
    void oneWindowForTheWholeProgram();
    void theContentsAndTheHistoryLeadThroughThePages();
    void theWindowCanBeUsedBesideAModalWindow();
    void screenshot();
};

void TestHelp::topicNamesItsPage_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("page");
    // The rows show the rules the mapping keeps: the prefix is cut off, a bare page name passes
    // through, capitals are folded to lower case and blanks around are trimmed.
    QTest::newRow("topic") << "velmodental.chm::/html/kunden.html" << "kunden.html";
    QTest::newRow("page alone") << "kunden.html" << "kunden.html";
    QTest::newRow("capitals") << "velmodental.chm::/html/Kunden.HTML" << "kunden.html";
    QTest::newRow("blanks around") << " velmodental.chm::/html/kunden.html " << "kunden.html";
    // Folder parts are dropped and only the last name is kept, so a topic can never name a file
    // outside the help folder.
    QTest::newRow("no folder left") << "velmodental.chm::/html/../../etc/passwd.html" << "passwd.html";
    // A topic without a page part maps to an empty name; anUnknownTopicShowsTheIndex checks that
    // such a topic still opens the index.
    QTest::newRow("no page") << "velmodental.chm" << "";
    QTest::newRow("empty") << "" << "";
}

void TestHelp::topicNamesItsPage()
{
    QFETCH(QString, topic);
    QFETCH(QString, page);
    QCOMPARE(helpPageName(topic), page);
}

void TestHelp::everyTopicOfTheProgramHasAPageOfItsOwn_data()
{
    QTest::addColumn<QString>("topic");
    const QSet<QString> topics = topicsOfTheProgram();
    // The sources were found and read: topics that only the sources name are there.
    QVERIFY2(topics.contains(QStringLiteral("velmodental.chm::/html/ew_kundenkopfdaten.html")), qPrintable(sourceFolder()));
    QVERIFY(topics.contains(QStringLiteral("velmodental.chm::/html/stamm_kamera.html")));
    // Sorted so the rows come in a stable order; each row is named after its page.
    QStringList sorted(topics.begin(), topics.end());
    sorted.sort();
    for (const QString &topic : sorted)
        QTest::newRow(qPrintable(helpPageName(topic))) << topic;
}

void TestHelp::everyTopicOfTheProgramHasAPageOfItsOwn()
{
    QFETCH(QString, topic);
    const QString page = helpPageName(topic);
    // The file must exist before the window is asked to show it.
    QVERIFY2(helpPageExists(page), qPrintable(page));
    showHelpTopic(topic);
    QVERIFY(helpWindow());
    // The window must show the requested page, not the index it falls back to for unknown pages.
    QCOMPARE(helpWindow()->currentPage(), page);
    // A page of its own: not the index standing in for it, and with a title of its own.
    const QString title = helpWindow()->browser()->documentTitle();
    QVERIFY(!title.isEmpty());
    // Every other page must differ byte for byte from the index and have more than 200 characters
    // of text, so a copy of the index or a near-empty stub fails.
    if (page != QLatin1String(kHelpIndexPage)) {
        QVERIFY(contentOf(page) != contentOf(QLatin1String(kHelpIndexPage)));
        QVERIFY(helpWindow()->browser()->toPlainText().size() > 200);
    }
}

void TestHelp::everyLinkLeadsToAPage()
{
    // More than 20 pages guards against an empty or wrong help folder passing every check
    // trivially.
    const QStringList pages = QDir(helpFolder()).entryList({QStringLiteral("*.html")}, QDir::Files);
    QVERIFY(pages.size() > 20);
    for (const QString &page : pages) {
        const QStringList links = linksOf(page);
        if (page != QLatin1String(kHelpIndexPage))
            QVERIFY2(links.contains(QLatin1String(kHelpIndexPage)), qPrintable(page + " does not lead back to the index"));
        for (const QString &link : links) {
            // The anchor after '#' is cut off: "kunden.html#suche" gives the target "kunden.html".
            const QString target = link.section(QLatin1Char('#'), 0, 0);
            // Any colon counts as a link out of the guide, whatever scheme it names.
            QVERIFY2(!link.contains(QLatin1Char(':')), qPrintable(page + " links outside the guide: " + link));
            QVERIFY2(helpPageExists(target), qPrintable(page + " links to the missing page " + link));
        }
    }
}

// Every page can be found from the contents (pages shared by several topics under one of their names).
void TestHelp::everyPageIsInTheContents()
{
    // Pages are compared by their bytes, not by name, so a page counts as listed when an entry in
    // the contents has the same content. The index is put in first, as it is reached without an
    // entry of its own.
    QSet<QByteArray> listed{contentOf(QLatin1String(kHelpIndexPage))};
    const QList<HelpContentsEntry> contents = helpContents();
    QVERIFY(contents.size() > 20);
    for (const HelpContentsEntry &entry : contents) {
        // Each entry needs a chapter and a title that is not blank.
        QVERIFY2(!entry.chapter.isEmpty() && !entry.title.trimmed().isEmpty(), qPrintable(entry.page));
        QVERIFY2(helpPageExists(entry.page), qPrintable(entry.page));
        listed.insert(contentOf(entry.page));
    }
    for (const QString &page : QDir(helpFolder()).entryList({QStringLiteral("*.html")}, QDir::Files))
        QVERIFY2(listed.contains(contentOf(page)), qPrintable(page + " is missing from the contents"));
}

void TestHelp::anUnknownTopicShowsTheIndex()
{
    // An unknown page and a topic without any page both fall back to the index.
    for (const QString &topic : {QStringLiteral("velmodental.chm::/html/gibtsnicht.html"), QStringLiteral("velmodental.chm")}) {
        showHelpTopic(topic);
        QVERIFY(helpWindow());
        QCOMPARE(helpWindow()->currentPage(), QLatin1String(kHelpIndexPage));
    }
    // No topic at all opens nothing.
    closeHelpWindow();
    showHelpTopic(QString());
    QVERIFY(!helpWindow());
}

void TestHelp::oneWindowForTheWholeProgram()
{
    showHelpTopic(QStringLiteral("velmodental.chm::/html/kunden.html"));
    TfrmHilfe *first = helpWindow();
    // The first topic creates the window and shows it.
    QVERIFY(first && first->isVisible());
    showHelpTopic(QStringLiteral("velmodental.chm::/html/stamm_preisliste.html"));
    // A second topic reuses the same window object and only changes the page it shows.
    QCOMPARE(helpWindow(), first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->currentPage(), QStringLiteral("stamm_preisliste.html"));
    // The top-level widgets are counted to make sure no second help window exists beside the one
    // helpWindow returns.
    int windows = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows += qobject_cast<TfrmHilfe *>(w) ? 1 : 0;
    QCOMPARE(windows, 1);
    // Closed, the next topic opens it anew.
    closeHelpWindow();
    // Once the window is deleted, helpWindow is null and the next topic creates a new window.
    showHelpTopic(QStringLiteral("velmodental.chm::/html/kunden.html"));
    QVERIFY(helpWindow() && helpWindow()->isVisible());
}

void TestHelp::theContentsAndTheHistoryLeadThroughThePages()
{
    showHelpTopic(QStringLiteral("velmodental.chm::/html/rechnungen.html"));
    TfrmHilfe *window = helpWindow();
    // The controls are found by their object names; renaming them in the window breaks this test.
    auto *contents = window->findChild<QTreeWidget *>(QStringLiteral("tvInhalt"));
    auto *back = window->findChild<QToolButton *>(QStringLiteral("tbtnZurueck"));
    auto *forward = window->findChild<QToolButton *>(QStringLiteral("tbtnVor"));
    QVERIFY(contents && back && forward);
    // The contents show the page in front.
    QVERIFY(contents->currentItem());
    // The tree items carry their page's file name in column 0 under Qt::UserRole, and the current
    // item follows the page that is shown.
    QCOMPARE(contents->currentItem()->data(0, Qt::UserRole).toString(), QStringLiteral("rechnungen.html"));
    // The first page opened leaves nothing in the history yet.
    QVERIFY(!back->isEnabled());

    // A link of the page.
    window->browser()->setSource(QUrl(QStringLiteral("ew_belegpositionen.html")));
    QCOMPARE(window->currentPage(), QStringLiteral("ew_belegpositionen.html"));
    QVERIFY(window->browser()->toPlainText().contains(QStringLiteral("Positionen")));
    // An entry of the contents.
    QTreeWidgetItem *users = nullptr;
    // The iterator walks every item, nested ones included; if several items name the page, the
    // last one found is used.
    for (QTreeWidgetItemIterator it(contents); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String("system_benutzer_rechte.html"))
            users = *it;
    QVERIFY(users);
    // Emitting the signal stands in for a mouse click without needing the item's position on
    // screen.
    emit contents->itemClicked(users, 0);
    QCOMPARE(window->currentPage(), QStringLiteral("system_benutzer_rechte.html"));

    // The history now holds rechnungen.html, ew_belegpositionen.html and
    // system_benutzer_rechte.html, so two steps back return to the first page, and the contents
    // selection and the window title follow it.
    QVERIFY(back->isEnabled());
    back->click();
    QCOMPARE(window->currentPage(), QStringLiteral("ew_belegpositionen.html"));
    back->click();
    QCOMPARE(window->currentPage(), QStringLiteral("rechnungen.html"));
    QCOMPARE(contents->currentItem()->data(0, Qt::UserRole).toString(), QStringLiteral("rechnungen.html"));
    QVERIFY(window->windowTitle().contains(QStringLiteral("Rechnungen")));
    QVERIFY(forward->isEnabled());
    forward->click();
    QCOMPARE(window->currentPage(), QStringLiteral("ew_belegpositionen.html"));
    // The contents button leads to the index page.
    window->findChild<QToolButton *>(QStringLiteral("tbtnInhalt"))->click();
    QCOMPARE(window->currentPage(), QLatin1String(kHelpIndexPage));
}

// The editors are modal: the help window they open sits above them as their child window (a window
// outside would not take a click while they are open) and outlives them.
void TestHelp::theWindowCanBeUsedBesideAModalWindow()
{
    showHelpTopic(QStringLiteral("velmodental.chm::/html/kunden.html"));
    // A QPointer becomes null if the window is deleted while the dialog runs, which the check
    // after exec relies on.
    QPointer<TfrmHilfe> window = helpWindow();
    QDialog editor;
    QWidget *parentWhileOpen = nullptr;
    bool visibleWhileOpen = false;
    // The callback runs while editor.exec() is blocking, with the dialog shown as a modal window.
    test::AnswerWhenShown answer(QString(), [&](QDialog *shown) {
        showHelpTopic(QStringLiteral("velmodental.chm::/html/ew_kundenkopfdaten.html"));
        // Parent and visibility are recorded while the dialog is still open, because both change
        // once it is gone.
        parentWhileOpen = helpWindow() ? helpWindow()->parentWidget() : nullptr;
        visibleWhileOpen = helpWindow() && helpWindow()->isVisible();
        shown->accept();
    });
    editor.exec();
    QCOMPARE(answer.shown(), 1);
    QCOMPARE(parentWhileOpen, &editor);
    QVERIFY(visibleWhileOpen);
    // The same window, on its own again, still showing the editor's page with its history.
    QCOMPARE(helpWindow(), window.data());
    QVERIFY(window);
    QVERIFY(!window->parentWidget());
    QVERIFY(window->isVisible());
    QCOMPARE(window->currentPage(), QStringLiteral("ew_kundenkopfdaten.html"));
    // The history kept both pages, kunden.html and then ew_kundenkopfdaten.html, so going back is
    // possible.
    QVERIFY(window->browser()->isBackwardAvailable());
}

void TestHelp::screenshot()
{
    showHelpTopic(QStringLiteral("velmodental.chm::/html/rechnungen.html"));
    // The window is grabbed even when no folder is set, so every run checks that the window can be
    // rendered.
    const QImage image = helpWindow()->grab().toImage();
    QVERIFY(!image.isNull());
    // A picture to look at: VELMO_SCREENSHOTS=<folder>.
    const QString folder = qEnvironmentVariable("VELMO_SCREENSHOTS");
    // Files are written only when VELMO_SCREENSHOTS names a folder.
    if (!folder.isEmpty()) {
        image.save(folder + QStringLiteral("/help-rechnungen.png"));
        showHelpTopic(QStringLiteral("velmodental.chm::/html/index.html"));
        helpWindow()->grab().save(folder + QStringLiteral("/help-index.png"));
    }
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
