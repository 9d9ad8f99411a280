#include "books/cashbookstore.h"
#include "books/ui/cashbookwindows.h"
#include "books/ui/kassenbuchwindow.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "books/cashbookfigures.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

namespace {

const QString kSaveQuestion = QStringLiteral("Möchten Sie die Änderungen speichern?");
const QString kEntryGone = QStringLiteral("Der Kassenbuch-Eintrag wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");

CashBookEntry entryOf(const QDate &datum, double betrag, const QString &text = {})
{
    CashBookEntry entry;
    entry.datum = datum;
    entry.betrag = betrag;
    entry.text = text;
    return entry;
}

// The window's controls, found by their names.
struct Fields
{
    explicit Fields(QWidget *window)
        : datum(window->findChild<QDateEdit *>(QStringLiteral("Datum"))),
          betrag(window->findChild<QDoubleSpinBox *>(QStringLiteral("Betrag"))),
          ustSatz(window->findChild<QDoubleSpinBox *>(QStringLiteral("UStSatz"))),
          gegenkonto(window->findChild<QLineEdit *>(QStringLiteral("Gegenkonto"))),
          belegNr(window->findChild<QLineEdit *>(QStringLiteral("BelegNr"))),
          text(window->findChild<QComboBox *>(QStringLiteral("LangText"))),
          window(window)
    {
    }

    QToolButton *button(const char *name) const { return window->findChild<QToolButton *>(QLatin1String(name)); }
    QString focused() const { return window->focusWidget() ? window->focusWidget()->objectName() : QString(); }

    QDateEdit *datum;
    QDoubleSpinBox *betrag;
    QDoubleSpinBox *ustSatz;
    QLineEdit *gegenkonto;
    QLineEdit *belegNr;
    QComboBox *text;
    QWidget *window;
};

// Types into a field as the user would, replacing what it shows.
void retype(QWidget *field, const QString &text)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        spin->clear();
    else if (auto *combo = qobject_cast<QComboBox *>(field))
        combo->clearEditText();
    else if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->clear();
    QTest::keyClicks(field, text);
}

}

class TestCashBook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storeRoundTrip_data();
    void storeRoundTrip();
    void newEntriesTakeTheirNumberFromTheGenerator();
    void editingKeepsTheEntryNumber();
    void storedSignsDecideThePeriodFigures();
    void refusedEntryStaysNew();
    void savingAnEntryDeletedElsewhereFails();
    void usedTextsAreDistinctAndSorted();
    void deleteRemovesOnlyThatEntry();
    void mainWindowDeleteSwallowsADatabaseError();

    void newEntryFromTheWindow();
    void openingAMissingEntryStartsANewOne();
    void enterKey_data();
    void enterKey();
    void newCommandFollowsTheAnswer_data();
    void newCommandFollowsTheAnswer();
    void closingFollowsTheAnswer_data();
    void closingFollowsTheAnswer();
    void deleteFromTheWindow_data();
    void deleteFromTheWindow();
    void refusedSaveKeepsTheForm();
    void textChoicesGrowWithNewTexts();

private:
    int store(CashBookEntry entry);
    int rowCount();
    double storedAmount(int satzNr);
    ScriptedPrompter &prompts() { return **m_prompter; }

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestCashBook::initTestCase()
{
    m_inst = test::freshInstallation(QStringLiteral("cashbook"));
    m_data = m_inst.connect();
}

