#pragma once
#include <QString>

namespace velmo {

// An IBAN as it is stored and printed in machine form: blanks removed, letters in upper case.
QString normalizedIban(const QString &typed);
// An IBAN as it is printed for people: in groups of four ("DE12 3456 7890 1234 5678 90").
QString formattedIban(const QString &typed);
// Whether the IBAN (blanks allowed) has a country code, two check digits, an account part of the
// country-independent length (11 to 30) and passes the check digit test (ISO 7064 mod 97-10).
bool isValidIban(const QString &typed);
// Whether a BIC has the form of one: 4 letters bank code, 2 letters country, 2 letters or digits
// location, optionally 3 letters or digits branch.
bool isValidBic(const QString &typed);
// Why an account given by IBAN and BIC cannot be stored ("Die IBAN … ist ungültig …"); empty when both are
// valid or empty.
QString bankAccountProblem(const QString &iban, const QString &bic);

}
