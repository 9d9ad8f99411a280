/*
 * Builds the texts that the letter window's fill buttons insert. The free functions format sender
 * lines and addresses from plain strings. LetterFillSources reads the laboratory, customer,
 * technician and template rows from the database and passes them through those functions.
 * askCombinedText asks the user and then merges the texts with combineText.
 */
#include "letters/letterfill.h"
#include "common/messages.h"
#include "data/datamodule.h"
#include "letters/letterstore.h"

#include <QStringList>

namespace velmo {

// The line breaks in this message are carriage returns.
const QString kTextQuestion = QStringLiteral(
    "Möchten Sie den ausgewählten Text an den vorhandenen anhängen?\r\rDrücken Sie auf \r'Ja', um den Text "
    "anzuhängen,\r'Nein', um den Text zu ersetzen.");

QString senderLine(const QString &name, const QString &street, const QString &postcode, const QString &town)
{
    return QStringLiteral("%1 - %2, %3 %4").arg(name, street, postcode, town);
}

QString addressWords(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QLatin1Char(' ') + second;
}

QString recipientAddress(const QString &salutation, const QString &nameLine, const QString &street,
                         const QString &postcode, const QString &town)
{
    // The join keeps empty parts: a recipient without a salutation still gets an empty first line,
    // and an empty street leaves an empty line too.
    return QStringList{salutation, nameLine, street, addressWords(postcode, town)}.join(QLatin1Char('\n'));
}

QString combineText(const QString &current, const QString &chosen, bool append)
{
    // Nothing is put between the texts: "Hallo" appended with "Welt" gives "HalloWelt".
    return append ? current + chosen : chosen;
}

std::optional<QString> askCombinedText(const QString &current, const QString &chosen)
{
    // Any answer other than Yes or No gives none, and the caller leaves the letter's text as it
    // is.
    switch (askConfirmation(kTextQuestion, BtnYes | BtnNo)) {
    case Answer::Yes: return combineText(current, chosen, true);
    case Answer::No: return combineText(current, chosen, false);
    default: return std::nullopt;
    }
}

QString LetterFillSources::laboratorySender()
{
    const QList<fb::Row> rows = m_data.db().query(QStringLiteral("SELECT NAME, STRASSE, PLZ, ORT FROM LABORDATEN"));
    // Only the first row counts. With no row, value(0) yields an empty row and the guarded lambda
    // gives empty texts, so the line holds only its separators.
    const fb::Row row = rows.value(0);
    auto field = [&row](int i) { return i < row.size() ? row[i].toString() : QString(); };
    return senderLine(field(0), field(1), field(2), field(3));
}

std::optional<QString> LetterFillSources::customerAddress(int nr)
{
    // Of the columns read, only salutation, title, name, street, postcode and town reach the
    // address. A customer whose ANREDE or TITEL matches no row gets NULL from the sub-select.
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT K.NR, K.KRZ, K.NAME, K.STRASSE, K.PLZ, K.ORT, K.PLGESETZLICH, "
                       "       KZVNR, ZANR, "
                       "       (SELECT A.BEZEICHNUNG FROM ANREDEN A WHERE A.NR = K.ANREDE) AS ANREDE, "
                       "       (SELECT T.BEZEICHNUNG FROM TITEL   T WHERE T.NR = K.TITEL)  AS TITEL "
                       "FROM   KUNDEN K "
                       "WHERE  (K.NR = ?)"),
        {nr});
    if (rows.isEmpty())
        return std::nullopt;
    const fb::Row &row = rows.first();
    auto field = [&row](const char *name) { return row[QLatin1String(name)].toString(); };
    return recipientAddress(field("ANREDE"), addressWords(field("TITEL"), field("NAME")), field("STRASSE"),
                            field("PLZ"), field("ORT"));
}

std::optional<QString> LetterFillSources::technicianAddress(int nr)
{
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT T.NR, T.KRZ, T.NAME, T.VORNAME, T.STRASSE, T.PLZ, T.ORT, "
                       "       (SELECT A.BEZEICHNUNG FROM ANREDEN A WHERE A.NR = T.ANREDENR) AS ANREDE "
                       "FROM   TECHNIKER T "
                       "WHERE  (T.NR = ?)"),
        {nr});
    if (rows.isEmpty())
        return std::nullopt;
    const fb::Row &row = rows.first();
    auto field = [&row](const char *name) { return row[QLatin1String(name)].toString(); };
    return recipientAddress(field("ANREDE"), addressWords(field("VORNAME"), field("NAME")), field("STRASSE"),
                            field("PLZ"), field("ORT"));
}

std::optional<QString> LetterFillSources::templateText(int nr)
{
    const QList<fb::Row> rows =
        m_data.db().query(QStringLiteral("SELECT TEXT FROM TEXTVORLAGEN WHERE (NR = ?)"), {nr});
    if (rows.isEmpty())
        return std::nullopt;
    // Converted to the edit controls' line breaks before it is offered.
    return editedLineBreaks(rows.first()[0].toString());
}

}
