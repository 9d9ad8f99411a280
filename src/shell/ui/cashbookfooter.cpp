/*
 * Shows a cash-book period's four money figures in a two-row grid, with captions above bold,
 * right-aligned values. The constructor creates the labels once; showFigures only replaces their
 * text, so it can be called again for each period.
 */
#include "shell/ui/cashbookfooter.h"

#include "books/cashbookfigures.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>

namespace velmo {

CashBookFooter::CashBookFooter(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("gridKassenbuchFooter"));
    auto *grid = new QGridLayout(this);
    // Builds one grid column, with the caption in row 0 and the value label in row 1. It returns
    // the value label so the constructor can keep a pointer to it.
    const auto column = [&](int index, const QString &caption, const char *name) {
        auto *value = new QLabel(this);
        value->setObjectName(QLatin1String(name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        grid->addWidget(new QLabel(caption, this), 0, index);
        grid->addWidget(value, 1, index);
        return value;
    };
    m_carriedForward = column(0, QStringLiteral("Übertrag"), "lblKassenbuchUebertrag");
    m_income = column(1, QStringLiteral("Einnahmen"), "lblKassenbuchEinnahmen");
    m_expenses = column(2, QStringLiteral("Ausgaben"), "lblKassenbuchAusgaben");
    m_balance = column(3, QStringLiteral("Bestand"), "lblKassenbuchBestand");
}

void CashBookFooter::showFigures(const CashBookFigures &figures)
{
    const QLocale locale;
    // Formats with the current locale and its currency symbol, always with two decimals.
    const auto money = [&](double v) { return locale.toCurrencyString(v, locale.currencySymbol(), 2); };
    m_carriedForward->setText(money(figures.carriedForward));
    m_income->setText(money(figures.income));
    m_expenses->setText(money(figures.expenses));
    // The balance comes from CashBookFigures::balance(), not from a stored field.
    m_balance->setText(money(figures.balance()));
}

}
