#pragma once
#include "books/datevsettings.h"

#include <QWidget>

class QComboBox;
class QSpinBox;

namespace velmo {

class TdmAllData;

// The page "DATEV" of the laboratory data: chart of accounts (`cbKontenrahmen`; choosing one fills in its
// usual accounts), advisor and client number (`BERATERNR`, `MANDANTENNR`), the month the fiscal year starts
// (`WJBEGINNMONAT`), the account length (`SACHKONTENLAENGE`), the base of the debtor accounts
// (`DEBITORENBASIS`) and the accounts (`KTOERLOES19` … as the columns of DATEVEINSTELLUNG).
class DatevSettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit DatevSettingsPage(TdmAllData &data, QWidget *parent = nullptr);

    DatevSettings settings() const;
    void showSettings(const DatevSettings &settings);
    // Stores what the page shows; throws as DatevSettingsStore::save().
    void save();

private:
    QSpinBox *number(const char *name, int minimum, int maximum);

    DatevSettingsStore m_store;
    QComboBox *m_chart;
    QSpinBox *m_advisor;
    QSpinBox *m_client;
    QSpinBox *m_fiscalMonth;
    QSpinBox *m_accountLength;
    QSpinBox *m_debtorBase;
    QSpinBox *m_revenue19;
    QSpinBox *m_revenue7;
    QSpinBox *m_revenueFree;
    QSpinBox *m_bank;
    QSpinBox *m_cash;
    QSpinBox *m_offset;
    QSpinBox *m_discount19;
    QSpinBox *m_discount7;
    QSpinBox *m_discountFree;
    QSpinBox *m_cashCounter;
};

}
