/*
 * Checks and formats bank details as a user types them: spaces are removed and letters upper-cased
 * before any test. The IBAN is tested by its form and a modulo 97 checksum, the BIC by its 8- or
 * 11-character form.
 */
#include "exchange/bankaccount.h"

#include <QRegularExpression>

namespace velmo {

QString normalizedIban(const QString &typed)
{
    QString iban;
    for (QChar c : typed)
        if (!c.isSpace())
            iban += c.toUpper();
    return iban;
}

bool isValidIban(const QString &typed)
{
    const QString iban = normalizedIban(typed);
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
    if (!form.match(iban).hasMatch())
        return false;
    // Country and check digits move to the end, letters count as 10..35; the remainder mod 97 is 1.
    const QString moved = iban.mid(4) + iban.left(4);
    int remainder = 0;
    for (QChar c : moved) {
        // A digit counts 0..9 and a letter 10..35. A two-digit letter value shifts the running
        // remainder by 100 instead of 10.
        const int value = c.isDigit() ? c.digitValue() : c.unicode() - 'A' + 10;
        remainder = (value >= 10 ? remainder * 100 : remainder * 10) + value;
        remainder %= 97;
    }
    return remainder == 1;
}

bool isValidBic(const QString &typed)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{4}[A-Z]{2}[A-Z0-9]{2}([A-Z0-9]{3})?$"));
    return form.match(typed.trimmed().toUpper()).hasMatch();
}

QString formattedIban(const QString &typed)
{
    const QString iban = normalizedIban(typed);
    QString text;
    // For example, "AB12CDEF34" becomes "AB12 CDEF 34": a space goes before every group of four
    // except the first.
    for (int i = 0; i < iban.size(); i += 4)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + iban.mid(i, 4);
    return text;
}

QString bankAccountProblem(const QString &iban, const QString &bic)
{
    // Empty fields are not checked, and the IBAN is tested first, so at most one message comes
    // back. An empty string means no problem.
    if (!iban.trimmed().isEmpty() && !isValidIban(iban))
        return QStringLiteral("Die IBAN \"%1\" ist ungültig: die Prüfziffern stimmen nicht.").arg(iban.trimmed());
    if (!bic.trimmed().isEmpty() && !isValidBic(bic))
        return QStringLiteral("Die BIC \"%1\" ist ungültig: sie hat 8 oder 11 Zeichen (Bank, Land, Ort, Filiale).")
            .arg(bic.trimmed());
    return {};
}

}
