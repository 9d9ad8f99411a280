#pragma once
#include "common/namevaluelist.h"

namespace velmo {

// The short date format of this program (Qt format letters, e.g. "dd.MM.yyyy"). It belongs to the
// user, like his options: the options window keeps it in the option `ShortDateFormat` and the switch
// `FourDigitYear` brings it into line. The desktop's own settings are never changed.
inline const QString kShortDateFormatOption = QStringLiteral("ShortDateFormat");

// True when the format shows the year with four digits ("yyyy" in any case).
bool hasFourDigitYear(const QString &format);

// The format with the year shown in four digits (true) or two: "dd.MM.yy" ↔ "dd.MM.yyyy". The first
// year field is changed wherever it stands; the rest of the format stays as it is.
QString shortDateFormatWithYear(const QString &format, bool fourDigits);

// The user's short date format: the stored `ShortDateFormat`; without one, the locale's short date
// format with the year as `FourDigitYear` says.
QString programShortDateFormat(const NameValueList &options, const QString &localeFormat);
// The same with the locale of this process.
QString programShortDateFormat(const NameValueList &options);

}
