#include "common/messages.h"
#include "common/runvalues.h"
#include "data/fb/error.h"
#include "common/ui/simplesearch.h"
#include "masterdata/customerstore.h"
#include "masterdata/ui/customerwindow.h"
#include "common/ui/recordfields.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

namespace {

const QString kSaveQuestion = QStringLiteral("Möchten Sie die Änderungen speichern?");
const QString kDeleteQuestion = QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");

// A customer with every edited field filled, the name with an apostrophe and umlauts.
CustomerRecord fullCustomer()
{
    CustomerRecord r;
    r.krz = QStringLiteral("OBRIEN");
    r.anrede = 3;
    r.titel = 2;
    r.name = QStringLiteral("O'Brien & Söhne");
    r.strasse = QStringLiteral("Hauptstraße 1");
    r.plz = QStringLiteral("50667");
    r.ort = QStringLiteral("Köln");
    r.land = QStringLiteral("Deutschland");
    r.tel1 = QStringLiteral("0221 1");
    r.tel2 = QStringLiteral("0171 2");
    r.tel3 = QStringLiteral("0221 3");
    r.tel4 = QStringLiteral("0221 4");
    r.fax = QStringLiteral("0221 5");
    r.email = QStringLiteral("praxis@example.de");
    r.kzvnr = QStringLiteral("1234567890");
    r.zanr = QStringLiteral("ZA-4711");
    r.abrbereich = QStringLiteral("NR");
    r.blz = QStringLiteral("37050198");
    r.kontonr = QStringLiteral("123456789012");
    r.bank = QStringLiteral("Sparkasse Köln");
    r.plGesetzlich = 1;
    r.skonto = 2.5;
    r.zahlungsziel = 30;
    r.geburtstag = QDate(1960, 2, 29);
    r.infotext = QStringLiteral("Bitte nur 'vormittags' anrufen - äöüß");
    r.photo = QByteArray("\x89PNG\r\n\x1a\n\x00\x01\x02", 11);
    return r;
}

}

class TestCustomers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requiredFieldsInOrder_data();
    void requiredFieldsInOrder();
    void storeRoundTripKeepsEveryField();
    void newCustomerNumberComesFromTheGenerator();
    void refusedCharacterStoresNothing();
    void deleteRemovesOnlyTheCustomersPrices();

    void windowOpensAsTheEntryModeSays_data();
    void windowOpensAsTheEntryModeSays();
    void windowIsReadOnlyBelowWriteRight_data();
    void windowIsReadOnlyBelowWriteRight();
    void savingChecksRequiredFieldsThenStores();
    void unlistedChoicesSurviveShowingAndSaving();
    void deleteKeyClearsTheSalutation();
    void photoComesFromAReadableFile();
    void closingAsksToSaveExceptCtrlQInEmail();
    void searchShowsTheChosenCustomer();
    void cancelledSearchTakesDeclinedChangesBack();
    void deleteFromTheWindow();
    void helpTopicFollowsThePage();

