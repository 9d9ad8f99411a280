#include "common/messages.h"
#include "common/runvalues.h"
#include "common/ui/simplesearch.h"
#include "letters/letterfill.h"
#include "letters/letterstore.h"
#include "letters/ui/lettereditor.h"
#include "letters/ui/letterwindows.h"
#include "letters/ui/optionaldateedit.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace velmo;

Q_DECLARE_METATYPE(velmo::Answer)
Q_DECLARE_METATYPE(velmo::Letter)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QDate kToday(2011, 6, 15);
const QString kDeleteQuestion = QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");
const QString kSaveQuestion = QStringLiteral("Möchten Sie die Änderungen speichern?");
const QString kNotStored = QStringLiteral("Der Brief wurde nicht gespeichert: Bitte geben Sie eine Bezeichnung ein.");

Letter letter(const QString &bezeichnung, const QString &text = QString())
{
    Letter l;
    l.bezeichnung = bezeichnung;
    l.absender = QStringLiteral("Zahnlabor Weiß - Hauptstraße 5, 80331 München");
    l.adressat = QStringLiteral("Frau\nDr. Özlem O'Brien\nMühlweg 3\n12345 Köln");
    l.betreff = QStringLiteral("Ihr Auftrag");
    l.datum = QDate(2011, 5, 3);
    l.text = text;
    return l;
}

void compareLetters(const Letter &actual, const Letter &expected)
{
    QCOMPARE(actual.nr, expected.nr);
    QCOMPARE(actual.bezeichnung, expected.bezeichnung);
    QCOMPARE(actual.absender, expected.absender);
    QCOMPARE(actual.adressat, expected.adressat);
    QCOMPARE(actual.betreff, expected.betreff);
    QCOMPARE(actual.datum, expected.datum);
    QCOMPARE(actual.text, expected.text);
}

template <class W = QWidget>
W *child(QWidget *window, const char *name)
{
    auto *w = window->findChild<W *>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// Answers the record search that opens next: chooses the row whose record number is `nr`, or
// cancels with 0. `answered` tells whether the search was shown at all.
void answerSearch(int nr, bool &answered)
{
    answered = false;
    QTimer::singleShot(0, [nr, &answered] {
        auto *search = qobject_cast<TfrmSimpleSuche *>(QApplication::activeModalWidget());
        QVERIFY2(search, "the record search is not shown");
        answered = true;
        if (nr == 0) {
            search->reject();
            return;
        }
        auto *grid = search->findChild<QTableView *>(QStringLiteral("gridSuche"));
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (grid->model()->index(row, 0).data().toInt() == nr)
                grid->setCurrentIndex(grid->model()->index(row, 1));
        }
        search->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
}

// Closes a record search that should not open (so that the test cannot hang on it) and tells.
void closeUnexpectedSearch(bool &shown)
{
    shown = false;
    QTimer::singleShot(0, [&shown] {
        if (auto *search = qobject_cast<TfrmSimpleSuche *>(QApplication::activeModalWidget())) {
            shown = true;
            search->reject();
        }
    });
}

}

class TestLetters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storeRoundTrip_data();
    void storeRoundTrip();
    void lineBreaksOfOtherWritersAreRead();
    void letterWithoutNameIsNotStored_data();
    void letterWithoutNameIsNotStored();
    void newLettersAreNumberedByTheGenerator();
    void deletingRemovesOnlyThatLetter();

    void senderLineFromLaboratory_data();
    void senderLineFromLaboratory();
    void recipientAddress_data();
    void recipientAddress();
    void missingRecordsGiveNothing();
    void textQuestion_data();
    void textQuestion();

    void windowOpensOnLetterOrNew_data();
    void windowOpensOnLetterOrNew();
    void windowStoresTypedLetter();
    void letterWithoutDateKeepsNoDate();
    void windowKeepsLetterWithoutNameOnScreen();
    void fillButtonsWriteSenderAndAddress();
    void chosenTextIsAppendedOrReplaces_data();
    void chosenTextIsAppendedOrReplaces();
    void openAndFindAskToSaveFirst();
    void closingAsksToSave();
    void deleteFromTheWindow();
    void entryFunctionShowsTheWindowModally();

private:
    ScriptedPrompter &prompts() { return **m_prompter; }
    fb::Database &db() { return m_data->db(); }
    int stored(Letter l);
    QVariant column(int nr, const QString &name);
    int letterCount() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM BRIEFE")).toInt(); }
    void addCustomer(int nr, const QString &krz, const QVariant &anrede, const QVariant &titel, const QString &name);
    void addTechnician(int nr, const QString &krz, const QVariant &anrede, const QVariant &vorname, const QString &name);
    void addTemplate(int nr, const QString &text);

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestLetters::initTestCase()
{
    m_inst = test::freshInstallation(QStringLiteral("letters"));
    m_data = m_inst.connect();
}

void TestLetters::init()
{
    for (const char *table : {"BRIEFE", "KUNDEN", "TECHNIKER", "TEXTVORLAGEN"})
        db().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    db().execute(QStringLiteral("UPDATE LABORDATEN SET NAME = ?, STRASSE = ?, PLZ = ?, ORT = ?"),
                 {QStringLiteral("Zahnlabor Weiß"), QStringLiteral("Hauptstraße 5"), QStringLiteral("80331"),
                  QStringLiteral("München")});
    m_data->CommitChanges();
    run().reset(kToday);
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestLetters::cleanup() { m_prompter.reset(); }

int TestLetters::stored(Letter l)
{
    if (!LetterStore(*m_data).save(l))
        qWarning("letter not stored");
    return l.nr;
}

QVariant TestLetters::column(int nr, const QString &name)
{
    // Column names come from this file's constants only.
    return db().scalar(QStringLiteral("SELECT ") + name + QStringLiteral(" FROM BRIEFE WHERE NR = ?"), {nr});
}

void TestLetters::addCustomer(int nr, const QString &krz, const QVariant &anrede, const QVariant &titel,
                              const QString &name)
{
    db().execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, ANREDE, TITEL, NAME, STRASSE, PLZ, ORT) "
                                "VALUES (?, ?, ?, ?, ?, 'Am Markt 1', '50667', 'Köln')"),
                 {nr, krz, anrede, titel, name});
    m_data->CommitChanges();
}

