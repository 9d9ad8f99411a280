#pragma once
#include "data/recordvalues.h"
#include "common/requiredfields.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

namespace velmo {

class TdmAllData;

// One row of KUNDEN as the customer editor edits it. The columns no operation reads (PLPRIVAT,
// PREISREGULIERUNG, PATANTEILDRUCKEN and the IST… flags) are not part of it and are never written.
struct CustomerRecord
{
    int nr = 0;  // 0 until the customer is stored
    QString krz;
    std::optional<int> anrede;  // ANREDEN.NR
    std::optional<int> titel;   // TITEL.NR
    QString name;
    QString strasse;
    QString plz;
    QString ort;
    QString land;
    QString tel1;  // office
    QString tel2;  // mobile
    QString tel3;  // private
    QString tel4;  // other
    QString fax;
    QString email;
    QString kzvnr;
    QString zanr;
    QString abrbereich;  // code of billingRegions()
    QString blz;
    QString kontonr;
    QString bank;
    QString iban;  // stored in machine form (no blanks, upper case)
    QString bic;
    std::optional<int> plGesetzlich;  // PREISLST.NR
    double skonto = 0;
    int zahlungsziel = 0;
    QDate geburtstag;
    QString infotext;
    QByteArray photo;
    std::optional<int> debitorKonto;  // the DATEV debtor account; none: the base of the settings + nr
    bool keineMahnungen = false;  // "Keine Mahnungen": never dunned (MAHNSPERREKUNDE)
    RecordStamps stamps;  // read only: filled by the store
};

// The short name and the name must be given, in this order (controls `Krz`, `Name`).
std::optional<MissingField> firstMissingCustomerField(const CustomerRecord &record);

// Reads, writes and deletes customers.
class CustomerStore
{
public:
    explicit CustomerStore(TdmAllData &data) : m_data(data) {}

    std::optional<CustomerRecord> load(int nr);

    // Stores and commits. A new record (nr 0) gets the next number of GEN_KUNDENNR, which it keeps when it
    // is stored again; its number is set only once the row is written. Stamps: a new row gets
    // ANGELEGTAM/ANGELEGTVON, a changed one GEAENDERTAM/GEAENDERTVON (today, the logged-in user).
    // Throws fb::Error (e.g. a character outside Latin-1) or std::runtime_error when the row was deleted
    // at another workstation meanwhile; nothing is written then.
    void save(CustomerRecord &record);

    // Deletes the customer's own prices (PREISE.KUNDENNR) and the customer, all or nothing, and commits.
    // Documents of the customer are left as they are and keep the number.
    void remove(int nr);

private:
    TdmAllData &m_data;
};

}
