/*
 * Works out the program's short date format. The format stored in the options wins; without one,
 * the locale's short format is used, with a two-digit or four-digit year as the `FourDigitYear`
 * switch says.
 */
#include "shell/optionsdateformat.h"
#include "common/dates.h"

#include <QLocale>

namespace velmo {

bool hasFourDigitYear(const QString &format)
{
    // Ignores case, so "YYYY" and "yyyy" both count.
    return format.contains(QLatin1String("YYYY"), Qt::CaseInsensitive);
}

QString shortDateFormatWithYear(const QString &format, bool fourDigits)
{
    if (fourDigits)
        return withFourDigitYear(format);
    QString result = format;
    // Only lowercase "yyyy" is matched here, and only its first occurrence. For "dd.MM.yyyy", at =
    // 6 and remove(8, 2) gives "dd.MM.yy".
    const int at = result.indexOf(QLatin1String("yyyy"));
    if (at >= 0)
        result.remove(at + 2, 2);
    return result;
}

QString programShortDateFormat(const NameValueList &options, const QString &localeFormat)
{
    // A stored format that is only blanks counts as missing.
    const QString stored = options.value(kShortDateFormatOption).trimmed();
    if (!stored.isEmpty())
        return stored;
    // Only the exact text "1" asks for four digits; a missing value means two.
    return shortDateFormatWithYear(localeFormat, options.value(QStringLiteral("FourDigitYear")) == QLatin1String("1"));
}

QString programShortDateFormat(const NameValueList &options)
{
    return programShortDateFormat(options, QLocale().dateFormat(QLocale::ShortFormat));
}

}
