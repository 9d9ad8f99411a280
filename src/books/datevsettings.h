#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

class TdmAllData;

enum class DatevChart { Skr03, Skr04 };
QString datevChartCode(DatevChart chart);  // "SKR03", "SKR04": as stored
std::optional<DatevChart> datevChartFromCode(const QString &code);
QString datevChartHeaderCode(DatevChart chart);  // "03", "04": as the header line names it

// The accounts and numbers of the hand-over to the tax advisor (one row of DATEVEINSTELLUNG).
struct DatevSettings
{
    DatevChart chart = DatevChart::Skr03;
    int advisor = 0;             // Beraternummer
    int client = 0;              // Mandantennummer
    int fiscalYearStartMonth = 1;
    int accountLength = 4;       // Sachkontenlänge; debtor accounts have one digit more
    int debtorBase = 10000;      // a customer's debtor account: base + customer number
    int revenue19 = 0;           // revenue at 19 % VAT (an automatic account)
    int revenue7 = 0;            // revenue at 7 % VAT
    int revenueTaxFree = 0;      // revenue without VAT
    int bank = 0;                // transfers
    int cash = 0;                // the till: cash payments and the cash book
    int offset = 0;              // offsets (Verrechnung): a clearing account the advisor settles
    int discount19 = 0;          // discount granted at 19 % VAT
    int discount7 = 0;
    int discountTaxFree = 0;
    int cashCounter = 0;         // counter account of a cash-book entry that names none

    // The usual accounts of the chart; advisor, client, fiscal year, account length and debtor base stay as
    // they are.
    void applyChartDefaults(DatevChart newChart);
    static DatevSettings defaults(DatevChart chart = DatevChart::Skr03);

    // The revenue and the discount account of a VAT rate (percent): 19 % and 7 % their own, 0 % tax-free; any
    // other rate is no rate of these accounts (0).
    int revenueAccount(double ratePercent) const;
    int discountAccount(double ratePercent) const;
    qint64 debtorAccount(int kundenNr, std::optional<int> own = std::nullopt) const;
    // The first day of the fiscal year that `day` lies in.
    QDate fiscalYearStart(const QDate &day) const;

    // What keeps an export from being valid: "Die Beraternummer fehlt." …; empty when nothing does.
    QString problem() const;

    bool operator==(const DatevSettings &other) const = default;
};

class DatevSettingsStore
{
public:
    explicit DatevSettingsStore(TdmAllData &data) : m_data(data) {}
    // The stored settings; the defaults of SKR03 when none are stored.
    DatevSettings load();
    // Stores and commits (unless inside a caller's all-or-nothing step).
    void save(const DatevSettings &settings);

private:
    TdmAllData &m_data;
};

}