void TestCashBook::init()
{
    m_data->db().execute(QStringLiteral("DELETE FROM KASSENBUCH"));
    m_data->CommitChanges();
    run().reset(QDate::currentDate());
    run().rights.setValue(QStringLiteral("KASSENBUCH"), QStringLiteral("11"));
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestCashBook::cleanup() { m_prompter.reset(); }

int TestCashBook::store(CashBookEntry entry)
{
    CashBookStore(*m_data).save(entry);
    return entry.satzNr;
}

int TestCashBook::rowCount()
{
    return m_data->db().scalar(QStringLiteral("SELECT COUNT(*) FROM KASSENBUCH")).toInt();
}

double TestCashBook::storedAmount(int satzNr)
{
    return m_data->db().scalar(QStringLiteral("SELECT BETRAG FROM KASSENBUCH WHERE SATZNR = ?"), {satzNr}).toDouble();
}

// ---- Store ----------------------------------------------------------------------------------------------

void TestCashBook::storeRoundTrip_data()
{
    QTest::addColumn<double>("betrag");
    QTest::addColumn<double>("ustSatz");
    QTest::addColumn<double>("storedBetrag");
    QTest::addColumn<double>("storedUstSatz");
    QTest::newRow("receipt") << 100.0 << 19.0 << 100.0 << 19.0;
    QTest::newRow("payment stays negative") << -20.5 << 7.0 << -20.5 << 7.0;
    QTest::newRow("zero") << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("half cent of a receipt rounds up") << 12.345 << 19.0 << 12.35 << 19.0;
    QTest::newRow("half cent of a payment rounds away from zero") << -12.345 << 19.0 << -12.35 << 19.0;
    QTest::newRow("below half a cent") << 0.004 << 0.0 << 0.0 << 0.0;
    QTest::newRow("rate to two decimals") << 10.0 << 16.125 << 10.0 << 16.13;
}

void TestCashBook::storeRoundTrip()
{
    QFETCH(double, betrag);
    QFETCH(double, ustSatz);
    QFETCH(double, storedBetrag);
    QFETCH(double, storedUstSatz);
    CashBookEntry entry = entryOf(QDate(2024, 2, 29), betrag, QStringLiteral("Büromaterial"));
    entry.ustSatz = ustSatz;
    entry.gegenkonto = QStringLiteral("4930");
    entry.belegNr = QStringLiteral("Q-2024/17");
    CashBookStore(*m_data).save(entry);

    QCOMPARE(entry.betrag, storedBetrag);
    QCOMPARE(storedAmount(entry.satzNr), storedBetrag);
    const std::optional<CashBookEntry> loaded = CashBookStore(*m_data).load(entry.satzNr);
    QVERIFY(loaded);
    QCOMPARE(loaded->satzNr, entry.satzNr);
    QCOMPARE(loaded->datum, QDate(2024, 2, 29));
    QCOMPARE(loaded->betrag, storedBetrag);
    QCOMPARE(loaded->ustSatz, storedUstSatz);
    QCOMPARE(loaded->gegenkonto, QStringLiteral("4930"));
    QCOMPARE(loaded->belegNr, QStringLiteral("Q-2024/17"));
    QCOMPARE(loaded->text, QStringLiteral("Büromaterial"));
}

void TestCashBook::newEntriesTakeTheirNumberFromTheGenerator()
{
    const int before = m_data->db().scalar(QStringLiteral("SELECT GEN_ID(GEN_KASSENBUCHSATZNR, 0) FROM RDB$DATABASE")).toInt();
    const int first = store(entryOf(QDate::currentDate(), 10));
    const int second = store(entryOf(QDate::currentDate(), -10));
    QCOMPARE(first, before + 1);
    QCOMPARE(second, before + 2);
    QCOMPARE(storedAmount(first), 10.0);
    QCOMPARE(storedAmount(second), -10.0);
}

void TestCashBook::editingKeepsTheEntryNumber()
{
    CashBookEntry entry = entryOf(QDate(2024, 3, 1), 50, QStringLiteral("Bar"));
    CashBookStore(*m_data).save(entry);
    const int nr = entry.satzNr;
    entry.datum = QDate(2024, 3, 2);
    entry.betrag = -49.999;
    entry.text = QStringLiteral("Porto");
    CashBookStore(*m_data).save(entry);

    QCOMPARE(entry.satzNr, nr);
    QCOMPARE(rowCount(), 1);
    const std::optional<CashBookEntry> loaded = CashBookStore(*m_data).load(nr);
    QVERIFY(loaded);
    QCOMPARE(loaded->datum, QDate(2024, 3, 2));
    QCOMPARE(loaded->betrag, -50.0);
    QCOMPARE(loaded->text, QStringLiteral("Porto"));
}

// +100 in the month before, +50, 0 and −20 in this month, −10 on the first of the next month: the default
// period (first of this month to first of the next, both inclusive) carries 100 forward, takes 50, pays 30
// and ends with 120. The 0 counts in neither sum.
void TestCashBook::storedSignsDecideThePeriodFigures()
{
    const QDate first = run().firstOfMonth;
    store(entryOf(first.addMonths(-1).addDays(4), 100));
    store(entryOf(first, 50));
    store(entryOf(first.addDays(1), 0));
    store(entryOf(first.addDays(2), -20));
    store(entryOf(run().firstOfNextMonth, -10));
    store(entryOf(run().firstOfNextMonth.addDays(1), 1000));

    const CashBookFigures f = cashBookFigures(*m_data, first, run().firstOfNextMonth);
    QCOMPARE(f.carriedForward, 100.0);
    QCOMPARE(f.income, 50.0);
    QCOMPARE(f.expenses, 30.0);
    QCOMPARE(f.balance(), 120.0);
}

void TestCashBook::refusedEntryStaysNew()
{
    CashBookEntry entry = entryOf(QDate::currentDate(), -5, QStringLiteral("Kaffee Dvořák"));
    QString message;
    try {
        CashBookStore(*m_data).save(entry);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    QVERIFY2(message.contains(QStringLiteral("ř")), qPrintable(message));
    QVERIFY(entry.isNew());
    QCOMPARE(rowCount(), 0);

    entry.text = QStringLiteral("Kaffee 5 EUR");
    CashBookStore(*m_data).save(entry);
    QVERIFY(!entry.isNew());
    QCOMPARE(rowCount(), 1);
}

void TestCashBook::savingAnEntryDeletedElsewhereFails()
{
    CashBookEntry entry = entryOf(QDate::currentDate(), 10);
    CashBookStore(*m_data).save(entry);
    QVERIFY(DeleteKassenBuchItem(*m_data, entry.satzNr));
    entry.betrag = 20;
    QString message;
    try {
        CashBookStore(*m_data).save(entry);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, kEntryGone);
    QCOMPARE(rowCount(), 0);
}

void TestCashBook::usedTextsAreDistinctAndSorted()
{
    for (const char *text : {"Porto", "Bar", "Porto", ""})
        store(entryOf(QDate::currentDate(), 1, QString::fromUtf8(text)));
    m_data->db().execute(QStringLiteral("INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG) VALUES (-7, ?, 1)"),
                         {QDate::currentDate()});
    QCOMPARE(CashBookStore(*m_data).usedTexts(), (QStringList{"Bar", "Porto"}));
}

void TestCashBook::deleteRemovesOnlyThatEntry()
{
    const int gone = store(entryOf(QDate::currentDate(), 10));
    const int kept = store(entryOf(QDate::currentDate(), -10));
    QVERIFY(DeleteKassenBuchItem(*m_data, gone));
    QVERIFY(!CashBookStore(*m_data).load(gone));
    QVERIFY(CashBookStore(*m_data).load(kept));
    QVERIFY(!DeleteKassenBuchItem(*m_data, gone));
}

// Another workstation holds the row: the delete runs into the lock timeout, and the main window's delete
// reports that only by its result.
void TestCashBook::mainWindowDeleteSwallowsADatabaseError()
{
    const int nr = store(entryOf(QDate::currentDate(), 10));
    std::unique_ptr<TdmAllData> other = m_inst.connect();
    other->db().execute(QStringLiteral("UPDATE KASSENBUCH SET TEXT = 'gesperrt' WHERE SATZNR = ?"), {nr});

    QVERIFY(!deleteCashBookEntry(*m_data, nr));
    QVERIFY(prompts().shown().isEmpty());
    QCOMPARE(rowCount(), 1);

    other->db().rollback();
    QVERIFY(deleteCashBookEntry(*m_data, nr));
    QCOMPARE(rowCount(), 0);
}

// ---- Entry window ---------------------------------------------------------------------------------------

void TestCashBook::newEntryFromTheWindow()
{
    struct Seen {
        QString focus;
        QDate datum;
        double betrag = -1;
        bool saveEnabled = true;
        bool openFindPrintEnabled = true;
        bool saveEnabledAfterTyping = false;
        bool saveEnabledAfterSaving = true;
        int nrAfterFirstSave = -1;
        int nrAfterSecondSave = -1;
    } seen;
    const QDate yesterday = QDate::currentDate().addDays(-1);

    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<TfrmKassenbuch *>(QApplication::activeModalWidget());
        if (!window)
            return;
        Fields f(window);
        seen.focus = f.focused();
        seen.datum = f.datum->date();
        seen.betrag = f.betrag->value();
        seen.saveEnabled = f.button("tbtnSave")->isEnabled();
        seen.openFindPrintEnabled = f.button("tbtnOpen")->isEnabled() || f.button("tbtnFind")->isEnabled()
                                    || f.button("tbtnPrint")->isEnabled();

        f.datum->setDate(yesterday);
        retype(f.betrag, QStringLiteral("-1.234,5"));
        retype(f.ustSatz, QStringLiteral("19"));
        retype(f.gegenkonto, QStringLiteral("4910"));
        retype(f.belegNr, QStringLiteral("B-17"));
        retype(f.text, QStringLiteral("Porto"));
        seen.saveEnabledAfterTyping = f.button("tbtnSave")->isEnabled();
        f.button("tbtnSave")->click();
        seen.saveEnabledAfterSaving = f.button("tbtnSave")->isEnabled();
        seen.nrAfterFirstSave = window->AktSatzNr();

        retype(f.betrag, QStringLiteral("-1.234,56"));
        f.button("tbtnSave")->click();
        seen.nrAfterSecondSave = window->AktSatzNr();
        f.button("tbtnExit")->click();
    });
    const bool changed = openCashBookEntry(nullptr, *m_data, TEntryStatus::estNew);

    QVERIFY(changed);
    QCOMPARE(seen.focus, QStringLiteral("Datum"));
    QCOMPARE(seen.datum, QDate::currentDate());
    QCOMPARE(seen.betrag, 0.0);
    QVERIFY(!seen.saveEnabled);
    QVERIFY(!seen.openFindPrintEnabled);
    QVERIFY(seen.saveEnabledAfterTyping);
    QVERIFY(!seen.saveEnabledAfterSaving);
    QVERIFY(seen.nrAfterFirstSave > 0);
    QCOMPARE(seen.nrAfterSecondSave, seen.nrAfterFirstSave);
    QVERIFY(prompts().shown().isEmpty());

    QCOMPARE(rowCount(), 1);
    const std::optional<CashBookEntry> stored = CashBookStore(*m_data).load(seen.nrAfterFirstSave);
    QVERIFY(stored);
    QCOMPARE(stored->datum, yesterday);
    QCOMPARE(stored->betrag, -1234.56);
    QCOMPARE(stored->ustSatz, 19.0);
    QCOMPARE(stored->gegenkonto, QStringLiteral("4910"));
    QCOMPARE(stored->belegNr, QStringLiteral("B-17"));
    QCOMPARE(stored->text, QStringLiteral("Porto"));
}