void TestLetters::addTechnician(int nr, const QString &krz, const QVariant &anrede, const QVariant &vorname,
                                const QString &name)
{
    db().execute(QStringLiteral("INSERT INTO TECHNIKER (NR, KRZ, ANREDENR, VORNAME, NAME, STRASSE, PLZ, ORT) "
                                "VALUES (?, ?, ?, ?, ?, 'Lindenweg 7', '53111', 'Bonn')"),
                 {nr, krz, anrede, vorname, name});
    m_data->CommitChanges();
}

void TestLetters::addTemplate(int nr, const QString &text)
{
    db().execute(QStringLiteral("INSERT INTO TEXTVORLAGEN (NR, BEZEICHNUNG, TEXT) VALUES (?, 'Vorlage', ?)"),
                 {nr, text});
    m_data->CommitChanges();
}

// ---- storing ----------------------------------------------------------------------------------------

void TestLetters::storeRoundTrip_data()
{
    QTest::addColumn<Letter>("original");
    QTest::addColumn<Letter>("changed");
    Letter full = letter(QStringLiteral("Größenänderung 'Ä'"), QStringLiteral("Sehr geehrte Frau O'Brien,\n\nÄnderung "
                                                                              "folgt.\n"));
    Letter renamed = full;
    renamed.bezeichnung = QStringLiteral("Preisänderung");
    renamed.adressat = QStringLiteral("Herr\nJürgen Weiß\nGartenstraße 1\n01067 Dresden");
    renamed.datum = QDate();
    renamed.text = QStringLiteral("Kürzer.");
    QTest::newRow("umlauts, quotes, several lines") << full << renamed;

    Letter bare;
    bare.bezeichnung = QStringLiteral("Notiz");
    Letter dated = bare;
    dated.datum = QDate(2011, 12, 31);
    dated.adressat = QStringLiteral("Eine Zeile");
    QTest::newRow("name only, no date") << bare << dated;
}

