#pragma once
#include <QByteArray>
#include <QChar>
#include <QString>

namespace velmo {

// Check digit ("Prüfziffer") of an order number of the electronic invoice: a weighted sum over the
// characters, the first weighted 2, the second 1, the third 2 and so on; a doubled value above 9
// loses 9. The result is the plain remainder of the sum by 10 as a digit "0"…"9" (the empty text
// gives "0").
//
// The text is taken byte by byte with the top bit cleared: "*" and "-" count 0, digits their value,
// letters the code of the lower-case letter mod 10, every other byte 63.
QChar CalcPruefZiffer(const QByteArray &text);

// The same over the Windows-1252 bytes of the text, as the program has always stored it ("Ä" is the
// byte 0xC4 and counts as "D").
QChar CalcPruefZiffer(const QString &text);

}
