/*
 * Computes the order-number check digit: characterValue maps each byte to a value, and the sum
 * alternates weights 2 and 1 and folds doubled values. For example, "A1" gives 7·2=14, folded to
 * 5, plus 1, a sum of 6 and the digit "6".
 */
#include "exchange/pruefziffer.h"
#include "common/win1252.h"

namespace velmo {

namespace {

int characterValue(unsigned char byte)
{
    const int code = byte & 127;
    if (code == '*' || code == '-')
        return 0;
    if (code >= '0' && code <= '9')
        return code - '0';
    if (code >= 'A' && code <= 'Z')
        return (code + 32) % 10;
    if (code >= 'a' && code <= 'z')
        return code % 10;
    return 63;
}

}

QChar CalcPruefZiffer(const QByteArray &text)
{
    int sum = 0;
    bool doubled = true;
    for (const char c : text) {
        int n = characterValue(static_cast<unsigned char>(c));
        if (doubled)
            n *= 2;
        if (n > 9)
            n -= 9;
        sum += n;
        doubled = !doubled;
    }
    return QChar(u'0' + sum % 10);
}

QChar CalcPruefZiffer(const QString &text)
{
    return CalcPruefZiffer(toWindows1252(text));
}

}
