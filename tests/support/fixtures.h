#pragma once
// Rows several test programs put into their database.
#include "catalogue/jumbostore.h"
#include "catalogue/kombirules.h"
#include "data/datamodule.h"
#include "letters/letterstore.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace velmo::test {

// A customer (KUNDEN); NULL where a value is invalid or a text empty.
struct Customer
{
    int nr = 0;
    QString krz{};
    QString name{};
    QVariant anrede{};
    QVariant titel{};
    QString strasse{};
    QString plz{};
    QString ort{};
    QVariant kzvnr{};
    QVariant zanr{};
    QVariant plGesetzlich{};  // the price list of statutory patients
};
void insertCustomer(fb::Database &db, const Customer &customer);

// A technician (TECHNIKER); NULL where a value is invalid or a text empty.
struct Technician
{
    int nr = 0;
    QString krz{};
    QString name{};
    QVariant anredeNr{};
    QVariant vorname{};
    QString strasse{};
    QString plz{};
    QString ort{};
};
void insertTechnician(fb::Database &db, const Technician &technician);

// A laboratory with the lists of the main window to show: customers ABEL (both numbers) and BERG (no ZANR),
// two quotes (61 and 10 days old) and four invoices of today of ABEL, cash-book entries before and in this
// month; the logged-in user "chef" has every right. Today and the options are reset.
std::unique_ptr<TdmAllData> laboratoryWithLists(const QString &name);
// A document of `table` (ANGEBOT, RECHNUNG …) of 10 €, numbered as the program numbers it; its number.
QString insertDocument(TdmAllData &data, const QString &table, const QDate &created, int customer = 1);

// An installation with users for the login: anna (1, "Geheim1" enciphered with `cipherKey` as an older version
// stored it, every right, MwSt=19), bernd (2, "pass" enciphered with blanks after it, no rights or options
// stored) and Zoë (3, "Zahn3" as a hash).
std::unique_ptr<TdmAllData> installationWithUsers(const QString &name, const QString &cipherKey);

// The letters' tables and what fills a letter.
namespace letters {

// No letters, customers, technicians or text templates; the laboratory "Zahnlabor Weiß", Hauptstraße 5,
// 80331 München.
void prepare(TdmAllData &data);
// A letter of 3 May 2011 from the laboratory to Dr. Özlem O'Brien about "Ihr Auftrag".
Letter letter(const QString &bezeichnung, const QString &text = QString());
// A customer or technician with an address in Köln (Am Markt 1) or Bonn (Lindenweg 7); committed.
void addCustomer(TdmAllData &data, int nr, const QString &krz, const QVariant &anrede, const QVariant &titel,
                 const QString &name);
void addTechnician(TdmAllData &data, int nr, const QString &krz, const QVariant &anrede, const QVariant &vorname,
                   const QString &name);
void addTemplate(TdmAllData &data, int nr, const QString &text);

}

// One row of the catalogue (BEB) without combination rules; NULL where a value is invalid.
struct CatalogueItem
{
    int satzNr = 0;
    QString nr{};
    int grpNr = 2;  // 1 is the material group
    QString bezeichnung{};
    QVariant istPrivat = QStringLiteral("F");
    QVariant preis = 10.0;
    QVariant mwstSatz{};
    QVariant anzahlInPos{};
};
void insertCatalogueItem(fb::Database &db, const CatalogueItem &item);

// A crown (1, "0120") with two material rules whose counter still says 0, and the gold (2) and the solder (3)
// they name.
void insertCrownWithUncountedRules(fb::Database &db);

// A position of a document (quantity 1, 19 %, an ordinary line).
void insertPosition(fb::Database &db, const QString &belegNr, int posNr, int satzNr, double preis);

// A laboratory that has worked for a while: customer 1, catalogue item 1 and `invoices` invoices
// (R2011030500001 …) of customer 1 with `positions` positions each, every position with a note of
// 250 characters that hardly compress. Committed. A database of some size, for work that must take a
// while (a backup or restore that is interrupted, a print of many pages).
void insertManyInvoices(fb::Database &db, int invoices, int positions);

// The catalogue the bundles are made of: a model (1, "0010"), a private crown (2, "0101") and a gold alloy
// (11, "M10"), each at 10.
namespace bundles {

enum Item { kModel = 1, kCrown = 2, kGold = 11 };

void insertItems(fb::Database &db);
JumboLine line(int satzNr, double menge);
// "satzNr x menge" per line, in order.
QStringList describe(const QList<JumboLine> &lines);
// Every group, bundle and line as text.
QStringList tableState(fb::Database &db);

}

// The catalogue the combination rules are made of: two private services, one BEL service, three materials.
namespace combinations {

enum Item { kCrown = 1, kVeneer = 2, kBelCrown = 3, kGold = 11, kSolder = 12, kTooth = 13 };

void insertItems(fb::Database &db);
void addRule(TdmAllData &data, TKombiType kind, int owner, int partner);
// The owner's counter of rules of the kind (KOMBI or KNKOMBI).
int counter(fb::Database &db, TKombiType kind, int owner);
QList<int> satzNrs(const QList<KombiPartner> &partners);
// The partners of the owner's rules of the kind, as stored.
QList<int> storedPartners(TdmAllData &data, TKombiType kind, int owner);
// The rows of the scratch table DUMMYKOMBI of one session.
int scratchRows(fb::Database &db, qint64 guid);

}

// The price lists and catalogue the documents are made of: the lists "Kasse" and "Privat", the customer DRX who
// is billed by "Kasse", the service "0010" Krone (19 %, at most 2 on a document; 12.345 in "Kasse", 15 in
// "Privat"), the alloy "M1" Legierung (7 %; 40 in "Kasse" only), the private service "0020" Verblendung (19 %;
// 20 and 25) and the technician TK.
namespace documents {

constexpr int kKunde = 1;
constexpr int kKasse = 101;
constexpr int kPrivat = 102;
constexpr int kKrone = 10;
constexpr int kLegierung = 11;
constexpr int kVerblendung = 12;
constexpr int kTechniker = 3;

void insertPricedCatalogue(fb::Database &db);
// An invoice of DRX by "Kasse" for `patient` with two crowns (24.69); stored and committed. Its number.
QString insertInvoice(TdmAllData &data, const QString &patient);

}

// What the deletions of the catalogue work on: two services of groups 2 and 3, one of a group that does not
// exist, one material; prices (one of an item that is gone), bundles, combinations; an invoice using the
// bridge and the gold, an order with gold only, and three documents without positions.
namespace catalogueInUse {

enum Item { kCrown = 101, kBridge = 102, kOrphanGroup = 103, kGold = 201, kVanished = 999 };
inline const QString kInvoiceUsed = QStringLiteral("R20240105001");
inline const QString kInvoiceEmpty = QStringLiteral("R20240105002");
inline const QString kOrderMaterial = QStringLiteral("A20240105001");
inline const QString kQuoteEmpty = QStringLiteral("K20240105001");
inline const QString kGoodwillEmpty = QStringLiteral("U20240105001");

void insert(TdmAllData &data);
// "TABLE=rows" of every table a deletion touches, and the invoices' totals.
QStringList tableCounts(fb::Database &db);

}

}
