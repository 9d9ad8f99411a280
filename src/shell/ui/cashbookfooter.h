#pragma once
#include <QWidget>

class QLabel;

namespace velmo {

struct CashBookFigures;

// The two footer rows under the cash-book list: "Übertrag", "Einnahmen", "Ausgaben", "Bestand" and the
// period's figures below them.
class CashBookFooter : public QWidget
{
    Q_OBJECT
public:
    explicit CashBookFooter(QWidget *parent = nullptr);
    void showFigures(const CashBookFigures &figures);

private:
    QLabel *m_carriedForward;
    QLabel *m_income;
    QLabel *m_expenses;
    QLabel *m_balance;
};

}