private:
    int addCustomer(const QString &krz, const QString &name, QVariant anrede = {});
    int count(const QString &sql, const QVariantList &params = {});
    template <typename T>
    T *field(QWidget &window, const char *name)
    {
        T *control = window.findChild<T *>(QLatin1String(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }
    ScriptedPrompter &prompts() { return **m_prompter; }

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
    int m_userNr = 0;
};

void TestCustomers::initTestCase()
{
    m_inst = test::freshInstallation(QStringLiteral("masterdata-customers"));
    m_data = m_inst.connect();
    m_data->db().execute(QStringLiteral("INSERT INTO BENUTZER (NR, KRZ, NAME) VALUES (7, 'anna', 'Anna')"));
    m_data->CommitChanges();
    m_userNr = 7;
}

void TestCustomers::init()
{
    for (const char *sql : {"DELETE FROM PREISE", "DELETE FROM RECHNUNG", "DELETE FROM KUNDEN"})
        m_data->db().execute(QLatin1String(sql));
    m_data->CommitChanges();
    run().reset(QDate::currentDate());
    run().userNr = m_userNr;
    run().rights.setValue(QStringLiteral("KUNDEN"), QStringLiteral("11"));
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestCustomers::cleanup() { m_prompter.reset(); }

int TestCustomers::addCustomer(const QString &krz, const QString &name, QVariant anrede)
{
    CustomerRecord r;
    r.krz = krz;
    r.name = name;
    r.anrede = optionalNumber(anrede);
    CustomerStore(*m_data).save(r);
    return r.nr;
}

int TestCustomers::count(const QString &sql, const QVariantList &params)
{
    return m_data->db().scalar(sql, params).toInt();
}

void TestCustomers::requiredFieldsInOrder_data()
{
    QTest::addColumn<QString>("krz");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("message");
    QTest::newRow("both empty: short name first") << "" << "" << "Krz" << "Das Feld Kürzel muß einen Wert haben.";
    QTest::newRow("blank short name") << "   " << "Dr. Alpha" << "Krz" << "Das Feld Kürzel muß einen Wert haben.";
    QTest::newRow("no name") << "ALPHA" << "" << "Name" << "Das Feld Name muß einen Wert haben.";
    QTest::newRow("blank name") << "ALPHA" << " " << "Name" << "Das Feld Name muß einen Wert haben.";
    QTest::newRow("both given") << "ALPHA" << "Dr. Alpha" << "" << "";
}

void TestCustomers::requiredFieldsInOrder()
{
    QFETCH(QString, krz);
    QFETCH(QString, name);
    QFETCH(QString, control);
    QFETCH(QString, message);
    CustomerRecord r;
    r.krz = krz;
    r.name = name;
    const std::optional<MissingField> missing = firstMissingCustomerField(r);
    QCOMPARE(missing ? missing->control : QString(), control);
    QCOMPARE(missing ? missing->message : QString(), message);
}

void TestCustomers::storeRoundTripKeepsEveryField()
{
    CustomerStore store(*m_data);
    CustomerRecord written = fullCustomer();
    store.save(written);
    // Columns the editor does not know keep what another program wrote.
    m_data->db().execute(QStringLiteral("UPDATE KUNDEN SET PLPRIVAT = 5, ISTMWSTAUFSR = 'T' WHERE NR = ?"),
                         {written.nr});

    std::optional<CustomerRecord> read = store.load(written.nr);
    QVERIFY(read);
    QCOMPARE(read->name, written.name);
    QCOMPARE(read->infotext, written.infotext);
    QCOMPARE(read->anrede, written.anrede);
    QCOMPARE(read->titel, written.titel);
    QCOMPARE(read->plGesetzlich, written.plGesetzlich);
    QCOMPARE(read->abrbereich, written.abrbereich);
    QCOMPARE(read->skonto, 2.5);
    QCOMPARE(read->zahlungsziel, 30);
    QCOMPARE(read->geburtstag, QDate(1960, 2, 29));
    QCOMPARE(read->photo, written.photo);
    QCOMPARE((QStringList{read->krz, read->strasse, read->plz, read->ort, read->land, read->tel1, read->tel2,
                          read->tel3, read->tel4, read->fax, read->email, read->kzvnr, read->zanr, read->blz,
                          read->kontonr, read->bank}),
             (QStringList{written.krz, written.strasse, written.plz, written.ort, written.land, written.tel1,
                          written.tel2, written.tel3, written.tel4, written.fax, written.email, written.kzvnr,
                          written.zanr, written.blz, written.kontonr, written.bank}));
    QCOMPARE(read->stamps.createdOn, QDate::currentDate());
    QCOMPARE(read->stamps.createdBy, QStringLiteral("anna"));
    QVERIFY(!read->stamps.changedOn.isValid());

    // Emptied fields are stored as NULL; the change is stamped.
    read->name = QStringLiteral("Zahnarztpraxis Müller");
    read->strasse.clear();
    read->anrede.reset();
    read->geburtstag = QDate();
    read->photo.clear();
    store.save(*read);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN WHERE NR = ? AND STRASSE IS NULL AND ANREDE IS NULL "
                                  "AND GEBURTSTAG IS NULL AND PHOTO IS NULL AND PLPRIVAT = 5 AND ISTMWSTAUFSR = 'T'"),
                   {written.nr}),
             1);
    const std::optional<CustomerRecord> changed = store.load(written.nr);
    QCOMPARE(changed->name, QStringLiteral("Zahnarztpraxis Müller"));
    QCOMPARE(changed->stamps.changedOn, QDate::currentDate());
    QCOMPARE(changed->stamps.changedBy, QStringLiteral("anna"));
    QCOMPARE(changed->stamps.createdBy, QStringLiteral("anna"));
}

