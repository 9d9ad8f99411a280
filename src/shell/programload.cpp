/*
 * Sets up the process before any window opens. loadProgram first fixes the German locale, because
 * every later QLocale() reads that default. It then stores and creates the folders, opens the
 * trace log, builds the number formats from the locale's currency symbol, and resets the run
 * values. buildNumberFormats derives all amount patterns from one count of decimals.
 */
#include "shell/programload.h"
#include "common/dates.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "common/textutils.h"
#include "common/trace.h"

#include <QLocale>

namespace velmo {

NumberFormats buildNumberFormats(int currencyDecimals, const QString &currencySymbol)
{
    // Example: currencyDecimals = 2 with "€" gives "###,###,##0.00" and "###,###,##0.00 €".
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
    // One process-wide instance, empty until loadProgram fills it.
    static NumberFormats formats;
    return formats;
}

void setProgramLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void loadProgram(const AppPaths &where, const QDate &today)
{
    setProgramLocale();
    paths() = where;
    // The folders must exist before the trace log file inside them is opened.
    paths().createMissingFolders();

    TraceLog::instance().setFile(paths().traceLogFile());
    traceSessionStart();

    const QLocale locale;
    numberFormats() = buildNumberFormats(2, locale.currencySymbol());

    run().reset(today);
    // Years always show with four digits.
    run().shortDateFormat = withFourDigitYear(locale.dateFormat(QLocale::ShortFormat));
}

}
