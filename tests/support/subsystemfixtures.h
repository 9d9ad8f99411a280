#pragma once
// The bases of the test classes of each subsystem: what its logic tests and its window tests both start from.
#include "books/cashbookstore.h"
#include "books/payments.h"
#include "catalogue/kombirules.h"
#include "letters/letterstore.h"
#include "masterdata/lookuptables.h"
#include "shell/login.h"
#include "shell/userstore.h"
#include "support/databasefixture.h"
#include "support/pricelists.h"

#include <QDate>

namespace velmo::test {

// ---- books ----

CashBookEntry cashBookEntry(const QDate &datum, double betrag, const QString &text = {});

// An empty cash book.
class CashBookFixture : public DatabaseFixture
{
protected:
    void startCashBookCase();
    int store(CashBookEntry entry);
    int rowCount();
    double storedAmount(int satzNr);
};

// No invoices, payments, statement entries or cash-book entries; the customers DRA (14 days, 2 % discount on
// services) and DRB (30 days, no discount); today is 15 March 2024; the user anna may book payments.
class PaymentFixture : public DatabaseFixture
{
protected:
    static constexpr int kDrA = 1;
    static constexpr int kDrB = 2;
    static QDate today() { return QDate(2024, 3, 15); }
    void installPayments(const QString &name);
    void startPaymentCase();
    // An invoice of the customer dated `datum` (printed that day) with the gross total split into services and
    // material as given; its number.
    QString addInvoice(int kundenNr, const QDate &datum, double serviceGross, double materialGross = 0);
    // A credit note of `gross` (negative, as credit notes are stored) for the invoice; its number.
    QString addCreditNote(const QString &invoice, double gross);
    PaymentContext context(bool mayWrite = true) const;
    PaymentBook book(bool mayWrite = true) { return PaymentBook(*m_data, context(mayWrite)); }
    qint64 open(const QString &invoice);
};

// ---- master data ----

// No customers, prices or invoices; the user anna (7) is logged in.
class CustomerFixture : public DatabaseFixture
{
protected:
    void installCustomers(const QString &name);
    void startCustomerCase();
    int addCustomer(const QString &krz, const QString &name, QVariant anrede = {});
};

// No technicians or positions; the user chef (3) is logged in.
class TechnicianFixture : public DatabaseFixture
{
protected:
    void installTechnicians(const QString &name);
    void startTechnicianCase();
    int addTechnician(const QString &krz);
};

const LookupTableDefinition &lookupTableOf(int command);

// The lookup tables as a new database has them, without catalogue items, prices, bundles or documents.
class LookupTableFixture : public DatabaseFixture
{
protected:
    void startLookupTableCase();
    int generatorValue(const QString &generator);
};

// ---- letters ----

// No letters, customers, technicians or text templates; the laboratory as letters::prepare leaves it; today is
// 15 June 2011.
class LetterFixture : public DatabaseFixture
{
protected:
    static QDate today() { return QDate(2011, 6, 15); }
    void startLetterCase();
    int stored(Letter l);
    QVariant column(int nr, const QString &name);
    int letterCount() { return count(QStringLiteral("SELECT COUNT(*) FROM BRIEFE")); }
    void addCustomer(int nr, const QString &krz, const QVariant &anrede, const QVariant &titel, const QString &name);
    void addTechnician(int nr, const QString &krz, const QVariant &anrede, const QVariant &vorname, const QString &name);
    void addTemplate(int nr, const QString &text);
};

// ---- shell ----

// No users; the installation's cipher key is the run's.
class UserFixture : public DatabaseFixture
{
protected:
    void startUserCase();
    // A user with read rights on BENUTZER ("10") or write rights ("11"), nothing on the other modules.
    int addUser(const QString &krz, const QString &usersRight, const QString &password = QStringLiteral("pw"));
    QString column(int nr, const QString &name);
    bool passwordIs(const QString &krz, const QString &password);
    UserStore store() { return UserStore(*m_data); }
};

// The row of laboratory data a new database has; the installation's cipher key is the run's.
class LabordatenFixture : public DatabaseFixture
{
protected:
    void startLabordatenCase();
    QVariant column(const QString &name);
};

// The user of the options (7) is logged in but not stored yet; today is 7 March 2011; German number formats.
class OptionsFixture : public DatabaseFixture
{
protected:
    static constexpr int kUserNr = 7;
    void installOptions(const QString &name);
    void startOptionsCase();
    void storeUser(const QVariant &options);
    QString storedText();
};

// ---- catalogue ----

// An empty catalogue whose generator hands out numbers from 1000, and no documents, prices, bundles or rules.
class CatalogueFixture : public DatabaseFixture
{
protected:
    void installCatalogue(const QString &name);
    void startCatalogueCase();
    void addItem(int satzNr, const QString &nr, int grpNr, const QString &bezeichnung, const QString &privat,
                 double preis);
};

// The items of bundles::insertItems and no bundles, groups or positions.
class BundleFixture : public DatabaseFixture
{
protected:
    void startBundleCase();
    QStringList tableState();
};

// The items of combinations::insertItems and no rules.
class CombinationFixture : public DatabaseFixture
{
protected:
    void startCombinationCase();
    void addRule(TKombiType kind, int owner, int partner);
    QList<int> storedPartners(TKombiType kind, int owner);
    int counter(TKombiType kind, int owner);
    int scratchRows(qint64 guid);
};

// No catalogue, customers or price lists but the basic one.
class PriceFixture : public DatabaseFixture
{
protected:
    void installPrices(const QString &name);
    void startPriceCase();
    int addItem(const QString &nr, int group, const QVariant &istPrivat, double price);
    void setBasePrice(const QString &nr, double price) { m_prices->setBasePrice(nr, price); }
    int satzNrOf(const QString &nr) { return m_prices->satzNrOf(nr); }
    QString stored(int listNr, const QString &bebNr) { return m_prices->stored(listNr, bebNr); }
    int addList(const QString &name, int belSource, double belPercent, double faktor = 0);
    int createList(const TPreislisteData &settings, const QStringList &download = {});
    void standardItems() { m_prices->standardItems(); }

    std::unique_ptr<PriceListFixture> m_prices;
};

}
