/*
 * Drives the export window and the settings page of the booking-batch hand-over through their
 * named child widgets, on the database of the shared payment fixture. Every case runs between
 * startPaymentCase and endCase. Each starts from an empty export log, no stored settings and only
 * customers up to number 2, so an earlier case cannot make an export look repeated or the page
 * look filled. The export case checks the period and file name the window proposes, writes one
 * batch, then clicks again to meet the repeat question. The settings case switches the chart and
 * checks which fields follow it and what is stored.
 */
#include "books/datevfixture.h"
#include "books/ui/datevexportwindow.h"
#include "books/ui/datevsettingspage.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "support/subsystemfixtures.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace velmo;
namespace datev = velmo::test::datev;

// The windows of the DATEV hand-over: "DATEV-Export" and the page "DATEV" of the laboratory data.
class TestDatevWindows : public QObject, private test::PaymentFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theWindowExportsWhatIsTickedAndAsksTheSecondTime();
    void theSettingsPageFillsTheAccountsOfTheChart();
};

void TestDatevWindows::initTestCase() { installPayments(QStringLiteral("datevwindows")); }

void TestDatevWindows::init()
{
    startPaymentCase();
    // The abbreviation set here is what the log row at the end of the export case is expected to
    // carry as EXPORTIERTVON.
    run().userKrz = QStringLiteral("anna");
    resetTables({"DELETE FROM DATEVEXPORT", "DELETE FROM DATEVEINSTELLUNG", "DELETE FROM KUNDEN WHERE NR > 2"});
}

void TestDatevWindows::cleanup() { endCase(); }

void TestDatevWindows::theWindowExportsWhatIsTickedAndAsksTheSecondTime()
{
    // Settings are stored and a month is booked before the window is created; the booked entries
    // are what the export counts and writes.
    DatevSettingsStore(*m_data).save(datev::settings());
    datev::bookMonth(*m_data, context());
    const QString folder = test::freshWorkFolder(QStringLiteral("datevwindows-files"));
    DatevExportWindow window(*m_data, {});
    auto *file = window.findChild<QLineEdit *>(QStringLiteral("efDatei"));
    // The previous month, and a file name that follows the period.
    QCOMPARE(window.findChild<QDateEdit *>(QStringLiteral("dtVon"))->date(), QDate(2024, 2, 1));
    QCOMPARE(window.findChild<QDateEdit *>(QStringLiteral("dtBis"))->date(), QDate(2024, 2, 29));
    QVERIFY(file->text().endsWith(QStringLiteral("/EXTF_Buchungsstapel_20240201_20240229.csv")));
    // The path is moved into a fresh folder; the date changes that follow must rewrite only the
    // period part of this name, as the check after them shows, so the file lands in that folder.
    file->setText(folder + "/EXTF_Buchungsstapel_20240201_20240229.csv");
    window.findChild<QDateEdit *>(QStringLiteral("dtVon"))->setDate(datev::kFrom);
    window.findChild<QDateEdit *>(QStringLiteral("dtBis"))->setDate(datev::kTo);
    QCOMPARE(file->text(), folder + "/EXTF_Buchungsstapel_20240301_20240331.csv");
    // With the cash-book box cleared its entries are left out; the receipts box is expected to
    // start cleared.
    window.findChild<QCheckBox *>(QStringLiteral("cbKassenbuch"))->setChecked(false);
    QVERIFY(!window.findChild<QCheckBox *>(QStringLiteral("cbBelege"))->isChecked());

    window.findChild<QPushButton *>(QStringLiteral("btnExportieren"))->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(prompts().shown().size(), 1);
    QVERIFY2(prompts().shown().first().text.startsWith(QStringLiteral("Der Buchungsstapel wurde geschrieben: 10 Buchungen")),
             qPrintable(prompts().shown().first().text));
    QFile written(file->text());
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Two lines come before the bookings, so the ten bookings named in the message give 2 + 10 =
    // 12 lines.
    QCOMPARE(datev::lines(written.readAll()).size(), 2 + 10);  // without the two entries of the cash book
    QVERIFY(QFile::exists(folder + "/EXTF_Debitoren_20240301_20240331.csv"));
    // One log row records the user and that the cash book was excluded.
    QCOMPARE(count("SELECT COUNT(*) FROM DATEVEXPORT WHERE EXPORTIERTVON = 'anna' AND KASSENBUCH = 0"), 1);

    // Again: the question, "Nein" keeps the window open and writes nothing.
    prompts().clear();
    // Deleting the file lets a later check prove that a refused second export writes nothing.
    QVERIFY(written.remove());
    // The result is reset so that a renewed Accepted from the second click would show.
    window.setResult(0);
    // The queued "No" goes to the repeat question that the second click raises.
    prompts().answerNext(Answer::No);
    window.findChild<QPushButton *>(QStringLiteral("btnExportieren"))->click();
    QCOMPARE(prompts().shown().size(), 1);
    QCOMPARE(prompts().shown().first().kind, MessageKind::Confirmation);
    QVERIFY(prompts().shown().first().text.contains(QStringLiteral("wurde bereits exportiert")));
    QVERIFY(prompts().shown().first().text.endsWith(QStringLiteral("Erneut exportieren?")));
    QVERIFY(window.result() != int(QDialog::Accepted));
    QVERIFY(!QFile::exists(file->text()));
    // The log still has its single row: a refused repeat adds none.
    QCOMPARE(count("SELECT COUNT(*) FROM DATEVEXPORT"), 1);
}

void TestDatevWindows::theSettingsPageFillsTheAccountsOfTheChart()
{
    DatevSettingsPage page(*m_data);
    const auto value = [&page](const char *name) { return page.findChild<QSpinBox *>(QLatin1String(name))->value(); };
    // Nothing stored yet: SKR03 with its accounts.
    QCOMPARE(value("KTOERLOES19"), 8400);
    QCOMPARE(value("KTOKASSE"), 1000);
    // The advisor number typed here survives the chart change, while the bank account typed next
    // is replaced by the chart's own.
    page.findChild<QSpinBox *>(QStringLiteral("BERATERNR"))->setValue(1234567);
    page.findChild<QSpinBox *>(QStringLiteral("KTOBANK"))->setValue(1210);
    auto *chart = page.findChild<QComboBox *>(QStringLiteral("cbKontenrahmen"));
    chart->setCurrentIndex(chart->findText(QStringLiteral("SKR04")));
    // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so it is
    // emitted by hand for the page to refill the accounts.
    emit chart->activated(chart->currentIndex());
    QCOMPARE(value("KTOERLOES19"), 4400);
    QCOMPARE(value("KTOERLOES7"), 4300);
    QCOMPARE(value("KTOBANK"), 1800);  // the chart's bank, not the one typed for SKR03
    QCOMPARE(value("KTOSKONTO19"), 4736);
    QCOMPARE(value("BERATERNR"), 1234567);
    page.save();
    // Reading back through a new store shows that save wrote the chart, the advisor and the
    // switched accounts, and that the whole record equals what the page shows.
    const DatevSettings stored = DatevSettingsStore(*m_data).load();
    QCOMPARE(stored.chart, DatevChart::Skr04);
    QCOMPARE(stored.advisor, 1234567);
    QCOMPARE(stored.revenue19, 4400);
    QVERIFY(stored == page.settings());
}

QTEST_MAIN(TestDatevWindows)
#include "tst_datevwindows.moc"
