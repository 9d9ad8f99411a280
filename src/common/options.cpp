/*
 * Turns option texts into numbers with a fallback to the defaults, and converts a module's
 * two-character rights value to Rights and back.
 */
#include "common/options.h"

namespace velmo {

int OptionReader::readNumber(const QString &name) const
{
    bool ok = false;
    // Trimmed, so " 5 " reads as 5. Option "abc" with default "3" gives 3; if both fail, toInt
    // gives 0.
    const int value = m_options.value(name).trimmed().toInt(&ok);
    if (ok)
        return value;
    return m_defaults.value(name).trimmed().toInt();
}

Rights Rights::fromText(const QString &value)
{
    // Any length but two gives no rights; "01" loses its write right in the constructor.
    if (value.size() != 2)
        return Rights();
    return Rights(value.at(0) == QLatin1Char('1'), value.at(1) == QLatin1Char('1'));
}

QString Rights::text() const
{
    return QLatin1String(m_read ? "1" : "0") + QLatin1String(m_write ? "1" : "0");
}

QString noWriteAccessMessage() { return QStringLiteral("Sie haben keinen Schreibzugriff auf diese Daten."); }

}
