/*
 * Maps the one LABORDATEN row to LaborDaten and back through a single column list, editedColumns.
 * That list fixes the order of the SELECT, of the UPDATE and INSERT placeholders, and of the
 * values that save builds. load reads the first row field by field and deciphers the SMTP
 * password, noting when the key cannot read it. save checks the bank account, applies the blank
 * rules and enciphers the password. It then tries an UPDATE, falls back to an INSERT when no row
 * changed, and commits.
 */
#include "shell/labordatenstore.h"
#include "common/storedsecret.h"
#include "common/storerefusal.h"
#include "data/datamodule.h"
#include "exchange/bankaccount.h"

#include <stdexcept>

namespace velmo {

namespace {

// The edited columns, in the order of columnValues().
const QStringList &editedColumns()
{
    // The order is binding: save appends its values in exactly this sequence, 10 leading columns,
    // the 12 footer columns, then 22 more, 44 in all.
    static const QStringList columns = QStringList{
        QStringLiteral("LABORID"), QStringLiteral("NAME"), QStringLiteral("STRASSE"), QStringLiteral("PLZ"),
        QStringLiteral("ORT"), QStringLiteral("HERSTELLERORT"), QStringLiteral("ABRBEREICH"),
        QStringLiteral("XMLVERSION"), QStringLiteral("LOGO"), QStringLiteral("LOGOSTRECH")}
        + LaborDaten::footerColumns()
        + QStringList{QStringLiteral("KONFSATZ"), QStringLiteral("SKONTOSATZ"),
                      QStringLiteral("ZAHLUNGSBEDINGUNGEN"), QStringLiteral("SMTPSERVER"),
                      QStringLiteral("SMTPUSER"), QStringLiteral("SMTPPASSWORD"), QStringLiteral("SMTPPORT"),
                      QStringLiteral("SMTPTIMEOUT"), QStringLiteral("EMAIL"), QStringLiteral("SMTPSSL"),
                      QStringLiteral("SMTPTLS"), QStringLiteral("SMTPAUTH"), QStringLiteral("USTIDNR"),
                      QStringLiteral("STEUERNR"), QStringLiteral("IBAN"), QStringLiteral("BIC"),
                      QStringLiteral("BANK"), QStringLiteral("ERECHNUNGEINBETTEN"),
                      QStringLiteral("GIROCODEAUFRECHNUNG"), QStringLiteral("REGISTRIERNR"),
                      QStringLiteral("VERANTWORTLICHER"), QStringLiteral("VERANTWORTLICHFUNKTION")};
    return columns;
}

QString selectStatement()
{
    // FIRST 1 limits the result to one row, even if the table holds several.
    return QStringLiteral("SELECT FIRST 1 ") + editedColumns().join(QStringLiteral(", "))
           + QStringLiteral(" FROM LABORDATEN");
}

// The table holds one row and has no key: the update is meant for every row there is.
QString updateStatement()
{
    // Joining with " = ?, " and appending a last " = ?" gives "LABORID = ?, NAME = ?, …
    // VERANTWORTLICHFUNKTION = ?".
    return QStringLiteral("UPDATE LABORDATEN SET ") + editedColumns().join(QStringLiteral(" = ?, "))
           + QStringLiteral(" = ?");
}

QString insertStatement()
{
    // One ? per column, 44 in all, matching the values list in save.
    const QStringList places(editedColumns().size(), QStringLiteral("?"));
    return QStringLiteral("INSERT INTO LABORDATEN (") + editedColumns().join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (") + places.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// A null number column reads as 0, not as the LaborDaten default: a null SMTPPORT loads as 0, not
// 25.
int intOrZero(const QVariant &value) { return value.isNull() ? 0 : value.toInt(); }

// Only a truly empty text becomes one blank; text made only of spaces is left as it is.
QString blankWhenEmpty(const QString &text) { return text.isEmpty() ? QStringLiteral(" ") : text; }

// A switch that is on unless it says "F" (a row older than the column reads null: on).
bool onUnlessF(const QVariant &value) { return value.toString().trimmed() != QLatin1String("F"); }
QString flag(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

// Throws StoreRefusal with the text that bankAccountProblem gives; an empty text means the account
// passed.
void checkBankAccount(const LaborDaten &data)
{
    if (const QString problem = bankAccountProblem(data.iban, data.bic); !problem.isEmpty())
        throw StoreRefusal(problem.toStdString());
}

}

QStringList LaborDaten::footerColumns()
{
    QStringList columns;
    // The names run footer by footer: FUSSNOTE1OBEN, FUSSNOTE1MITTE, FUSSNOTE1UNTEN, FUSSNOTE2OBEN
    // and so on, 12 names whose positions match the indices of footers.
    for (int column = 1; column <= 4; ++column)
        for (const char *line : {"OBEN", "MITTE", "UNTEN"})
            columns << QStringLiteral("FUSSNOTE%1").arg(column) + QLatin1String(line);
    return columns;
}

void applyBlankRules(LaborDaten &data)
{
    // Name and address are tested after trimming, so "   " also becomes a single blank. Text that
    // is not blank keeps its own spaces.
    for (QString *text : {&data.name, &data.strasse, &data.ort, &data.plz})
        if (text->trimmed().isEmpty())
            *text = QStringLiteral(" ");
    for (QString &footer : data.footers)
        footer = blankWhenEmpty(footer);
}

LaborDaten LaborDatenStore::load()
{
    LaborDaten data;
    const QList<fb::Row> rows = m_data.db().query(selectStatement());
    // An empty table gives the LaborDaten defaults, such as smtpPort 25 and both e-invoice
    // switches on.
    if (rows.isEmpty())
        return data;
    const fb::Row &row = rows.first();
    auto text = [&row](const char *column) { return row[QLatin1String(column)].toString(); };
    data.laborId = text("LABORID");
    data.name = text("NAME");
    data.strasse = text("STRASSE");
    data.plz = text("PLZ");
    data.ort = text("ORT");
    data.herstellerOrt = text("HERSTELLERORT");
    data.abrBereich = text("ABRBEREICH");
    data.xmlVersion = text("XMLVERSION");
    data.logo = row[QStringLiteral("LOGO")].toByteArray();
    // Only an exact "T" turns stretching on; null or anything else reads as off, unlike the
    // columns read with onUnlessF.
    data.logoStretch = text("LOGOSTRECH") == QLatin1String("T");
    const QStringList footerColumns = LaborDaten::footerColumns();
    // Relies on footerColumns giving as many names as footers has slots, 12.
    for (int i = 0; i < footerColumns.size(); ++i)
        data.footers[i] = row[footerColumns.at(i)].toString();
    data.konfSatz = text("KONFSATZ");
    data.skontoSatz = text("SKONTOSATZ");
    data.zahlungsbedingungen = text("ZAHLUNGSBEDINGUNGEN");
    data.smtpServer = text("SMTPSERVER");
    data.smtpUser = text("SMTPUSER");
    data.storedSmtpPassword = text("SMTPPASSWORD");
    // storedSmtpPassword keeps the enciphered text, so save can write it back when this key cannot
    // read it.
    data.smtpPassword = storedSecretToPlain(m_cipherKey, data.storedSmtpPassword);
    data.smtpPasswordUnreadable = isUnreadableSecret(m_cipherKey, data.storedSmtpPassword);
    data.smtpPort = intOrZero(row[QStringLiteral("SMTPPORT")]);
    data.smtpTimeout = intOrZero(row[QStringLiteral("SMTPTIMEOUT")]);
    data.email = text("EMAIL");
    data.smtpSsl = intOrZero(row[QStringLiteral("SMTPSSL")]);
    data.smtpTls = intOrZero(row[QStringLiteral("SMTPTLS")]);
    data.smtpAuth = intOrZero(row[QStringLiteral("SMTPAUTH")]);
    data.ustIdNr = text("USTIDNR");
    data.steuerNr = text("STEUERNR");
    data.iban = text("IBAN");
    data.bic = text("BIC");
    data.bank = text("BANK");
    data.eRechnungEinbetten = onUnlessF(row[QStringLiteral("ERECHNUNGEINBETTEN")]);
    data.giroCodeAufRechnung = onUnlessF(row[QStringLiteral("GIROCODEAUFRECHNUNG")]);
    data.registrierNr = text("REGISTRIERNR");
    data.verantwortlicher = text("VERANTWORTLICHER");
    data.verantwortlichFunktion = text("VERANTWORTLICHFUNKTION");
    return data;
}

void LaborDatenStore::save(const LaborDaten &edited)
{
    // Works on a copy, so the blank rules do not change the caller's values.
    LaborDaten data = edited;
    checkBankAccount(data);
    applyBlankRules(data);
    // A password written with another key stays as it is until a new one is typed.
    const bool keepStored = data.smtpPasswordUnreadable && data.smtpPassword.isEmpty();
    // Otherwise the typed password, which may be empty, is enciphered anew with this
    // installation's key.
    QString password = keepStored ? data.storedSmtpPassword : plainSecretToStored(m_cipherKey, data.smtpPassword);
    // An empty result for a non-empty password means enciphering failed; save stops before
    // anything is written.
    if (password.isEmpty() && !data.smtpPassword.isEmpty())
        throw std::runtime_error("Das Paßwort konnte nicht verschlüsselt werden.");
    // An empty logo is written as SQL null, and LOGOSTRECH as T or F.
    QVariantList values{data.laborId, data.name, data.strasse, data.plz, data.ort, data.herstellerOrt,
                        data.abrBereich, data.xmlVersion, data.logo.isEmpty() ? QVariant() : QVariant(data.logo),
                        data.logoStretch ? QStringLiteral("T") : QStringLiteral("F")};
    for (const QString &footer : data.footers)
        values << footer;
    // The identifiers and bank fields are stored trimmed, the IBAN through normalizedIban and the
    // BIC in upper case. The SMTP and payment texts are written as typed.
    values << data.konfSatz << data.skontoSatz << data.zahlungsbedingungen << data.smtpServer << data.smtpUser
           << password << data.smtpPort << data.smtpTimeout << data.email << data.smtpSsl << data.smtpTls
           << data.smtpAuth << data.ustIdNr.trimmed() << data.steuerNr.trimmed() << normalizedIban(data.iban)
           << data.bic.trimmed().toUpper() << data.bank.trimmed() << flag(data.eRechnungEinbetten)
           << flag(data.giroCodeAufRechnung) << data.registrierNr.trimmed() << data.verantwortlicher.trimmed()
           << data.verantwortlichFunktion.trimmed();

    fb::Database &db = m_data.db();
    // execute returns the number of rows changed. 0 means the table is empty, so the same values
    // are inserted as its one row; with several rows, the update changes all of them.
    if (db.execute(updateStatement(), values) == 0)
        db.execute(insertStatement(), values);
    // The update or insert takes effect with this commit.
    m_data.CommitChanges();
}

}
