/*
 * Tests the Labordaten window TfrmLabordaten and LaborDatenStore on the LABORDATEN table, which
 * the window treats as one row. An OK click saves the edited data, closes with Accepted on
 * success, and stays open with result 0 when the save fails. Messages and the database's
 * update-error window go to the fixture's scripted prompter, so the tests can read their texts and
 * choose answers. The SMTP password is stored enciphered with the installation key; load()
 * deciphers it and flags one it cannot read. The fixture installs once and starts a fresh case
 * before each test.
 */
#include "common/messages.h"
#include "common/runvalues.h"
#include "common/textcipher.h"
#include "shell/labordatenstore.h"
#include "common/paymentterms.h"
#include "shell/ui/labordatenwindow.h"
#include "shell/ui/optionsradiogroup.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using namespace velmo;

class TestLabordatenWindow : public QObject, private test::LabordatenFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void generatorButtonFollowsTheOptions();
    void okAppliesTheBlankRules_data();
    void okAppliesTheBlankRules();
    void windowShowsAndReturnsTheStoredRow();
    void smtpPasswordIsEncipheredAtRest();
    void oldPlainSmtpPasswordIsStillRead();
    void anSmtpPasswordOfAnotherKeySurvives_data();
    void anSmtpPasswordOfAnotherKeySurvives();
    void anEmptyTableGetsOneRow();
    void aFailedSaveKeepsTheWindowOpen();
    void eInvoicePageStoresTaxIdsAndBankAccount();
    void theDatevPageIsStoredWithOk();
    void aRefusedRowShowsTheUpdateErrorWindow_data();
    void aRefusedRowShowsTheUpdateErrorWindow();

private:
    // The store uses the same connection and installation key as the window, so what one writes
    // the other can read.
    LaborDatenStore store() { return LaborDatenStore(*m_data, m_inst.cipherKey); }
};

void TestLabordatenWindow::initTestCase() { install(QStringLiteral("labordaten-window")); }
void TestLabordatenWindow::init() { startLabordatenCase(); }
void TestLabordatenWindow::cleanup() { endCase(); }

// The payment-terms buttons replace the text with one built from the current discount options.
// Reaching a different text only by changing the options shows that each click reads the options
// anew.
void TestLabordatenWindow::generatorButtonFollowsTheOptions()
{
    run().options.setValue(QStringLiteral("DiscountOnService"), QStringLiteral("0"));
    run().options.setValue(QStringLiteral("DiscountOnMaterial"), QStringLiteral("1"));
    TfrmLabordaten window(*m_data);
    auto *terms = window.findChild<QPlainTextEdit *>("ZAHLUNGSBEDINGUNGEN");
    terms->setPlainText(QStringLiteral("alter Text"));
    auto *byDate = window.findChild<QPushButton *>("btnZieldatum");
    QVERIFY(byDate->toolTip().startsWith(QStringLiteral("Text mit ZIELDATUM automatisch generieren:")));
    byDate->click();
    // With DiscountOnService "0" and DiscountOnMaterial "1", the date-based button must give
    // exactly paymentTermsText(false, true, true).
    QCOMPARE(terms->toPlainText(), paymentTermsText(false, true, true));

    run().options.setValue(QStringLiteral("DiscountOnMaterial"), QStringLiteral("0"));
    window.findChild<QPushButton *>("btnZahlungszielTage")->click();
    // With both discount options at "0", the days-based button gives an empty text.
    QCOMPARE(terms->toPlainText(), QString());
}

