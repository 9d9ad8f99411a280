#include "common/messages.h"
#include "common/runvalues.h"
#include "common/ui/simplesearch.h"
#include "masterdata/technicianstore.h"
#include "common/ui/recordfields.h"
#include "masterdata/ui/technicianwindow.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QDoubleSpinBox>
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

const QString kDeleteQuestion = QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");

enum Page { HeadPage, ParameterPage, InfoPage };

}

class TestTechnicians : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shortNameIsRequired_data();
    void shortNameIsRequired();
    void storeRoundTripKeepsEveryField();
    void newTechnicianNumberComesFromTheGenerator();
    void deleteLeavesPositionsAsTheyAre();

    void windowIsReadOnlyBelowWriteRight_data();
    void windowIsReadOnlyBelowWriteRight();
    void windowStoresWhatWasTyped();
    void searchMovesToThePageOnlyWhenChosen();
    void deleteFromTheWindow();

private:
    int addTechnician(const QString &krz);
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
};

void TestTechnicians::initTestCase()
{
    m_inst = test::freshInstallation(QStringLiteral("masterdata-technicians"));
    m_data = m_inst.connect();
    m_data->db().execute(QStringLiteral("INSERT INTO BENUTZER (NR, KRZ, NAME) VALUES (3, 'chef', 'Chef')"));
    m_data->CommitChanges();
}

void TestTechnicians::init()
{
    for (const char *sql : {"DELETE FROM POSITIONEN", "DELETE FROM TECHNIKER"})
        m_data->db().execute(QLatin1String(sql));
    m_data->CommitChanges();
    run().reset(QDate::currentDate());
    run().userNr = 3;
    run().rights.setValue(QStringLiteral("TECHNIKER"), QStringLiteral("11"));
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestTechnicians::cleanup() { m_prompter.reset(); }

int TestTechnicians::addTechnician(const QString &krz)
{
    TechnicianRecord r;
    r.krz = krz;
    r.name = krz + QStringLiteral("mann");
    TechnicianStore(*m_data).save(r);
    return r.nr;
}

int TestTechnicians::count(const QString &sql, const QVariantList &params)
{
    return m_data->db().scalar(sql, params).toInt();
}

void TestTechnicians::shortNameIsRequired_data()
{
    QTest::addColumn<QString>("krz");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "Das Feld Kürzel muß einen Wert haben.";
    QTest::newRow("blanks") << "  " << "Das Feld Kürzel muß einen Wert haben.";
    QTest::newRow("given") << "mm" << "";
}

void TestTechnicians::shortNameIsRequired()
{
    QFETCH(QString, krz);
    QFETCH(QString, message);
    TechnicianRecord r;
    r.krz = krz;  // no name: only the short name is required
    const std::optional<MissingField> missing = firstMissingTechnicianField(r);
    QCOMPARE(missing ? missing->message : QString(), message);
    QCOMPARE(missing ? missing->control : QString(), message.isEmpty() ? QString() : QStringLiteral("Krz"));
}

void TestTechnicians::storeRoundTripKeepsEveryField()
{
    TechnicianRecord w;
    w.krz = QStringLiteral("Mü");
    w.name = QStringLiteral("D'Agostino-Müller");
    w.vorname = QStringLiteral("Jürgen");
    w.anredeNr = 1;
    w.strasse = QStringLiteral("Gartenstraße 5");
    w.plz = QStringLiteral("80331");
    w.ort = QStringLiteral("München");
    w.tel1 = QStringLiteral("089 1");
    w.tel2 = QStringLiteral("089 2");
    w.fax = QStringLiteral("089 3");
    w.abteilungsNr = 3;
    w.sollUmsatzProMonat = 12500.5;
    w.provisionsfaktor = 7.25;
    w.sollzeitMinProTag = 480;
    w.urlaubstage = 30;
    w.fehlstunden = 12;
    w.eintritt = QDate(2001, 4, 1);
    w.austritt = QDate(2031, 3, 31);
    w.bankname = QStringLiteral("Volksbank");
    w.blz = QStringLiteral("70190000");
    w.bankkontonr = QStringLiteral("987654321098");
    w.geburtstag = QDate(1975, 12, 24);
    w.infotext = QString(8000, QLatin1Char('a')) + QStringLiteral(" 'ß'");
    TechnicianStore store(*m_data);
    store.save(w);
    m_data->db().execute(QStringLiteral("UPDATE TECHNIKER SET PRODUKTIVITAET = 90 WHERE NR = ?"), {w.nr});

    std::optional<TechnicianRecord> r = store.load(w.nr);
    QVERIFY(r);
    QCOMPARE((QStringList{r->krz, r->name, r->vorname, r->strasse, r->plz, r->ort, r->tel1, r->tel2, r->fax,
                          r->bankname, r->blz, r->bankkontonr, r->infotext}),
             (QStringList{w.krz, w.name, w.vorname, w.strasse, w.plz, w.ort, w.tel1, w.tel2, w.fax, w.bankname,
                          w.blz, w.bankkontonr, w.infotext}));
    QCOMPARE(r->anredeNr, w.anredeNr);
    QCOMPARE(r->abteilungsNr, w.abteilungsNr);
    QCOMPARE(r->sollUmsatzProMonat, 12500.5);
    QCOMPARE(r->provisionsfaktor, 7.25);
    QCOMPARE((QList<int>{r->sollzeitMinProTag, r->urlaubstage, r->fehlstunden}), (QList<int>{480, 30, 12}));
    QCOMPARE((QList<QDate>{r->eintritt, r->austritt, r->geburtstag}), (QList<QDate>{w.eintritt, w.austritt, w.geburtstag}));
    QCOMPARE(r->stamps.createdBy, QStringLiteral("chef"));

    r->austritt = QDate();
    r->abteilungsNr.reset();
    store.save(*r);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TECHNIKER WHERE NR = ? AND AUSTRITT IS NULL "
                                  "AND ABTEILUNGSNR IS NULL AND PRODUKTIVITAET = 90 AND GEAENDERTAM = CURRENT_DATE"),
                   {w.nr}),
             1);
}