void TestLetters::storeRoundTrip()
{
    QFETCH(Letter, original);
    QFETCH(Letter, changed);
    LetterStore store(*m_data);
    QVERIFY(store.save(original));
    QVERIFY(original.nr > 0);
    compareLetters(*store.load(original.nr), original);
    QCOMPARE(column(original.nr, QStringLiteral("ADRESSAT")).toString(),
             QString(original.adressat).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));

    changed.nr = original.nr;
    QVERIFY(store.save(changed));
    QCOMPARE(changed.nr, original.nr);
    compareLetters(*store.load(original.nr), changed);
    QCOMPARE(column(original.nr, QStringLiteral("TEXT")).toString(),
             QString(changed.text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    QCOMPARE(letterCount(), 1);
}

void TestLetters::lineBreaksOfOtherWritersAreRead()
{
    db().execute(QStringLiteral("INSERT INTO BRIEFE (NR, BEZEICHNUNG, ADRESSAT, TEXT) VALUES (7, 'Alt', ?, ?)"),
                 {QStringLiteral("Herr\r\nMüller\rWeg 1"), QStringLiteral("eins\ntwo\r\n")});
    const std::optional<Letter> old = LetterStore(*m_data).load(7);
    QVERIFY(old);
    QCOMPARE(old->adressat, QStringLiteral("Herr\nMüller\nWeg 1"));
    QCOMPARE(old->text, QStringLiteral("eins\ntwo\n"));
    QVERIFY(!old->datum.isValid());
}

void TestLetters::letterWithoutNameIsNotStored_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
}

void TestLetters::letterWithoutNameIsNotStored()
{
    QFETCH(QString, name);
    LetterStore store(*m_data);
    const qint64 lastNr = m_data->GetGenID(QStringLiteral("GEN_BRIEFENR"));

    Letter unnamed = letter(name, QStringLiteral("Text ohne Namen"));
    QVERIFY(!store.save(unnamed));
    QCOMPARE(unnamed.nr, 0);
    QCOMPARE(letterCount(), 0);

    const int nr = stored(letter(QStringLiteral("Mit Namen"), QStringLiteral("alt")));
    QCOMPARE(nr, lastNr + 1); // the refused letter drew no number
    Letter cleared = *store.load(nr);
    cleared.bezeichnung = name;
    cleared.text = QStringLiteral("neu");
    QVERIFY(!store.save(cleared));
    QCOMPARE(column(nr, QStringLiteral("BEZEICHNUNG")).toString(), QStringLiteral("Mit Namen"));
    QCOMPARE(column(nr, QStringLiteral("TEXT")).toString(), QStringLiteral("alt"));
}

void TestLetters::newLettersAreNumberedByTheGenerator()
{
    const qint64 lastNr = m_data->GetGenID(QStringLiteral("GEN_BRIEFENR"));
    QCOMPARE(stored(letter(QStringLiteral("Erster"))), lastNr + 1);
    QCOMPARE(stored(letter(QStringLiteral("Zweiter"))), lastNr + 2);
}

void TestLetters::deletingRemovesOnlyThatLetter()
{
    const int first = stored(letter(QStringLiteral("Erster")));
    const int second = stored(letter(QStringLiteral("Zweiter")));
    LetterStore store(*m_data);
    store.remove(first);
    m_data->db().rollbackRetaining(); // undoes nothing: the deletion was committed
    QVERIFY(!store.load(first));
    QVERIFY(store.load(second));
}

// ---- filling ----------------------------------------------------------------------------------------

void TestLetters::senderLineFromLaboratory_data()
{
    QTest::addColumn<QVariant>("street");
    QTest::addColumn<QString>("sender");
    QTest::newRow("complete") << QVariant(QStringLiteral("Hauptstraße 5"))
                              << QStringLiteral("Zahnlabor Weiß - Hauptstraße 5, 80331 München");
    QTest::newRow("no street") << QVariant() << QStringLiteral("Zahnlabor Weiß - , 80331 München");
}

void TestLetters::senderLineFromLaboratory()
{
    QFETCH(QVariant, street);
    QFETCH(QString, sender);
    db().execute(QStringLiteral("UPDATE LABORDATEN SET STRASSE = ?"), {street});
    QCOMPARE(LetterFillSources(*m_data).laboratorySender(), sender);
}