// Each row gives a line edit, what is typed into it, and what OK must store. Empty or blank
// address fields and an empty footer are stored as a single space; a blank footer or padded town
// is kept as typed; an empty laboratory id stays empty.
void TestLabordatenWindow::okAppliesTheBlankRules_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty street") << "STRASSE" << "" << " ";
    QTest::newRow("blank name") << "NAME" << "   " << " ";
    QTest::newRow("empty postcode") << "PLZ" << "" << " ";
    QTest::newRow("empty town") << "ORT" << "" << " ";
    QTest::newRow("town kept as typed") << "ORT" << " Bonn " << " Bonn ";
    QTest::newRow("empty footer") << "FUSSNOTE2MITTE" << "" << " ";
    QTest::newRow("blank footer kept") << "FUSSNOTE4UNTEN" << "  " << "  ";
    QTest::newRow("footer text") << "FUSSNOTE1OBEN" << "Bank" << "Bank";
    QTest::newRow("empty laboratory id stays empty") << "LABORID" << "" << "";
}

void TestLabordatenWindow::okAppliesTheBlankRules()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TfrmLabordaten window(*m_data);
    // Each line edit's object name equals its column name, so column(control) reads back the same
    // field.
    window.findChild<QLineEdit *>(control)->setText(typed);
    window.findChild<QPushButton *>("btnOk")->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(column(control).toString(), stored);
}

// Saves a full data set through the store, opens the window and checks that the controls show it.
// editedData() must then return the same values, except that CR LF line breaks come back as LF.
void TestLabordatenWindow::windowShowsAndReturnsTheStoredRow()
{
    // A small PNG stands in as the logo bytes so that the label has a pixmap to show.
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    LaborDaten data;
    data.laborId = QStringLiteral("LAB-7");
    data.name = QStringLiteral("Zahntechnik Süd");
    data.strasse = QStringLiteral("Hauptstraße 1");
    data.plz = QStringLiteral("80331");
    data.ort = QStringLiteral("München");
    data.herstellerOrt = QStringLiteral("München");
    data.abrBereich = QStringLiteral("BY");
    data.xmlVersion = QStringLiteral("4.5");
    data.logo = png;
    data.logoStretch = true;
    // Footer i gets "Zeile i+1", so the control FUSSNOTE3MITTE showing "Zeile 8" is footer index
    // 7.
    for (std::size_t i = 0; i < data.footers.size(); ++i)
        data.footers[i] = QStringLiteral("Zeile %1").arg(i + 1);
    data.konfSatz = QStringLiteral("Wir erklären\r\ndie Konformität.");
    data.skontoSatz = QStringLiteral("2 % Skonto");
    data.zahlungsbedingungen = paymentTermsText(true, true, false);
    data.smtpServer = QStringLiteral("mail.example.org");
    data.smtpUser = QStringLiteral("labor");
    data.smtpPassword = QStringLiteral("Post!");
    data.smtpPort = 587;
    data.smtpTimeout = 15000;
    data.email = QStringLiteral("labor@example.org");
    data.smtpSsl = -1;
    data.smtpTls = 3;
    data.smtpAuth = 2;
    store().save(data);

    TfrmLabordaten window(*m_data);
    QCOMPARE(window.windowTitle(), QStringLiteral("Labordaten"));
    QCOMPARE(window.findChild<QLineEdit *>("FUSSNOTE3MITTE")->text(), QStringLiteral("Zeile 8"));
    // A stored smtpSsl of -1 selects the first item, yet editedData() below still returns -1.
    QCOMPARE(window.findChild<RadioGroup *>("SMTPSSL")->itemIndex(), 0); // "Kein SSL"
    QCOMPARE(window.findChild<RadioGroup *>("SMTPTLS")->itemIndex(), 3);
    QCOMPARE(window.findChild<QSpinBox *>("SMTPPORT")->value(), 587);
    QCOMPARE(window.findChild<QComboBox *>("XMLVERSION")->currentText(), QStringLiteral("Version 4.5 (KZBV-VDZI-VDDS)"));
    QVERIFY(window.findChild<QCheckBox *>("LOGOSTRECH")->isChecked());
    auto *logo = window.findChild<QLabel *>("LOGO");
    QVERIFY(logo->hasScaledContents());
    QVERIFY(!logo->pixmap().isNull());
    // Unticking LOGOSTRECH turns off scaling at once, before any save.
    window.findChild<QCheckBox *>("LOGOSTRECH")->setChecked(false);
    QVERIFY(!logo->hasScaledContents());
    window.findChild<QCheckBox *>("LOGOSTRECH")->setChecked(true);
    auto *password = window.findChild<QLineEdit *>("SMTPPASSWORD");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(password->text(), QStringLiteral("Post!"));

    const LaborDaten shown = window.editedData();
    QCOMPARE(shown.laborId, data.laborId);
    QCOMPARE(shown.name, data.name);
    QCOMPARE(shown.ort, data.ort);
    QCOMPARE(shown.abrBereich, data.abrBereich);
    QCOMPARE(shown.xmlVersion, data.xmlVersion);
    QCOMPARE(shown.logo, data.logo);
    QCOMPARE(shown.logoStretch, true);
    QCOMPARE(shown.footers, data.footers);
    QCOMPARE(shown.konfSatz, QStringLiteral("Wir erklären\ndie Konformität."));
    QCOMPARE(shown.skontoSatz, data.skontoSatz);
    QCOMPARE(shown.zahlungsbedingungen, data.zahlungsbedingungen);
    QCOMPARE(shown.smtpPassword, data.smtpPassword);
    QCOMPARE(shown.smtpTimeout, 15000);
    QCOMPARE(shown.email, data.email);
    QCOMPARE(shown.smtpSsl, -1);
    QCOMPARE(shown.smtpTls, 3);
    QCOMPARE(shown.smtpAuth, 2);

    // Columns of other windows stay as they were.
    QCOMPARE(column(QStringLiteral("UMSATZSTEUER")).toDouble(), 19.0);
    QCOMPARE(column(QStringLiteral("VORDRUCKVERWENDEN")).toString(), QStringLiteral("F"));
}