void TestCashBook::openingAMissingEntryStartsANewOne()
{
    TfrmKassenbuch window(*m_data, TEntryStatus::estOpen, 4711);
    QCOMPARE(prompts().texts(), QStringList{kEntryGone});
    QCOMPARE(window.AktSatzNr(), CashBookEntry::kNewEntry);
    Fields f(&window);
    retype(f.betrag, QStringLiteral("5"));
    f.button("tbtnSave")->click();
    QVERIFY(window.AktSatzNr() != 4711);
    QCOMPARE(storedAmount(window.AktSatzNr()), 5.0);
}

void TestCashBook::enterKey_data()
{
    QTest::addColumn<bool>("quickEntry");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<QString>("focusAfter");
    QTest::newRow("quick entry in Betrag") << true << "Betrag" << "12,50" << true << "Datum";
    QTest::newRow("quick entry in Datum") << true << "Datum" << "12,50" << true << "Datum";
    QTest::newRow("quick entry in Beleg-Nr") << true << "BelegNr" << "-3" << true << "Datum";
    QTest::newRow("quick entry in Text moves on") << true << "LangText" << "12,50" << false << "Datum";
    QTest::newRow("quick entry with amount 0 moves on") << true << "Betrag" << "0" << false << "UStSatz";
    QTest::newRow("without quick entry Enter moves on") << false << "Betrag" << "12,50" << false << "UStSatz";
    QTest::newRow("without quick entry in Gegenkonto") << false << "Gegenkonto" << "12,50" << false << "BelegNr";
}

