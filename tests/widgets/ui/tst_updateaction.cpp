// The window "Aktualisierungsfehler in der Datenbank": what it shows of the refused row and what it answers.
#include "common/messages.h"
#include "widgets/updateaction.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace velmo;

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that suffix.
class TestUpdateAction : public QObject
{
    Q_OBJECT

private slots:
    void theWindowShowsKindErrorAndValues_data();
    void theWindowShowsKindErrorAndValues();
    void controlsAreComparedByName();
};

// Each row pairs an update kind number with the label text expected for it and with the button
// whose click must set the matching answer.
void TestUpdateAction::theWindowShowsKindErrorAndValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("kindText");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::newRow("changed, Retry") << 0 << "Geänderter Datensatz" << "btnRetry" << int(Answer::Retry);
    QTest::newRow("inserted, Ignore") << 1 << "Neu eingefügter Datensatz" << "btnIgnore" << int(Answer::Ignore);
    QTest::newRow("deleted, Cancel") << 2 << "Gelöschter Datensatz" << "btnCancel" << int(Answer::Cancel);
}

void TestUpdateAction::theWindowShowsKindErrorAndValues()
{
    QFETCH(int, kind);
    QFETCH(QString, kindText);
    QFETCH(QString, button);
    QFETCH(int, answer);
    UpdateError error;
    // The kind is cast from the row's int, so 0, 1 and 2 must produce the changed, inserted and
    // deleted wording checked below.
    error.kind = TUpdateKind(kind);
    error.errorText = QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint");
    // Each field is given as name, new value, old value; the grid must put the new value in column
    // 0, the old value in column 1 and the name in the row header.
    error.fields = {{"Krz", "BETA", "ALPHA"}, {"Name", "Dr. Beta", "Dr. Alpha"}};
    TfrmUpdateAction window(nullptr, error);
    QCOMPARE(window.windowTitle(), QString("Aktualisierungsfehler in der Datenbank"));
    QCOMPARE(window.findChild<QLabel *>("lblUpdateKind")->text(), kindText);
    QCOMPARE(window.findChild<QLabel *>("lblErrorText")->text(), error.errorText);
    auto *grid = window.findChild<QTableWidget *>("girdUpdateData");
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("Neuer Wert"));
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString("Alter Wert"));
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->verticalHeaderItem(1)->text(), QString("Name"));
    QCOMPARE(grid->item(1, 0)->text(), QString("Dr. Beta"));
    QCOMPARE(grid->item(1, 1)->text(), QString("Dr. Alpha"));
    // No answer is recorded until a button is clicked.
    QCOMPARE(window.answer(), Answer::None);
    // Clicking the row's button must record its answer and also close the dialog as accepted, even
    // for the Cancel row.
    window.findChild<QPushButton *>(button)->click();
    QCOMPARE(window.answer(), Answer(answer));
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

void TestUpdateAction::controlsAreComparedByName()
{
    QWidget form;
    auto *name = new QLineEdit("Alt", &form);
    name->setObjectName("Name");
    auto *password = new QLineEdit("geheim", &form);
    password->setObjectName("Passwort");
    password->setEchoMode(QLineEdit::Password);
    auto *flag = new QCheckBox(&form);
    flag->setObjectName("IstPrivat");
    // This snapshot holds the texts as first shown, and the edits made after it are what
    // changedControls must detect.
    const ControlTexts shown = controlTexts(&form);
    name->setText("Neu");
    flag->setChecked(true);
    // The current texts go first and the snapshot second, which matches the new-then-old order of
    // each resulting field.
    const QList<UpdateError::Field> fields = changedControls(controlTexts(&form), shown);
    QCOMPARE(fields.size(), 2);  // a password is never shown
    QCOMPARE(fields[0].name, QString("Name"));
    QCOMPARE(fields[0].newValue, QString("Neu"));
    QCOMPARE(fields[0].oldValue, QString("Alt"));
    // A check box is compared as T when checked and F when not, so ticking it gives new T and old
    // F.
    QCOMPARE(fields[1].newValue, QString("T"));
    QCOMPARE(fields[1].oldValue, QString("F"));
}

// This macro generates main, which runs every test slot; the moc include below is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestUpdateAction)
#include "tst_updateaction.moc"