void TestCustomers::newCustomerNumberComesFromTheGenerator()
{
    m_data->db().execute(QStringLiteral("ALTER SEQUENCE GEN_KUNDENNR RESTART WITH 41"));
    m_data->CommitChanges();
    CustomerStore store(*m_data);
    CustomerRecord r;
    r.krz = QStringLiteral("NEU");
    r.name = QStringLiteral("Neu");
    store.save(r);
    QCOMPARE(r.nr, 42);
    r.name = QStringLiteral("Neu, zweimal gespeichert");
    store.save(r);
    QCOMPARE(r.nr, 42);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN")), 1);
    QCOMPARE(count(QStringLiteral("SELECT GEN_ID(GEN_KUNDENNR, 0) FROM RDB$DATABASE")), 42);
}

void TestCustomers::refusedCharacterStoresNothing()
{
    CustomerStore store(*m_data);
    CustomerRecord r;
    r.krz = QStringLiteral("EURO");
    r.name = QStringLiteral("Praxis Dvořák");
    bool refused = false;
    try {
        store.save(r);
    } catch (const fb::Error &e) {
        refused = e.isTransliterationError();
        QVERIFY2(e.message().contains(QStringLiteral("ř")), qPrintable(e.message()));
    }
    QVERIFY(refused);
    QCOMPARE(r.nr, 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN")), 0);

    r.name = QStringLiteral("Praxis Euro");
    store.save(r);
    QVERIFY(r.nr > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN")), 1);
}

void TestCustomers::deleteRemovesOnlyTheCustomersPrices()
{
    const int alpha = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    const int beta = addCustomer(QStringLiteral("BETA"), QStringLiteral("Beta"));
    const QString insertPrice = QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, PREIS, KUNDENNR) "
                                               "VALUES (1, ?, 10, ?)");
    m_data->db().execute(insertPrice, {1, alpha});
    m_data->db().execute(insertPrice, {2, alpha});
    m_data->db().execute(insertPrice, {3, beta});
    m_data->db().execute(insertPrice, {4, QVariant()});
    m_data->db().execute(QStringLiteral("INSERT INTO RECHNUNG (NR, KUNDENNR) VALUES ('R20240102001', ?)"), {alpha});
    m_data->CommitChanges();

    CustomerStore(*m_data).remove(alpha);

    QVERIFY(!CustomerStore(*m_data).load(alpha));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE KUNDENNR = ?"), {alpha}), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE")), 2);
    QVERIFY(CustomerStore(*m_data).load(beta));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RECHNUNG WHERE KUNDENNR = ?"), {alpha}), 1);
}

void TestCustomers::windowOpensAsTheEntryModeSays_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("currentExists");
    QTest::addColumn<QString>("shownKrz");
    QTest::newRow("open on the current customer") << int(TEntryStatus::estOpen) << true << "BETA";
    QTest::newRow("open on a customer deleted meanwhile") << int(TEntryStatus::estOpen) << false << "";
    QTest::newRow("new customer") << int(TEntryStatus::estNew) << true << "";
}

void TestCustomers::windowOpensAsTheEntryModeSays()
{
    QFETCH(int, mode);
    QFETCH(bool, currentExists);
    QFETCH(QString, shownKrz);
    addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    const int beta = addCustomer(QStringLiteral("BETA"), QStringLiteral("Beta"), 2);
    run().currentKundenNr = currentExists ? beta : beta + 100;

    TfrmKunden window(*m_data, TEntryStatus(mode));
    QCOMPARE(window.windowTitle(), QStringLiteral("Kunden"));
    QCOMPARE(field<QLineEdit>(window, "Krz")->text(), shownKrz);
    QCOMPARE(field<QLineEdit>(window, "Nr")->text(), shownKrz.isEmpty() ? QString() : QString::number(beta));
    QCOMPARE(field<ChoiceBox>(window, "Anrede")->currentText(),
             shownKrz.isEmpty() ? QString() : QStringLiteral("Frau"));
    QCOMPARE(field<QTabWidget>(window, "pcKunden")->currentIndex(), 0);
    QVERIFY(!window.isModified());
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());
    QVERIFY(!window.commandButton(EditorWindow::Print)->isEnabled());
}