void TestCashBook::enterKey()
{
    QFETCH(bool, quickEntry);
    QFETCH(QString, field);
    QFETCH(QString, amount);
    QFETCH(bool, saves);
    QFETCH(QString, focusAfter);

    TfrmKassenbuch window(*m_data, TEntryStatus::estNew, CashBookEntry::kNewEntry);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Fields f(&window);
    if (quickEntry)
        f.button("tbtnSchnelleingabe")->click();
    const QDate day = QDate::currentDate().addDays(-3);
    f.datum->setDate(day);
    retype(f.betrag, amount);
    retype(f.text, QStringLiteral("Bar"));
    QWidget *target = window.findChild<QWidget *>(field);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);

    QCOMPARE(f.focused(), focusAfter);
    QCOMPARE(rowCount(), saves ? 1 : 0);
    if (saves) {
        QCOMPARE(window.AktSatzNr(), CashBookEntry::kNewEntry);
        QVERIFY(!window.isModified());
        QCOMPARE(f.betrag->value(), 0.0);
        QVERIFY(f.text->currentText().isEmpty());
        QCOMPARE(f.datum->date(), day);  // the next entry of the same day
        QCOMPARE(m_data->db().scalar(QStringLiteral("SELECT TEXT FROM KASSENBUCH")).toString(), QStringLiteral("Bar"));
    } else {
        QVERIFY(window.isModified());
        QCOMPARE(f.text->currentText(), QStringLiteral("Bar"));
    }
}