void TestTechnicians::newTechnicianNumberComesFromTheGenerator()
{
    m_data->db().execute(QStringLiteral("ALTER SEQUENCE GEN_TECHNIKERNR RESTART WITH 9"));
    m_data->CommitChanges();
    TechnicianRecord r;
    r.krz = QStringLiteral("neu");
    TechnicianStore store(*m_data);
    store.save(r);
    QCOMPARE(r.nr, 10);
    store.save(r);
    QCOMPARE(r.nr, 10);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TECHNIKER")), 1);
}

void TestTechnicians::deleteLeavesPositionsAsTheyAre()
{
    const int nr = addTechnician(QStringLiteral("MM"));
    m_data->db().execute(
        QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, TECHNIKERNR) VALUES ('R20240301001', 1, ?)"), {nr});
    m_data->CommitChanges();
    TechnicianStore(*m_data).remove(nr);
    QVERIFY(!TechnicianStore(*m_data).load(nr));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM POSITIONEN WHERE TECHNIKERNR = ?"), {nr}), 1);
}

void TestTechnicians::windowIsReadOnlyBelowWriteRight_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("writable");
    QTest::newRow("read only") << "10" << false;
    QTest::newRow("read and write") << "11" << true;
}

void TestTechnicians::windowIsReadOnlyBelowWriteRight()
{
    QFETCH(QString, right);
    QFETCH(bool, writable);
    run().rights.setValue(QStringLiteral("TECHNIKER"), right);
    run().currentTechnikerNr = addTechnician(QStringLiteral("MM"));

    TfrmTechniker window(*m_data, TEntryStatus::estOpen);
    QCOMPARE(window.windowTitle(), QStringLiteral("Techniker"));
    QCOMPARE(field<QLineEdit>(window, "Krz")->text(), QStringLiteral("MM"));
    for (EditorWindow::Command command : {EditorWindow::New, EditorWindow::Delete})
        QCOMPARE(window.commandButton(command)->isEnabled(), writable);
    QVERIFY(!window.commandButton(EditorWindow::Print)->isEnabled());
    QCOMPARE(field<QDoubleSpinBox>(window, "Provisionsfaktor")->isReadOnly(), !writable);
    QCOMPARE(field<DateField>(window, "Eintrittsdatum")->isReadOnly(), !writable);
    QCOMPARE(field<ChoiceBox>(window, "Abteilung")->isEnabled(), writable);
    field<QLineEdit>(window, "Ort")->setText(QStringLiteral("Ulm"));
    QCOMPARE(window.commandButton(EditorWindow::Save)->isEnabled(), writable);
    window.runCommand(EditorWindow::Save);
    QCOMPARE(TechnicianStore(*m_data).load(run().currentTechnikerNr)->ort,
             writable ? QStringLiteral("Ulm") : QString());
}

