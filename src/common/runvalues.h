#pragma once
#include "common/namevaluelist.h"
#include "common/options.h"

#include <QDate>

namespace velmo {

// The values every part of one program run reads: who is logged in, the options and rights,
// the session GUID of the database connection, today and the month bounds.
struct RunValues
{
    int userNr = 0;
    QString userKrz;
    QString userName;
    QString userRightsText;

    NameValueList options;
    NameValueList defaultOptions;
    NameValueList rights;

    qint64 sessionGuid = 0;

    // Key of the text cipher for passwords and "dbconf.ini" (from velmodental.conf).
    QString cipherKey;

    // The program's own short date format (never the desktop's setting), always with a four-digit year.
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");

    QDate today;
    QDate firstOfMonth;
    QDate firstOfNextMonth;

    int currentKundenNr = 0;
    int currentTechnikerNr = 0;

    // Today as the run knows it; the calendar's day when the run was given none.
    QDate currentDay() const { return today.isValid() ? today : QDate::currentDate(); }

    // Defaults as at program load: default options and read-only rights, dates from `day`.
    void reset(const QDate &day);

    OptionReader optionReader() const { return OptionReader(options, defaultOptions); }
    RightsReader rightsReader() const { return RightsReader(rights); }

    bool readSwitch(const QString &name) const { return optionReader().readSwitch(name); }
    QString readText(const QString &name) const { return optionReader().readText(name); }
    int readNumber(const QString &name) const { return optionReader().readNumber(name); }
    void writeSwitch(const QString &name, bool on) { options.setValue(name, on ? QStringLiteral("1") : QStringLiteral("0")); }
    int previewOrPrint() const { return optionReader().previewOrPrint(); }
    Rights rightsOf(const QString &module) const { return rightsReader().rightsOf(module); }
};

RunValues &run();

}