// OK stores the password enciphered with the installation key and never as the typed text. load()
// gives the plain text back, and a cleared field stores an empty string.
void TestLabordatenWindow::smtpPasswordIsEncipheredAtRest()
{
    TfrmLabordaten window(*m_data);
    window.findChild<QLineEdit *>("SMTPPASSWORD")->setText(QStringLiteral("Mail-Geheim"));
    window.findChild<QPushButton *>("btnOk")->click();

    const QString stored = column(QStringLiteral("SMTPPASSWORD")).toString();
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(QStringLiteral("Mail-Geheim")));
    QCOMPARE(decipherText(m_inst.cipherKey, stored), QStringLiteral("Mail-Geheim"));
    QCOMPARE(store().load().smtpPassword, QStringLiteral("Mail-Geheim"));

    // An emptied field stores no password.
    TfrmLabordaten again(*m_data);
    QCOMPARE(again.findChild<QLineEdit *>("SMTPPASSWORD")->text(), QStringLiteral("Mail-Geheim"));
    again.findChild<QLineEdit *>("SMTPPASSWORD")->clear();
    again.findChild<QPushButton *>("btnOk")->click();
    QCOMPARE(column(QStringLiteral("SMTPPASSWORD")).toString(), QString());
}

// A password written as plain text is still shown as it is; the next OK saves it enciphered.
void TestLabordatenWindow::oldPlainSmtpPasswordIsStillRead()
{
    m_data->db().execute(QStringLiteral("UPDATE LABORDATEN SET SMTPPASSWORD = ?"), {QStringLiteral("altes-klartext")});
    m_data->CommitChanges();
    TfrmLabordaten window(*m_data);
    QCOMPARE(window.findChild<QLineEdit *>("SMTPPASSWORD")->text(), QStringLiteral("altes-klartext"));

    window.findChild<QPushButton *>("btnOk")->click(); // the next save enciphers it
    const QString stored = column(QStringLiteral("SMTPPASSWORD")).toString();
    QVERIFY(stored != QStringLiteral("altes-klartext"));
    QCOMPARE(decipherText(m_inst.cipherKey, stored), QStringLiteral("altes-klartext"));
}

