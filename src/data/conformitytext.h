#pragma once
#include <QString>

namespace velmo {

// The standard sentence of the declaration of conformity, printed when the laboratory has none of its own
// (LABORDATEN.KONFSATZ empty): custom-made devices under Regulation (EU) 2017/745.
inline QString standardConformitySentence()
{
    return QStringLiteral("Wir sichern zu, dass dieses Medizinprodukt ausschließlich für den oben genannten Patienten "
                          "bestimmt ist und den grundlegenden Sicherheits- und Leistungsanforderungen des Anhangs I "
                          "der Verordnung (EU) 2017/745 entspricht.");
}

// The standard sentence of earlier versions (Directive 93/42/EEC). A laboratory whose KONFSATZ still holds
// exactly this text never wrote its own: the structure repair empties it, so the standard sentence above applies.
inline QString formerStandardConformitySentence()
{
    return QStringLiteral("Dieses Produkt ist nur für den oben genannten Patienten bestimmt.\n"
                          "Wir sichern zu, daß diese Sonderanfertigung den in Anhang I der Richtlinie 93/42/EWG "
                          "genannten grundlegenden Anforderungen entspricht.");
}

// Whether a stored sentence is the former standard sentence (line breaks and surrounding blanks aside).
inline bool isFormerStandardConformitySentence(QString stored)
{
    stored.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return stored.simplified() == formerStandardConformitySentence().simplified();
}

}
