#pragma once
#include <QDate>
#include <QDialog>
#include <optional>

class QDateEdit;

namespace velmo {

class TdmAllData;

// The cash book's period: "von:" and "bis:" preset with the period in use; OK only while "bis" is not
// before "von".
class TfrmKassenbuchZeitraum : public QDialog
{
    Q_OBJECT
public:
    TfrmKassenbuchZeitraum(QWidget *owner, const QDate &from, const QDate &to);
    QDate von() const;
    QDate bis() const;

private:
    void acceptWhenInOrder();

    QDateEdit *m_von;
    QDateEdit *m_bis;
};

struct CashBookDates {
    QDate from;
    QDate to;
};

// Asks the period in the dialog captioned "Zeitraum fürs Kassenbuch"; none when cancelled.
std::optional<CashBookDates> askCashBookPeriod(QWidget *owner, const QDate &from, const QDate &to);

// "Drucken" of the cash book: asks the period (preset with `from` … `to`) and prints the cash book of it.
void printCashBook(QWidget *owner, TdmAllData &data, const QDate &from, const QDate &to);

}