// Each row gives what is typed into the empty password field and whether the stored cipher text
// must remain as it was.
void TestLabordatenWindow::anSmtpPasswordOfAnotherKeySurvives_data()
{
    QTest::addColumn<QString>("typed");    // typed into the empty field before OK
    QTest::addColumn<bool>("keptAsStored");
    QTest::newRow("nothing typed: the stored password stays") << "" << true;
    QTest::newRow("a new password replaces it") << "Neu-Post" << false;
}

// A password enciphered with another key loads as empty with smtpPasswordUnreadable set, and the
// window shows a note. Leaving the field empty keeps the stored cipher text unchanged while other
// fields are saved; typing replaces it with one this installation can read. Only in that case does
// a reopened window hide the note.
void TestLabordatenWindow::anSmtpPasswordOfAnotherKeySurvives()
{
    QFETCH(QString, typed);
    QFETCH(bool, keptAsStored);
    // Written at another workstation, whose key file holds another key.
    const QString otherKey = QStringLiteral("der Schlüssel eines anderen Arbeitsplatzes, 0123456789-0123456789");
    const QString stored = encipherText(otherKey, QStringLiteral("Post-vom-Server"));
    m_data->db().execute(QStringLiteral("UPDATE LABORDATEN SET SMTPPASSWORD = ?"), {stored});
    m_data->CommitChanges();

    QCOMPARE(store().load().smtpPassword, QString());
    QVERIFY(store().load().smtpPasswordUnreadable);
    TfrmLabordaten window(*m_data);
    auto *password = window.findChild<QLineEdit *>("SMTPPASSWORD");
    QCOMPARE(password->text(), QString());
    auto *note = window.findChild<QLabel *>("lblSMTPPasswortUnlesbar");
    QVERIFY(note);
    QVERIFY(!note->isHidden());
    QVERIFY(note->text().contains(QStringLiteral("nicht gelesen")));

    password->setText(typed);
    window.findChild<QLineEdit *>("SMTPSERVER")->setText(QStringLiteral("mail.labor.lan"));
    window.findChild<QPushButton *>("btnOk")->click();
    QCOMPARE(column(QStringLiteral("SMTPSERVER")).toString(), QStringLiteral("mail.labor.lan"));
    const QString after = column(QStringLiteral("SMTPPASSWORD")).toString();
    if (keptAsStored) {
        QCOMPARE(after, stored);
        QCOMPARE(decipherText(otherKey, after), QStringLiteral("Post-vom-Server"));
    } else {
        QCOMPARE(decipherText(m_inst.cipherKey, after), typed);
    }

    // A password this workstation can read shows no note.
    TfrmLabordaten again(*m_data);
    QCOMPARE(again.findChild<QLabel *>("lblSMTPPasswortUnlesbar")->isHidden(), !keptAsStored);
}

void TestLabordatenWindow::anEmptyTableGetsOneRow()
{
    m_data->db().execute(QStringLiteral("DELETE FROM LABORDATEN"));
    m_data->CommitChanges();
    // With the table empty, the first OK inserts the row and the second updates it rather than
    // adding another.
    for (const char *name : {"Erstes Labor", "Zweites Labor"}) {
        TfrmLabordaten window(*m_data);
        window.findChild<QLineEdit *>("NAME")->setText(QString::fromUtf8(name));
        window.findChild<QPushButton *>("btnOk")->click();
    }
    QCOMPARE(m_data->GetRecCount(QStringLiteral("LABORDATEN")), 1);
    QCOMPARE(column(QStringLiteral("NAME")).toString(), QStringLiteral("Zweites Labor"));
}