void TestTechnicians::windowStoresWhatWasTyped()
{
    TfrmTechniker window(*m_data, TEntryStatus::estNew);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(field<QLabel>(window, "lblSollUmsatzEinheit")->text(), QStringLiteral("€/Monat"));

    auto *krz = field<QLineEdit>(window, "Krz");
    QCOMPARE(QApplication::focusWidget(), krz);
    QTest::keyClicks(krz, QStringLiteral("jm"));
    QTest::keyClick(krz, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), field<ChoiceBox>(window, "Anrede"));
    field<ChoiceBox>(window, "Abteilung")->setCurrentIndex(1);  // "Kronen und Brücken"
    field<QDoubleSpinBox>(window, "SollUmsatzProMonat")->setValue(9000);

    // An empty date field takes a typed date starting from today's; Delete on it empties it again.
    auto *entry = field<DateField>(window, "Eintrittsdatum");
    QVERIFY(!entry->nullableDate().isValid());
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_1);
    QVERIFY(entry->nullableDate().isValid());
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Delete);
    QVERIFY(!entry->nullableDate().isValid());
    field<DateField>(window, "Austrittsdatum")->setNullableDate(QDate(2030, 6, 30));

    window.runCommand(EditorWindow::Save);
    const int nr = run().currentTechnikerNr;
    QVERIFY(nr > 0);
    const std::optional<TechnicianRecord> stored = TechnicianStore(*m_data).load(nr);
    QCOMPARE(stored->krz, QStringLiteral("jm"));
    QCOMPARE(stored->abteilungsNr, std::optional<int>(2));
    QCOMPARE(stored->sollUmsatzProMonat, 9000.0);
    QVERIFY(!stored->eintritt.isValid());
    QCOMPARE(stored->austritt, QDate(2030, 6, 30));
    QCOMPARE(field<QLineEdit>(window, "Nr")->text(), QString::number(nr));
}

void TestTechnicians::searchMovesToThePageOnlyWhenChosen()
{
    addTechnician(QStringLiteral("MAIER"));
    const int zander = addTechnician(QStringLiteral("ZANDER"));
    TfrmTechniker window(*m_data, TEntryStatus::estNew);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *pages = field<QTabWidget>(window, "pcTechniker");

    auto answerSearch = [](int row) {
        QTimer::singleShot(0, [row] {
            auto *search = qobject_cast<TfrmSimpleSuche *>(QApplication::activeModalWidget());
            QVERIFY(search);
            if (row < 0) {
                search->reject();
                return;
            }
            auto *grid = search->findChild<QTableView *>("gridSuche");
            grid->setCurrentIndex(grid->model()->index(row, 1));
            search->findChild<QPushButton *>("btnOk")->click();
        });
    };
    pages->setCurrentIndex(ParameterPage);
    answerSearch(-1);
    window.runCommand(EditorWindow::Open);
    QCOMPARE(pages->currentIndex(), int(ParameterPage));
    QCOMPARE(field<QLineEdit>(window, "Krz")->text(), QString());

    answerSearch(1);  // ordered by short name: MAIER, ZANDER
    window.runCommand(EditorWindow::Find);
    QCOMPARE(pages->currentIndex(), int(HeadPage));
    QCOMPARE(field<QLineEdit>(window, "Krz")->text(), QStringLiteral("ZANDER"));
    QCOMPARE(run().currentTechnikerNr, zander);
    QCOMPARE(prompts().texts(), QStringList());
}

void TestTechnicians::deleteFromTheWindow()
{
    const int nr = addTechnician(QStringLiteral("MM"));
    run().currentTechnikerNr = nr;
    TfrmTechniker window(*m_data, TEntryStatus::estOpen);
    prompts().answerNext(Answer::No);
    window.runCommand(EditorWindow::Delete);
    QVERIFY(TechnicianStore(*m_data).load(nr));
    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), (QStringList{kDeleteQuestion, kDeleteQuestion}));
    QVERIFY(!TechnicianStore(*m_data).load(nr));
    QCOMPARE(run().currentTechnikerNr, 0);
    QCOMPARE(field<QLineEdit>(window, "Krz")->text(), QString());
    QVERIFY(!window.isModified());
}

QTEST_MAIN(TestTechnicians)
#include "tst_technicians.moc"