void TestCustomers::windowIsReadOnlyBelowWriteRight_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("writable");
    QTest::newRow("read only") << "10" << false;
    QTest::newRow("read and write") << "11" << true;
}

void TestCustomers::windowIsReadOnlyBelowWriteRight()
{
    QFETCH(QString, right);
    QFETCH(bool, writable);
    run().rights.setValue(QStringLiteral("KUNDEN"), right);
    run().currentKundenNr = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));

    TfrmKunden window(*m_data, TEntryStatus::estOpen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.isReadOnly(), !writable);
    for (EditorWindow::Command command : {EditorWindow::New, EditorWindow::Delete})
        QCOMPARE(window.commandButton(command)->isEnabled(), writable);
    QVERIFY(window.commandButton(EditorWindow::Open)->isEnabled());
    QVERIFY(window.commandButton(EditorWindow::Find)->isEnabled());
    QCOMPARE(field<QLineEdit>(window, "Name")->isReadOnly(), !writable);
    QCOMPARE(field<ChoiceBox>(window, "Anrede")->isEnabled(), writable);
    QCOMPARE(field<QPushButton>(window, "btnBild")->isEnabled(), writable);

    // A typed change enables "Speichern" only with the write right; closing then asks only then.
    QTest::keyClicks(field<QLineEdit>(window, "Name"), QStringLiteral("x"));
    QCOMPARE(window.commandButton(EditorWindow::Save)->isEnabled(), writable);
    prompts().answerNext(Answer::No);
    QTest::keyClick(&window, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!window.isVisible());
    QCOMPARE(prompts().texts(), writable ? QStringList{kSaveQuestion} : QStringList());
    QCOMPARE(CustomerStore(*m_data).load(run().currentKundenNr)->name, QStringLiteral("Alpha"));
}

void TestCustomers::savingChecksRequiredFieldsThenStores()
{
    TfrmKunden window(*m_data, TEntryStatus::estNew);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field<QLineEdit>(window, "Name")->setText(QStringLiteral("Dr. O'Neill-Müller"));
    field<QTabWidget>(window, "pcKunden")->setCurrentIndex(2);
    QTest::keyClicks(field<QPlainTextEdit>(window, "Infotext"), QStringLiteral("Notiz"));

    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompts().texts(), QStringList{"Das Feld Kürzel muß einen Wert haben."});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Information);
    QCOMPARE(field<QTabWidget>(window, "pcKunden")->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), field<QLineEdit>(window, "Krz"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN")), 0);
    QVERIFY(window.isModified());

    QTest::keyClicks(field<QLineEdit>(window, "Krz"), QStringLiteral("ONEILL"));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    const int nr = window.editedRecord().nr;
    QVERIFY(nr > 0);
    QCOMPARE(run().currentKundenNr, nr);
    QCOMPARE(field<QLineEdit>(window, "Nr")->text(), QString::number(nr));
    QCOMPARE(field<QLineEdit>(window, "BenAngelegt")->text(), QStringLiteral("anna"));
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());
    const std::optional<CustomerRecord> stored = CustomerStore(*m_data).load(nr);
    QCOMPARE(stored->name, QStringLiteral("Dr. O'Neill-Müller"));
    QCOMPARE(stored->infotext, QStringLiteral("Notiz"));

    // The memo takes no more than its column holds.
    auto *memo = field<QPlainTextEdit>(window, "Infotext");
    memo->setPlainText(QString(150, QLatin1Char('x')));
    QCOMPARE(memo->toPlainText().size(), 100);  // KUNDEN.INFOTEXT is VARCHAR(100)
}