void TestLetters::recipientAddress_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QVariant>("salutation");
    QTest::addColumn<QVariant>("titleOrFirstName"); // TITEL number of a customer, VORNAME of a technician
    QTest::addColumn<QString>("address");
    // Salutations 1 "Herr", 2 "Frau"; titles 2 "Dr. med. dent.".
    QTest::newRow("customer with title") << true << QVariant(1) << QVariant(2)
                                         << QStringLiteral("Herr\nDr. med. dent. Özdemir\nAm Markt 1\n50667 Köln");
    QTest::newRow("customer without title") << true << QVariant(2) << QVariant()
                                            << QStringLiteral("Frau\nÖzdemir\nAm Markt 1\n50667 Köln");
    QTest::newRow("customer without salutation") << true << QVariant() << QVariant()
                                                 << QStringLiteral("\nÖzdemir\nAm Markt 1\n50667 Köln");
    QTest::newRow("technician") << false << QVariant(1) << QVariant(QStringLiteral("Jörg"))
                                << QStringLiteral("Herr\nJörg Özdemir\nLindenweg 7\n53111 Bonn");
    QTest::newRow("technician without first name") << false << QVariant(2) << QVariant()
                                                   << QStringLiteral("Frau\nÖzdemir\nLindenweg 7\n53111 Bonn");
}

void TestLetters::recipientAddress()
{
    QFETCH(bool, customer);
    QFETCH(QVariant, salutation);
    QFETCH(QVariant, titleOrFirstName);
    QFETCH(QString, address);
    LetterFillSources sources(*m_data);
    if (customer) {
        addCustomer(12, QStringLiteral("OEZ"), salutation, titleOrFirstName, QStringLiteral("Özdemir"));
        QCOMPARE(sources.customerAddress(12), std::optional<QString>(address));
    } else {
        addTechnician(12, QStringLiteral("OEZ"), salutation, titleOrFirstName, QStringLiteral("Özdemir"));
        QCOMPARE(sources.technicianAddress(12), std::optional<QString>(address));
    }
}

void TestLetters::missingRecordsGiveNothing()
{
    LetterFillSources sources(*m_data);
    QVERIFY(!sources.customerAddress(99));
    QVERIFY(!sources.technicianAddress(99));
    QVERIFY(!sources.templateText(99));
    addTemplate(3, QStringLiteral("Zeile 1\r\nZeile 2"));
    QCOMPARE(sources.templateText(3), std::optional<QString>(QStringLiteral("Zeile 1\nZeile 2")));
}

void TestLetters::textQuestion_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<std::optional<QString>>("text");
    QTest::newRow("Ja appends directly") << Answer::Yes << std::optional<QString>(QStringLiteral("Guten Tag,anbei"));
    QTest::newRow("Nein replaces") << Answer::No << std::optional<QString>(QStringLiteral("anbei"));
    QTest::newRow("closed keeps") << Answer::None << std::optional<QString>();
}

void TestLetters::textQuestion()
{
    QFETCH(Answer, answer);
    QFETCH(std::optional<QString>, text);
    prompts().answerNext(answer);
    QCOMPARE(askCombinedText(QStringLiteral("Guten Tag,"), QStringLiteral("anbei")), text);
    QCOMPARE(prompts().texts(),
             QStringList{QStringLiteral("Möchten Sie den ausgewählten Text an den vorhandenen anhängen?\r\r"
                                        "Drücken Sie auf \r'Ja', um den Text anzuhängen,\r'Nein', um den Text zu "
                                        "ersetzen.")});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Confirmation);
    QCOMPARE(prompts().shown().first().buttons, MessageButtons(BtnYes | BtnNo));
}

// ---- the window -------------------------------------------------------------------------------------

void TestLetters::windowOpensOnLetterOrNew_data()
{
    QTest::addColumn<bool>("openExisting");
    QTest::addColumn<bool>("letterExists");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("open a letter") << true << true << QStringLiteral("Rundschreiben");
    QTest::newRow("new") << false << true << QString();
    QTest::newRow("open a letter deleted meanwhile") << true << false << QString();
}

