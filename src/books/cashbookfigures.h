#pragma once
#include <QDate>

namespace velmo {

class TdmAllData;

// The cash book's figures for a period: carried forward from before it, received and spent in it,
// and what is in the till at its end.
struct CashBookFigures
{
    double carriedForward = 0;
    double income = 0;
    double expenses = 0;
    double balance() const;
};

CashBookFigures cashBookFigures(TdmAllData &data, const QDate &from, const QDate &to);

}
