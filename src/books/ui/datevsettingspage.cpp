/*
 * Edits the DATEV settings: a chart combo plus spin boxes for the numbers and accounts, loaded
 * from m_store at construction. settings reads every control into a DatevSettings, and
 * showSettings writes one back. Choosing another chart takes the current control values, applies
 * that chart's defaults and shows the result. save stores whatever the controls hold.
 */
#include "books/ui/datevsettingspage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmo {

DatevSettingsPage::DatevSettingsPage(TdmAllData &data, QWidget *parent) : QWidget(parent), m_store(data)
{
    setObjectName(QStringLiteral("tsDatev"));
    m_chart = new QComboBox(this);
    m_chart->setObjectName(QStringLiteral("cbKontenrahmen"));
    // The item data is the chart's enum value as int. settings and showSettings convert through it
    // in both directions.
    for (DatevChart chart : {DatevChart::Skr03, DatevChart::Skr04})
        m_chart->addItem(datevChartCode(chart), int(chart));
    // The range limits how many digits each field takes, for example up to 7 digits for the
    // advisor, 5 for the client, months 1 to 12 and account lengths 4 to 8.
    m_advisor = number("BERATERNR", 0, 9999999);
    m_client = number("MANDANTENNR", 0, 99999);
    m_fiscalMonth = number("WJBEGINNMONAT", 1, 12);
    m_accountLength = number("SACHKONTENLAENGE", 4, 8);
    m_debtorBase = number("DEBITORENBASIS", 0, 999999999);
    m_revenue19 = number("KTOERLOES19", 0, 99999999);
    m_revenue7 = number("KTOERLOES7", 0, 99999999);
    m_revenueFree = number("KTOERLOESFREI", 0, 99999999);
    m_bank = number("KTOBANK", 0, 99999999);
    m_cash = number("KTOKASSE", 0, 99999999);
    m_offset = number("KTOVERRECHNUNG", 0, 99999999);
    m_discount19 = number("KTOSKONTO19", 0, 99999999);
    m_discount7 = number("KTOSKONTO7", 0, 99999999);
    m_discountFree = number("KTOSKONTOFREI", 0, 99999999);
    m_cashCounter = number("KTOKASSEGEGEN", 0, 99999999);

    auto *numbers = new QFormLayout;
    numbers->addRow(QStringLiteral("Kontenrahmen:"), m_chart);
    numbers->addRow(QStringLiteral("Beraternummer:"), m_advisor);
    numbers->addRow(QStringLiteral("Mandantennummer:"), m_client);
    numbers->addRow(QStringLiteral("Wirtschaftsjahr beginnt im Monat:"), m_fiscalMonth);
    numbers->addRow(QStringLiteral("Sachkontenlänge:"), m_accountLength);
    numbers->addRow(QStringLiteral("Debitorenkonto = Basis + Kundennummer, Basis:"), m_debtorBase);
    auto *accounts = new QFormLayout;
    accounts->addRow(QStringLiteral("Erlöse 19 %:"), m_revenue19);
    accounts->addRow(QStringLiteral("Erlöse 7 %:"), m_revenue7);
    accounts->addRow(QStringLiteral("Erlöse steuerfrei:"), m_revenueFree);
    accounts->addRow(QStringLiteral("Bank:"), m_bank);
    accounts->addRow(QStringLiteral("Kasse:"), m_cash);
    accounts->addRow(QStringLiteral("Verrechnungen:"), m_offset);
    accounts->addRow(QStringLiteral("Gewährte Skonti 19 %:"), m_discount19);
    accounts->addRow(QStringLiteral("Gewährte Skonti 7 %:"), m_discount7);
    accounts->addRow(QStringLiteral("Gewährte Skonti steuerfrei:"), m_discountFree);
    accounts->addRow(QStringLiteral("Gegenkonto Kassenbuch (ohne eigenes):"), m_cashCounter);
    auto *accountBox = new QGroupBox(QStringLiteral("Konten"), this);
    accountBox->setLayout(accounts);
    auto *columns = new QHBoxLayout;
    columns->addLayout(numbers);
    columns->addWidget(accountBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addStretch();

    // Another chart brings its usual accounts; the numbers of advisor and client stay.
    connect(m_chart, &QComboBox::activated, this, [this] {
        DatevSettings s = settings();
        s.applyChartDefaults(DatevChart(m_chart->currentData().toInt()));
        showSettings(s);
    });
    showSettings(m_store.load());
}

QSpinBox *DatevSettingsPage::number(const char *name, int minimum, int maximum)
{
    auto *box = new QSpinBox(this);
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    // Without arrow buttons, the fields act as plain number inputs that still enforce their range.
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

DatevSettings DatevSettingsPage::settings() const
{
    DatevSettings s;
    s.chart = DatevChart(m_chart->currentData().toInt());
    s.advisor = m_advisor->value();
    s.client = m_client->value();
    s.fiscalYearStartMonth = m_fiscalMonth->value();
    s.accountLength = m_accountLength->value();
    s.debtorBase = m_debtorBase->value();
    s.revenue19 = m_revenue19->value();
    s.revenue7 = m_revenue7->value();
    s.revenueTaxFree = m_revenueFree->value();
    s.bank = m_bank->value();
    s.cash = m_cash->value();
    s.offset = m_offset->value();
    s.discount19 = m_discount19->value();
    s.discount7 = m_discount7->value();
    s.discountTaxFree = m_discountFree->value();
    s.cashCounter = m_cashCounter->value();
    return s;
}

void DatevSettingsPage::showSettings(const DatevSettings &s)
{
    // findData gives -1 for a chart that is not in the combo, which leaves the combo without a
    // current item.
    m_chart->setCurrentIndex(m_chart->findData(int(s.chart)));
    // QSpinBox clamps a value outside its range to the nearest limit, so a stored value out of
    // range is shown, and later saved, clamped.
    m_advisor->setValue(s.advisor);
    m_client->setValue(s.client);
    m_fiscalMonth->setValue(s.fiscalYearStartMonth);
    m_accountLength->setValue(s.accountLength);
    m_debtorBase->setValue(s.debtorBase);
    m_revenue19->setValue(s.revenue19);
    m_revenue7->setValue(s.revenue7);
    m_revenueFree->setValue(s.revenueTaxFree);
    m_bank->setValue(s.bank);
    m_cash->setValue(s.cash);
    m_offset->setValue(s.offset);
    m_discount19->setValue(s.discount19);
    m_discount7->setValue(s.discount7);
    m_discountFree->setValue(s.discountTaxFree);
    m_cashCounter->setValue(s.cashCounter);
}

// The values are saved as the controls hold them now.
void DatevSettingsPage::save() { m_store.save(settings()); }

}
