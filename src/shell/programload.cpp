#include "shell/programload.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "common/textutils.h"
#include "common/trace.h"

#include <QLocale>

namespace velmo {

NumberFormats buildNumberFormats(int currencyDecimals, const QString &currencySymbol)
{
    const QString decimals = zeros(currencyDecimals);
    NumberFormats f;
    f.amount = QStringLiteral("###,###,##0.") + decimals;
    f.amountCurrency = f.amount + QLatin1Char(' ') + currencySymbol;
    f.shortAmount = QStringLiteral("###,##0.") + decimals;
    f.shortAmountCurrency = f.shortAmount + QLatin1Char(' ') + currencySymbol;
    f.quantity = QStringLiteral("###,###,##0.##;-###,###,##0.##");
    return f;
}

NumberFormats &numberFormats()
{
    static NumberFormats formats;
    return formats;
}

void loadProgram(const QString &programFolder, const QString &programData, const QDate &today)
{
    paths() = AppPaths::resolve(programFolder, programData);
    paths().createMissingFolders();

    TraceLog::instance().setFile(paths().traceLogFile());
    traceSessionStart();

    const QLocale locale;
    numberFormats() = buildNumberFormats(2, locale.currencySymbol());

    run().reset(today);
}

}