void TestLetters::windowOpensOnLetterOrNew()
{
    QFETCH(bool, openExisting);
    QFETCH(bool, letterExists);
    QFETCH(QString, shownName);
    const int nr = stored(letter(QStringLiteral("Rundschreiben"), QStringLiteral("Liebe Kunden")));
    if (!letterExists)
        LetterStore(*m_data).remove(nr);

    TfrmBriefe window(*m_data, openExisting, nr);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Briefe"));
    QCOMPARE(child<QLineEdit>(&window, "Bezeichnung")->text(), shownName);
    QCOMPARE(window.focusWidget(), child(&window, "Bezeichnung"));
    QVERIFY(!child(&window, "Nr")->isVisible());
    const bool onLetter = !shownName.isEmpty();
    QCOMPARE(child<QLineEdit>(&window, "Nr")->text(), onLetter ? QString::number(nr) : QString());
    QCOMPARE(window.record().nr, onLetter ? nr : 0);
    QCOMPARE(child<QPlainTextEdit>(&window, "Text")->toPlainText(), onLetter ? QStringLiteral("Liebe Kunden") : QString());
    QCOMPARE(child<QPlainTextEdit>(&window, "Adressat")->toPlainText(), onLetter ? letter({}).adressat : QString());
    QCOMPARE(child<OptionalDateEdit>(&window, "Datum")->optionalDate(), onLetter ? QDate(2011, 5, 3) : kToday);

    QVERIFY(!window.isModified());
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());
    QVERIFY(!window.commandButton(EditorWindow::Print)->isEnabled());
    QVERIFY(child(&window, "tbtnTextvorlagen")->isEnabled());  // opens the text templates
    QCOMPARE(window.helpTopic(), QStringLiteral("velmodental.chm::/html/briefe.html"));
}

// Enter moves on in edits and makes a new line in memos; Ctrl+S stores under a new number.
void TestLetters::windowStoresTypedLetter()
{
    TfrmBriefe window(*m_data, false, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Anfrage 'Gold'"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(window.focusWidget(), child(&window, "Absender"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(window.focusWidget(), child(&window, "Adressat"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Frau"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Meier"));
    QCOMPARE(window.focusWidget(), child(&window, "Adressat"));
    QVERIFY(window.commandButton(EditorWindow::Save)->isEnabled());

    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(prompts().texts().isEmpty());
    const int nr = window.record().nr;
    QVERIFY(nr > 0);
    QCOMPARE(child<QLineEdit>(&window, "Nr")->text(), QString::number(nr));
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());
    QCOMPARE(column(nr, QStringLiteral("BEZEICHNUNG")).toString(), QStringLiteral("Anfrage 'Gold'"));
    QCOMPARE(column(nr, QStringLiteral("ADRESSAT")).toString(), QStringLiteral("Frau\r\nMeier"));
    QCOMPARE(column(nr, QStringLiteral("DATUM")).toDate(), kToday);

    // Saving again changes the same row.
    child<QLineEdit>(&window, "Betreff")->setText(QStringLiteral("Nachtrag"));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(window.record().nr, nr);
    QCOMPARE(column(nr, QStringLiteral("BETREFF")).toString(), QStringLiteral("Nachtrag"));
    QCOMPARE(letterCount(), 1);
}

void TestLetters::letterWithoutDateKeepsNoDate()
{
    db().execute(QStringLiteral("INSERT INTO BRIEFE (NR, BEZEICHNUNG) VALUES (7, 'Alt')"));
    TfrmBriefe window(*m_data, true, 7);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *datum = child<OptionalDateEdit>(&window, "Datum");
    QVERIFY(!datum->optionalDate().isValid());
    QCOMPARE(datum->text().trimmed(), QString());

    child<QLineEdit>(&window, "Betreff")->setText(QStringLiteral("Neu"));
    window.runCommand(EditorWindow::Save);
    QCOMPARE(column(7, QStringLiteral("BETREFF")).toString(), QStringLiteral("Neu"));
    QVERIFY(column(7, QStringLiteral("DATUM")).isNull());

    datum->setDate(QDate(2011, 7, 1));
    window.runCommand(EditorWindow::Save);
    QCOMPARE(column(7, QStringLiteral("DATUM")).toDate(), QDate(2011, 7, 1));
}