void TestCustomers::unlistedChoicesSurviveShowingAndSaving()
{
    // A salutation deleted meanwhile and the hidden billing region stay with the record.
    const int nr = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    m_data->db().execute(QStringLiteral("UPDATE KUNDEN SET ANREDE = 99, ABRBEREICH = 'SAN' WHERE NR = ?"), {nr});
    m_data->CommitChanges();
    run().currentKundenNr = nr;
    TfrmKunden window(*m_data, TEntryStatus::estOpen);
    QCOMPARE(field<ChoiceBox>(window, "Anrede")->currentIndex(), -1);
    QCOMPARE(field<ChoiceBox>(window, "ABRBEREICH")->currentText(), QStringLiteral("Sachsen-Anhalt"));
    field<QLineEdit>(window, "Ort")->setText(QStringLiteral("Halle"));
    window.runCommand(EditorWindow::Save);
    const std::optional<CustomerRecord> stored = CustomerStore(*m_data).load(nr);
    QCOMPARE(stored->ort, QStringLiteral("Halle"));
    QCOMPARE(stored->anrede, std::optional<int>(99));
    QCOMPARE(stored->abrbereich, QStringLiteral("SAN"));
}

void TestCustomers::deleteKeyClearsTheSalutation()
{
    run().currentKundenNr = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"), 1);
    TfrmKunden window(*m_data, TEntryStatus::estOpen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *anrede = field<ChoiceBox>(window, "Anrede");
    QCOMPARE(anrede->currentText(), QStringLiteral("Herr"));
    anrede->setFocus();
    QTest::keyClick(anrede, Qt::Key_Delete);
    QCOMPARE(anrede->currentIndex(), -1);
    QVERIFY(window.commandButton(EditorWindow::Save)->isEnabled());
    window.runCommand(EditorWindow::Save);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN WHERE NR = ? AND ANREDE IS NULL"),
                   {run().currentKundenNr}),
             1);
}

