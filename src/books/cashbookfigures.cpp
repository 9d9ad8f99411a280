/*
 * Works out the cash book's figures for a date range from sums over KASSENBUCH, each rounded to
 * cents.
 */
#include "books/cashbookfigures.h"
#include "common/textutils.h"
#include "data/datamodule.h"

namespace velmo {

double CashBookFigures::balance() const
{
    // Rounds once more, because adding and subtracting rounded doubles can leave a fraction below
    // a cent.
    return roundCents(carriedForward + income - expenses);
}

CashBookFigures cashBookFigures(TdmAllData &data, const QDate &from, const QDate &to)
{
    fb::Database &db = data.db();
    CashBookFigures f;
    // Everything dated before `from` is carried forward. Income and expenses include both bounds;
    // expenses are negated so that they come out positive. An entry with BETRAG 0 counts in
    // neither.
    f.carriedForward = roundCents(db.scalar(QStringLiteral("SELECT SUM(K.BETRAG) FROM KASSENBUCH K WHERE (K.DATUM < ?)"), {from}).toDouble());
    f.income = roundCents(db.scalar(QStringLiteral("SELECT SUM(K.BETRAG) FROM KASSENBUCH K WHERE (K.DATUM >= ?) AND (K.DATUM <= ?) AND (K.BETRAG > 0)"),
                                    {from, to}).toDouble());
    f.expenses = roundCents(db.scalar(QStringLiteral("SELECT SUM(K.BETRAG) * (-1) FROM KASSENBUCH K WHERE (K.DATUM >= ?) AND (K.DATUM <= ?) AND (K.BETRAG < 0)"),
                                      {from, to}).toDouble());
    return f;
}

}