void TestCashBook::newCommandFollowsTheAnswer_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<double>("storedBetrag");
    QTest::addColumn<bool>("entryStays");
    QTest::newRow("unchanged") << false << int(Answer::None) << false << 10.0 << false;
    QTest::newRow("Ja saves and keeps the entry") << true << int(Answer::Yes) << true << 25.0 << true;
    QTest::newRow("Nein drops the changes") << true << int(Answer::No) << true << 10.0 << false;
    QTest::newRow("Abbrechen keeps the changes") << true << int(Answer::Cancel) << true << 10.0 << true;
}

void TestCashBook::newCommandFollowsTheAnswer()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(double, storedBetrag);
    QFETCH(bool, entryStays);
    const int nr = store(entryOf(QDate(2024, 5, 6), 10, QStringLiteral("Alt")));
    TfrmKassenbuch window(*m_data, TEntryStatus::estOpen, nr);
    Fields f(&window);
    QCOMPARE(f.betrag->value(), 10.0);
    QCOMPARE(f.datum->date(), QDate(2024, 5, 6));
    QCOMPARE(f.text->currentText(), QStringLiteral("Alt"));
    if (change)
        retype(f.betrag, QStringLiteral("25"));
    prompts().answerNext(Answer(answer));
    f.button("tbtnNew")->click();

    QCOMPARE(prompts().texts(), asked ? QStringList{kSaveQuestion} : QStringList{});
    QCOMPARE(storedAmount(nr), storedBetrag);
    QCOMPARE(window.AktSatzNr(), entryStays ? nr : CashBookEntry::kNewEntry);
    QCOMPARE(f.betrag->value(), entryStays ? 25.0 : 0.0);
    QCOMPARE(window.isModified(), Answer(answer) == Answer::Cancel);
    QCOMPARE(f.datum->date(), QDate(2024, 5, 6));
}

void TestCashBook::closingFollowsTheAnswer_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<double>("storedBetrag");
    QTest::addColumn<bool>("stillOpen");
    QTest::newRow("unchanged asks nothing") << false << int(Answer::None) << false << 10.0 << false;
    QTest::newRow("Ja saves and closes") << true << int(Answer::Yes) << true << 25.0 << false;
    QTest::newRow("Nein closes") << true << int(Answer::No) << true << 10.0 << false;
    QTest::newRow("Abbrechen stays") << true << int(Answer::Cancel) << true << 10.0 << true;
}

void TestCashBook::closingFollowsTheAnswer()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(double, storedBetrag);
    QFETCH(bool, stillOpen);
    const int nr = store(entryOf(QDate::currentDate(), 10));
    TfrmKassenbuch window(*m_data, TEntryStatus::estOpen, nr);
    window.show();
    Fields f(&window);
    if (change)
        retype(f.betrag, QStringLiteral("25"));
    prompts().answerNext(Answer(answer));
    f.button("tbtnExit")->click();

    QCOMPARE(prompts().texts(), asked ? QStringList{kSaveQuestion} : QStringList{});
    QCOMPARE(window.isVisible(), stillOpen);
    QCOMPARE(storedAmount(nr), storedBetrag);
}