void TestLetters::windowKeepsLetterWithoutNameOnScreen()
{
    TfrmBriefe window(*m_data, false, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    child<QPlainTextEdit>(&window, "Text")->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Langer Text"));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(prompts().texts(), QStringList{kNotStored});
    QCOMPARE(letterCount(), 0);
    QCOMPARE(child<QPlainTextEdit>(&window, "Text")->toPlainText(), QStringLiteral("Langer Text"));
    QVERIFY(window.isModified());
    QVERIFY(window.commandButton(EditorWindow::Save)->isEnabled());
    QCOMPARE(window.focusWidget(), child(&window, "Bezeichnung"));

    // Closing with "Ja" cannot store it either: the window stays open with the text.
    prompts().clear();
    prompts().answerNext(Answer::Yes);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(prompts().texts(), (QStringList{kSaveQuestion, kNotStored}));
    QVERIFY(window.isVisible());
    QCOMPARE(letterCount(), 0);
}

void TestLetters::fillButtonsWriteSenderAndAddress()
{
    addCustomer(5, QStringLiteral("OEZ"), 1, 2, QStringLiteral("Özdemir"));
    addCustomer(6, QStringLiteral("ZZZ"), 2, QVariant(), QStringLiteral("Zorn"));
    addTechnician(8, QStringLiteral("JB"), 1, QStringLiteral("Jörg"), QStringLiteral("Bauer"));
    TfrmBriefe window(*m_data, false, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *adressat = child<QPlainTextEdit>(&window, "Adressat");

    child<QToolButton>(&window, "btnAbsender")->click();
    QCOMPARE(child<QLineEdit>(&window, "Absender")->text(), QStringLiteral("Zahnlabor Weiß - Hauptstraße 5, 80331 München"));
    QVERIFY(window.commandButton(EditorWindow::Save)->isEnabled());

    bool answered = false;
    answerSearch(5, answered);
    child<QToolButton>(&window, "btnKundenadresse")->click();
    QVERIFY(answered);
    QCOMPARE(adressat->toPlainText(), QStringLiteral("Herr\nDr. med. dent. Özdemir\nAm Markt 1\n50667 Köln"));

    answerSearch(0, answered);
    child<QToolButton>(&window, "btnTechnikeradresse")->click();
    QVERIFY(answered);
    QCOMPARE(adressat->toPlainText(), QStringLiteral("Herr\nDr. med. dent. Özdemir\nAm Markt 1\n50667 Köln"));

    answerSearch(8, answered);
    child<QToolButton>(&window, "btnTechnikeradresse")->click();
    QVERIFY(answered);
    QCOMPARE(adressat->toPlainText(), QStringLiteral("Herr\nJörg Bauer\nLindenweg 7\n53111 Bonn"));

    child<QLineEdit>(&window, "Bezeichnung")->setText(QStringLiteral("An Bauer"));
    window.runCommand(EditorWindow::Save);
    QCOMPARE(column(window.record().nr, QStringLiteral("ADRESSAT")).toString(),
             QStringLiteral("Herr\r\nJörg Bauer\r\nLindenweg 7\r\n53111 Bonn"));
    QVERIFY(prompts().texts().isEmpty());
}

void TestLetters::chosenTextIsAppendedOrReplaces_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("text");
    QTest::newRow("other letter, Ja") << "btnTextAusBriefen" << Answer::Yes << "Sehr geehrte Damen und Herren,\nanbei die Preise.";
    QTest::newRow("other letter, Nein") << "btnTextAusBriefen" << Answer::No << "anbei die Preise.";
    QTest::newRow("template, Ja") << "btnTextvorlage" << Answer::Yes << "Sehr geehrte Damen und Herren,\nanbei die Preise.";
    QTest::newRow("template, Nein") << "btnTextvorlage" << Answer::No << "anbei die Preise.";
    QTest::newRow("template, closed") << "btnTextvorlage" << Answer::None << "Sehr geehrte Damen und Herren,\n";
}

void TestLetters::chosenTextIsAppendedOrReplaces()
{
    QFETCH(QString, button);
    QFETCH(Answer, answer);
    QFETCH(QString, text);
    const int source = stored(letter(QStringLiteral("Preisliste"), QStringLiteral("anbei die Preise.")));
    addTemplate(4, QStringLiteral("anbei die Preise."));
    const int current = stored(letter(QStringLiteral("Neue Preise"), QStringLiteral("Sehr geehrte Damen und Herren,\n")));
    TfrmBriefe window(*m_data, true, current);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    bool answered = false;
    answerSearch(button == QLatin1String("btnTextvorlage") ? 4 : source, answered);
    prompts().answerNext(answer);
    child<QToolButton>(&window, button.toLatin1().constData())->click();
    QVERIFY(answered);
    QCOMPARE(prompts().shown().size(), 1);
    QCOMPARE(child<QPlainTextEdit>(&window, "Text")->toPlainText(), text);
    QCOMPARE(window.isModified(), answer != Answer::None);
}

void TestLetters::openAndFindAskToSaveFirst()
{
    const int first = stored(letter(QStringLiteral("Erster"), QStringLiteral("eins")));
    const int second = stored(letter(QStringLiteral("Zweiter"), QStringLiteral("zwei")));
    TfrmBriefe window(*m_data, true, first);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *text = child<QPlainTextEdit>(&window, "Text");

    // "Nein" drops the change, the chosen letter is shown.
    text->setPlainText(QStringLiteral("verworfen"));
    prompts().answerNext(Answer::No);
    bool answered = false;
    answerSearch(second, answered);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(answered);
    QCOMPARE(prompts().texts(), QStringList{kSaveQuestion});
    QCOMPARE(window.record().nr, second);
    QCOMPARE(text->toPlainText(), QStringLiteral("zwei"));
    QCOMPARE(column(first, QStringLiteral("TEXT")).toString(), QStringLiteral("eins"));
    QVERIFY(!window.isModified());

    // "Nein" and a cancelled search: the dropped change leaves the screen too.
    text->setPlainText(QStringLiteral("verworfen"));
    prompts().answerNext(Answer::No);
    answerSearch(0, answered);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(answered);
    QCOMPARE(text->toPlainText(), QStringLiteral("zwei"));
    QVERIFY(!window.isModified());

    // "Ja" stores before the search; a cancelled search stays on the letter.
    text->setPlainText(QStringLiteral("geändert"));
    prompts().answerNext(Answer::Yes);
    answerSearch(0, answered);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(answered);
    QCOMPARE(column(second, QStringLiteral("TEXT")).toString(), QStringLiteral("geändert"));
    QCOMPARE(text->toPlainText(), QStringLiteral("geändert"));
    QVERIFY(!window.isModified());

    // "Abbrechen" searches nothing and keeps the change.
    text->setPlainText(QStringLiteral("noch einmal"));
    prompts().answerNext(Answer::Cancel);
    bool searched = false;
    closeUnexpectedSearch(searched);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(!searched);
    QCOMPARE(text->toPlainText(), QStringLiteral("noch einmal"));
    QVERIFY(window.isModified());
}

void TestLetters::closingAsksToSave()
{
    TfrmBriefe window(*m_data, false, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    child<QLineEdit>(&window, "Bezeichnung")->setText(QStringLiteral("Entwurf"));

    prompts().answerNext(Answer::Cancel);
    QTest::keyClick(&window, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(window.isVisible());
    prompts().answerNext(Answer::No);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!window.isVisible());
    QCOMPARE(prompts().texts(), (QStringList{kSaveQuestion, kSaveQuestion}));
    QCOMPARE(letterCount(), 0);

    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    child<QLineEdit>(&window, "Bezeichnung")->setText(QStringLiteral("Entwurf 2"));
    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Exit);
    QVERIFY(!window.isVisible());
    QCOMPARE(letterCount(), 1);
}

void TestLetters::deleteFromTheWindow()
{
    const int only = stored(letter(QStringLiteral("Einziger"), QStringLiteral("Text")));
    TfrmBriefe window(*m_data, true, only);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    prompts().answerNext(Answer::No);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList{kDeleteQuestion});
    QCOMPARE(prompts().shown().first().buttons, MessageButtons(BtnYes | BtnNo));
    QCOMPARE(letterCount(), 1);
    QCOMPARE(window.record().nr, only);

    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(letterCount(), 0);
    QCOMPARE(window.record().nr, 0);
    QCOMPARE(child<QLineEdit>(&window, "Nr")->text(), QString());
    QCOMPARE(child<QLineEdit>(&window, "Bezeichnung")->text(), QString());
    QCOMPARE(child<QPlainTextEdit>(&window, "Text")->toPlainText(), QString());
    QVERIFY(!window.isModified());
}

void TestLetters::entryFunctionShowsTheWindowModally()
{
    const int nr = stored(letter(QStringLiteral("Rundschreiben")));
    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto *window = qobject_cast<TfrmBriefe *>(QApplication::activeModalWidget());
        QVERIFY2(window, "the letter window is not shown modally");
        shown = window->findChild<QLineEdit *>(QStringLiteral("Bezeichnung"))->text();
        window->runCommand(EditorWindow::Exit);
    });
    openLetterEditor(nullptr, *m_data, true, nr);
    QCOMPARE(shown, QStringLiteral("Rundschreiben"));
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestLetters)
#include "tst_letters.moc"