// A character the NAME column cannot hold makes OK fail with a message naming the character and
// the field. The window stays open with the typed text, and nothing of the row is written, not
// even the street.
void TestLabordatenWindow::aFailedSaveKeepsTheWindowOpen()
{
    TfrmLabordaten window(*m_data);
    window.findChild<QLineEdit *>("STRASSE")->setText(QStringLiteral("Neue Straße 2"));
    window.findChild<QLineEdit *>("NAME")->setText(QStringLiteral("Labor Dvořák"));
    window.findChild<QPushButton *>("btnOk")->click();
    QCOMPARE((**m_prompter).texts(),
             QStringList{"Das Zeichen \"ř\" kann im Feld \"NAME\" nicht gespeichert werden."});
    QCOMPARE(window.result(), 0);
    QCOMPARE(window.findChild<QLineEdit *>("NAME")->text(), QStringLiteral("Labor Dvořák"));
    QCOMPARE(column(QStringLiteral("NAME")).toString(), QStringLiteral("Mein Dentallabor"));
    QCOMPARE(column(QStringLiteral("STRASSE")), QVariant());
}

// For a new row both e-invoice switches start ticked. An IBAN with wrong check digits is refused
// by the window's own check, so no update error arises. A valid IBAN is stored without its spaces,
// and the switches are stored as "T" or "F".
void TestLabordatenWindow::eInvoicePageStoresTaxIdsAndBankAccount()
{
    TfrmLabordaten window(*m_data);
    // A new row starts with both switches on.
    QVERIFY(window.findChild<QCheckBox *>("ERECHNUNGEINBETTEN")->isChecked());
    QCOMPARE(window.findChild<QCheckBox *>("ERECHNUNGEINBETTEN")->text(), QStringLiteral("E-Rechnung (ZUGFeRD) in PDF einbetten"));
    QVERIFY(window.findChild<QCheckBox *>("GIROCODEAUFRECHNUNG")->isChecked());
    QCOMPARE(window.findChild<QCheckBox *>("GIROCODEAUFRECHNUNG")->text(), QStringLiteral("GiroCode auf Rechnungen"));

    // A mistyped IBAN is refused by name and the window stays open with what was typed.
    window.findChild<QLineEdit *>("USTIDNR")->setText(QStringLiteral("DE123456789"));
    window.findChild<QLineEdit *>("IBAN")->setText(QStringLiteral("DE89 3704 0044 0532 0130 01"));
    window.findChild<QPushButton *>("btnOk")->click();
    QCOMPARE((**m_prompter).texts(),
             QStringList{"Die IBAN \"DE89 3704 0044 0532 0130 01\" ist ungültig: die Prüfziffern stimmen nicht."});
    QCOMPARE(window.result(), 0);
    QCOMPARE(column(QStringLiteral("USTIDNR")), QVariant());
    QVERIFY((**m_prompter).updateErrors().isEmpty());  // a check of ours, not a refusal of the database

    window.findChild<QLineEdit *>("IBAN")->setText(QStringLiteral("DE89 3704 0044 0532 0130 00"));
    window.findChild<QLineEdit *>("BIC")->setText(QStringLiteral("COBADEFFXXX"));
    window.findChild<QLineEdit *>("BANK")->setText(QStringLiteral("Commerzbank"));
    window.findChild<QLineEdit *>("STEUERNR")->setText(QStringLiteral("214/5678/0815"));
    window.findChild<QCheckBox *>("GIROCODEAUFRECHNUNG")->setChecked(false);
    window.findChild<QPushButton *>("btnOk")->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(column(QStringLiteral("IBAN")).toString(), QStringLiteral("DE89370400440532013000"));
    QCOMPARE(column(QStringLiteral("BIC")).toString(), QStringLiteral("COBADEFFXXX"));
    QCOMPARE(column(QStringLiteral("STEUERNR")).toString(), QStringLiteral("214/5678/0815"));
    QCOMPARE(column(QStringLiteral("GIROCODEAUFRECHNUNG")).toString(), QStringLiteral("F"));
    QCOMPARE(column(QStringLiteral("ERECHNUNGEINBETTEN")).toString(), QStringLiteral("T"));
}