void TestCashBook::deleteFromTheWindow_data()
{
    QTest::addColumn<bool>("openStored");
    QTest::addColumn<bool>("typeAmount");
    QTest::addColumn<int>("rowsLeft");
    QTest::addColumn<bool>("formEmptied");
    QTest::newRow("stored entry is deleted") << true << false << 1 << true;
    QTest::newRow("typed new entry is dropped") << false << true << 2 << true;
    QTest::newRow("untouched new entry: nothing") << false << false << 2 << false;
}

void TestCashBook::deleteFromTheWindow()
{
    QFETCH(bool, openStored);
    QFETCH(bool, typeAmount);
    QFETCH(int, rowsLeft);
    QFETCH(bool, formEmptied);
    const int nr = store(entryOf(QDate::currentDate(), 10));
    store(entryOf(QDate::currentDate(), -10));
    TfrmKassenbuch window(*m_data, openStored ? TEntryStatus::estOpen : TEntryStatus::estNew, nr);
    Fields f(&window);
    f.gegenkonto->setText(QStringLiteral("1000"));
    window.setModified(false);  // stands for what the form showed before
    if (typeAmount)
        retype(f.betrag, QStringLiteral("7"));
    f.button("tbtnDelete")->click();

    QVERIFY(prompts().shown().isEmpty());
    QCOMPARE(rowCount(), rowsLeft);
    QCOMPARE(window.changedTheCashBook(), openStored);
    QCOMPARE(window.AktSatzNr(), CashBookEntry::kNewEntry);
    QCOMPARE(f.gegenkonto->text().isEmpty(), formEmptied);
    QVERIFY(!window.isModified());
}

void TestCashBook::refusedSaveKeepsTheForm()
{
    TfrmKassenbuch window(*m_data, TEntryStatus::estNew, CashBookEntry::kNewEntry);
    window.show();
    Fields f(&window);
    retype(f.betrag, QStringLiteral("-5"));
    f.text->setEditText(QStringLiteral("Kaffee Dvořák"));  // a character outside Windows-1252
    f.button("tbtnSave")->click();

    QCOMPARE(prompts().shown().size(), 1);
    QCOMPARE(prompts().shown().first().kind, MessageKind::Error);
    QVERIFY(prompts().shown().first().text.contains(QStringLiteral("\"ř\"")));
    QCOMPARE(rowCount(), 0);
    QCOMPARE(window.AktSatzNr(), CashBookEntry::kNewEntry);
    QVERIFY(window.isModified());
    QVERIFY(f.button("tbtnSave")->isEnabled());
    QCOMPARE(f.betrag->value(), -5.0);

    prompts().clear();
    prompts().answerNext(Answer::Cancel);
    f.button("tbtnExit")->click();
    QCOMPARE(prompts().texts(), QStringList{kSaveQuestion});
    QVERIFY(window.isVisible());

    retype(f.text, QStringLiteral("Kaffee"));
    f.button("tbtnSave")->click();
    QCOMPARE(rowCount(), 1);
    QCOMPARE(storedAmount(window.AktSatzNr()), -5.0);
}

void TestCashBook::textChoicesGrowWithNewTexts()
{
    store(entryOf(QDate::currentDate(), 1, QStringLiteral("Porto")));
    store(entryOf(QDate::currentDate(), 1, QStringLiteral("Bar")));
    TfrmKassenbuch window(*m_data, TEntryStatus::estNew, CashBookEntry::kNewEntry);
    Fields f(&window);
    auto items = [&] {
        QStringList texts;
        for (int i = 0; i < f.text->count(); ++i)
            texts << f.text->itemText(i);
        return texts;
    };
    QCOMPARE(items(), (QStringList{"Bar", "Porto"}));
    QVERIFY(f.text->currentText().isEmpty());
    QVERIFY(!window.isModified());

    retype(f.betrag, QStringLiteral("3"));
    retype(f.text, QStringLiteral("Miete"));
    f.button("tbtnSave")->click();
    QCOMPARE(items(), (QStringList{"Bar", "Miete", "Porto"}));
    QCOMPARE(f.text->currentText(), QStringLiteral("Miete"));
    QVERIFY(!window.isModified());
}

QTEST_MAIN(TestCashBook)
#include "tst_cashbook.moc"
