/*
 * Numeric line edit whose validator limits typing, setValue formats a value with a decimal comma,
 * and value reads the text back with either separator; an empty text stands for no value.
 */
#include "books/ui/numberfield.h"

#include <QLocale>
#include <QRegularExpressionValidator>

namespace velmo {

NumberField::NumberField(QWidget *parent, const QString &objectName, int minDecimals, int maxDecimals)
    : QLineEdit(parent), m_minDecimals(minDecimals), m_maxDecimals(maxDecimals)
{
    setObjectName(objectName);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With maxDecimals 4 the pattern is "^-?[0-9]{0,10}([,.][0-9]{0,4})?$": "-1234,5678" passes, a
    // fifth decimal does not; partial texts such as "", "-" or "," also pass and are left for
    // value() to reject.
    const QString decimals = maxDecimals > 0 ? QStringLiteral("([,.][0-9]{0,%1})?").arg(maxDecimals) : QString();
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^-?[0-9]{0,10}") + decimals + QStringLiteral("$")), this));
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0")) * 16 + 12);
}

void NumberField::setValue(std::optional<double> value)
{
    if (!value) {
        clear();
        return;
    }
    QString text = QLocale::c().toString(*value, 'f', m_maxDecimals);
    if (m_maxDecimals > m_minDecimals) {
        // 12.3400 → 12.34, never fewer than the minimum.
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        // Stops at the minimum: with minDecimals 2, 12.5 gives "12.5000", then "12.50"; with
        // minDecimals 0, 12.0 is trimmed to "12." and the dot is removed next.
        while (text.size() > point + 1 + m_minDecimals && text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // The C locale writes no group separators, so the only dot is the decimal point.
    setText(text.replace(QLatin1Char('.'), QLatin1Char(',')));
}

std::optional<double> NumberField::value() const
{
    QString text = this->text().trimmed();
    // A lone "-" passes the validator but is no number.
    if (text.isEmpty() || text == QLatin1String("-"))
        return std::nullopt;
    // Either separator is the decimal separator: these fields never show thousands.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    // Texts such as "," fail here and also count as no value.
    return ok ? std::optional<double>(number) : std::nullopt;
}

}