// The DATEV tab is saved only by OK. After a cancel the table stays empty. After OK it holds one
// row with the typed numbers, plus SKR03 and 8400 for KTOERLOES19, which the window fills in
// without being asked. A reopened window shows the stored adviser number.
void TestLabordatenWindow::theDatevPageIsStoredWithOk()
{
    db().execute("DELETE FROM DATEVEINSTELLUNG");
    m_data->CommitChanges();
    {
        TfrmLabordaten window(*m_data);
        auto *pages = window.findChild<QTabWidget *>("pcLabordaten");
        QCOMPARE(pages->tabText(pages->indexOf(window.findChild<QWidget *>("tsDatev"))), QStringLiteral("DATEV"));
        window.findChild<QSpinBox *>("BERATERNR")->setValue(7654321);
        window.findChild<QSpinBox *>("MANDANTENNR")->setValue(1001);
        window.findChild<QPushButton *>("btnCancel")->click();
    }
    QCOMPARE(count("SELECT COUNT(*) FROM DATEVEINSTELLUNG"), 0);  // "Abbrechen" stores nothing
    {
        TfrmLabordaten window(*m_data);
        window.findChild<QSpinBox *>("BERATERNR")->setValue(7654321);
        window.findChild<QSpinBox *>("MANDANTENNR")->setValue(1001);
        window.findChild<QPushButton *>("btnOk")->click();
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }
    QCOMPARE(count("SELECT COUNT(*) FROM DATEVEINSTELLUNG WHERE BERATERNR = 7654321 AND MANDANTENNR = 1001 "
                   "AND KONTENRAHMEN = 'SKR03' AND KTOERLOES19 = 8400"),
             1);
    TfrmLabordaten again(*m_data);
    QCOMPARE(again.findChild<QSpinBox *>("BERATERNR")->value(), 7654321);
}

// Each row gives the answer to the update-error window, whether the name ends up stored, and
// whether a further message box follows.
void TestLabordatenWindow::aRefusedRowShowsTheUpdateErrorWindow_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("errorBox");
    QTest::newRow("Retry stores") << Answer::Retry << true << false;
    QTest::newRow("Cancel stays silently") << Answer::Cancel << false << false;
    QTest::newRow("Ignore shows the error") << Answer::Ignore << false << true;
}

// The database refuses the row once: the update-error window names the kind and the changed field; only
// Retry stores and closes the window.
void TestLabordatenWindow::aRefusedRowShowsTheUpdateErrorWindow()
{
    QFETCH(Answer, answer);
    QFETCH(bool, stored);
    QFETCH(bool, errorBox);
    // A row is saved first so that the refused save is a modification, as the expected ukModify
    // shows.
    store().save(LaborDaten());
    test::RefusedOnce refused(*m_data, QStringLiteral("LABORDATEN"), QStringLiteral("INSERT OR UPDATE"));
    TfrmLabordaten window(*m_data);
    window.findChild<QLineEdit *>("NAME")->setText(QStringLiteral("Zahnwerk"));
    (**m_prompter).answerNext(answer);
    window.findChild<QPushButton *>("btnOk")->click();

    QCOMPARE((**m_prompter).updateErrors().size(), 1);
    const UpdateError &error = (**m_prompter).updateErrors().first();
    QCOMPARE(error.kind, TUpdateKind::ukModify);
    QVERIFY2(error.errorText.contains(QStringLiteral("Der Datensatz ist gesperrt")), qPrintable(error.errorText));
    // The error window must list the changed NAME with its new value.
    const bool nameShown = std::any_of(error.fields.begin(), error.fields.end(), [](const UpdateError::Field &f) {
        return f.newValue == QStringLiteral("Zahnwerk");
    });
    QVERIFY(nameShown);
    QCOMPARE(column(QStringLiteral("NAME")).toString() == QStringLiteral("Zahnwerk"), stored);
    QCOMPARE(window.result(), stored ? int(QDialog::Accepted) : 0);
    // Only Ignore leads on to a message box; Retry stores and Cancel stays silent.
    QCOMPARE((**m_prompter).shown().size(), errorBox ? 1 : 0);
}

QTEST_MAIN(TestLabordatenWindow)
#include "tst_labordaten.moc"
