#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

namespace velmo {

class TdmAllData;

// The laboratory's own data: the columns of the one LABORDATEN row that the window "Labordaten" edits.
// The remaining columns (VORDRUCKVERWENDEN, UMSATZSTEUER, PROXY) belong to other windows and are left alone.
struct LaborDaten {
    QString laborId;
    QString name;
    QString strasse;
    QString plz;
    QString ort;
    QString herstellerOrt;
    QString abrBereich;
    QString xmlVersion;       // layout of the XML invoice file: empty the standard layout, "4.5"

    QByteArray logo;          // the picture file as loaded (PNG, JPEG, BMP …); empty: no logo
    bool logoStretch = false; // LOGOSTRECH "T"

    // FUSSNOTE1OBEN, FUSSNOTE1MITTE, FUSSNOTE1UNTEN, FUSSNOTE2OBEN … FUSSNOTE4UNTEN
    std::array<QString, 12> footers;

    QString konfSatz;
    QString skontoSatz;
    QString zahlungsbedingungen;

    QString smtpServer;
    QString smtpUser;
    QString smtpPassword;     // plain; empty when it cannot be read
    // The stored password is enciphered with another key (another workstation's): it cannot be shown,
    // and it is kept as stored unless a new one is typed.
    bool smtpPasswordUnreadable = false;
    QString storedSmtpPassword;  // as stored
    int smtpPort = 25;
    int smtpTimeout = 30000;  // milliseconds
    QString email;
    int smtpSsl = -1;         // -1 no SSL, 0 SSL v2, 1 SSL v2.3, 2 SSL v3, 3 TLS v1
    int smtpTls = 0;          // 0 none, 1 implicit, 2 required, 3 explicit
    int smtpAuth = 0;         // 0 none, 1 default, 2 SASL

    // Electronic invoices: the lab's VAT identification number or tax number, its bank account, whether
    // invoice PDFs carry the e-invoice and whether invoices print the GiroCode (both on unless "F").
    QString ustIdNr;
    QString steuerNr;
    QString iban;             // stored without blanks, upper case
    QString bic;
    QString bank;
    bool eRechnungEinbetten = true;
    bool giroCodeAufRechnung = true;

    // The declaration of conformity of custom-made devices: the manufacturer's registration number and the
    // person responsible (name, function).
    QString registrierNr;
    QString verantwortlicher;
    QString verantwortlichFunktion;

    static QStringList footerColumns();
};

// What storing does to texts that reports print: name and address empty after trimming become a single
// blank, and so does every empty footer text.
void applyBlankRules(LaborDaten &data);

// Reads and writes the one row of LABORDATEN. The SMTP password is enciphered with the installation's
// cipher key; one that cannot be read is written back unchanged unless a new one was typed.
class LaborDatenStore
{
public:
    LaborDatenStore(TdmAllData &data, const QString &cipherKey) : m_data(data), m_cipherKey(cipherKey) {}

    // The first row; the defaults of LaborDaten when the table is empty.
    LaborDaten load();
    // Applies the blank rules, writes the row (creating it in an empty table) and commits. An IBAN that
    // fails its check digits or a BIC of the wrong form is refused (StoreRefusal, German) and
    // nothing is written.
    void save(const LaborDaten &data);

private:
    TdmAllData &m_data;
    QString m_cipherKey;
};

}