void TestCustomers::photoComesFromAReadableFile()
{
    const QString folder = test::freshWorkFolder(QStringLiteral("masterdata-photo"));
    const QString picture = folder + QStringLiteral("/praxis.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(picture));
    const QString notAPicture = folder + QStringLiteral("/notiz.png");
    QFile text(notAPicture);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("kein Bild");
    text.close();

    run().currentKundenNr = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    TfrmKunden window(*m_data, TEntryStatus::estOpen);
    QVERIFY(!window.loadPhoto(notAPicture));
    QCOMPARE(prompts().texts(), QStringList{QStringLiteral("Die Datei \"%1\" enthält kein lesbares Bild.").arg(notAPicture)});
    QVERIFY(!window.isModified());

    QVERIFY(window.loadPhoto(picture));
    QVERIFY(window.isModified());
    QVERIFY(!field<QLabel>(window, "Photo")->pixmap().isNull());
    window.runCommand(EditorWindow::Save);
    QFile file(picture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(CustomerStore(*m_data).load(run().currentKundenNr)->photo, file.readAll());
}

void TestCustomers::closingAsksToSaveExceptCtrlQInEmail()
{
    const int nr = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    run().currentKundenNr = nr;
    TfrmKunden window(*m_data, TEntryStatus::estOpen);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto *email = field<QLineEdit>(window, "Email");
    email->setFocus();
    QTest::keyClicks(email, QStringLiteral("alpha@example.de"));
    QTest::keyClick(email, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(window.isVisible());
    QCOMPARE(prompts().texts(), QStringList());

    prompts().answerNext(Answer::Cancel);
    QTest::keyClick(email, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(window.isVisible());

    auto *name = field<QLineEdit>(window, "Name");
    name->setFocus();
    prompts().answerNext(Answer::Yes);
    QTest::keyClick(name, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!window.isVisible());
    QCOMPARE(prompts().texts(), (QStringList{kSaveQuestion, kSaveQuestion}));
    QCOMPARE(CustomerStore(*m_data).load(nr)->email, QStringLiteral("alpha@example.de"));
}

void TestCustomers::searchShowsTheChosenCustomer()
{
    m_data->db().execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME, TITEL) VALUES (501, 'ZETA', 'Zeta', 1)"));
    m_data->db().execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME, TITEL) VALUES (502, 'ALPHA', 'Alpha', 3)"));
    m_data->CommitChanges();
    run().currentKundenNr = 501;
    TfrmKunden window(*m_data, TEntryStatus::estOpen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field<QTabWidget>(window, "pcKunden")->setCurrentIndex(1);

    QStringList listed;
    QTimer::singleShot(0, [&] {
        auto *search = qobject_cast<TfrmSimpleSuche *>(QApplication::activeModalWidget());
        QVERIFY(search);
        auto *grid = search->findChild<QTableView *>("gridSuche");
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            listed << grid->model()->index(row, 1).data().toString() + QLatin1Char('/')
                          + grid->model()->index(row, 2).data().toString();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        search->findChild<QPushButton *>("btnOk")->click();
    });
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(listed, (QStringList{"ALPHA/Prof. Dr.", "ZETA/Dr."}));
    QCOMPARE(field<QLineEdit>(window, "Krz")->text(), QStringLiteral("ALPHA"));
    QCOMPARE(run().currentKundenNr, 502);
    QCOMPARE(field<QTabWidget>(window, "pcKunden")->currentIndex(), 0);
    QCOMPARE(window.focusWidget(), field<QLineEdit>(window, "Krz"));
}

void TestCustomers::cancelledSearchTakesDeclinedChangesBack()
{
    const int nr = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    run().currentKundenNr = nr;
    TfrmKunden window(*m_data, TEntryStatus::estOpen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClicks(field<QLineEdit>(window, "Ort"), QStringLiteral("Bonn"));

    prompts().answerNext(Answer::Cancel);
    window.runCommand(EditorWindow::Find);
    QCOMPARE(field<QLineEdit>(window, "Ort")->text(), QStringLiteral("Bonn"));  // no search: stays as typed

    prompts().answerNext(Answer::No);
    bool searched = false;
    QTimer::singleShot(0, [&] {
        auto *search = qobject_cast<TfrmSimpleSuche *>(QApplication::activeModalWidget());
        QVERIFY(search);
        search->reject();
        searched = true;
    });
    window.runCommand(EditorWindow::Find);
    QVERIFY(searched);
    QCOMPARE(prompts().texts(), (QStringList{kSaveQuestion, kSaveQuestion}));
    QCOMPARE(field<QLineEdit>(window, "Ort")->text(), QString());
    QVERIFY(!window.isModified());
    QCOMPARE(CustomerStore(*m_data).load(nr)->ort, QString());
}

void TestCustomers::deleteFromTheWindow()
{
    const int nr = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    m_data->db().execute(QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, PREIS, KUNDENNR) "
                                        "VALUES (1, 1, 10, ?)"),
                         {nr});
    m_data->CommitChanges();
    run().currentKundenNr = nr;
    TfrmKunden window(*m_data, TEntryStatus::estOpen);

    prompts().answerNext(Answer::Cancel);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList{kDeleteQuestion});
    QCOMPARE(prompts().shown().first().buttons, MessageButtons(BtnYes | BtnNo | BtnCancel));
    QVERIFY(CustomerStore(*m_data).load(nr));

    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Delete);
    QVERIFY(!CustomerStore(*m_data).load(nr));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE")), 0);
    QCOMPARE(run().currentKundenNr, 0);
    QCOMPARE(field<QLineEdit>(window, "Krz")->text(), QString());
    QCOMPARE(window.editedRecord().nr, 0);
}

void TestCustomers::helpTopicFollowsThePage()
{
    TfrmKunden window(*m_data, TEntryStatus::estNew);
    auto *pages = field<QTabWidget>(window, "pcKunden");
    QStringList topics;
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        topics << pages->tabText(page) + QLatin1Char('=') + window.helpTopic();
    }
    QCOMPARE(topics, (QStringList{"Daten=velmodental.chm::/html/ew_kundenkopfdaten.html",
                                  "Parameter=velmodental.chm::/html/ew_kundenparameter.html",
                                  "Info=velmodental.chm::/html/ew_kundeninfo.html"}));
}

QTEST_MAIN(TestCustomers)
#include "tst_customers.moc"
