#pragma once
#include "books/dunning.h"
#include "reports/dunningoutput.h"

#include <QDialog>

class QDateEdit;
class QPushButton;
class QTableWidget;

namespace velmo {

class TdmAllData;

// The window "Mahnlauf": the day of the run (`deMahnDatum`), the letters it proposes, one row per customer
// with a check box (`gridMahnungen`: customer, name, letter, its invoices, open amount, interest, fee,
// total), and what to do with the ticked ones: "Drucken" (`btnDrucken`), "Als PDF speichern" (`btnPdf`, one
// file per customer into a folder), "Per E-Mail senden" (`btnEmail`). Each letter is recorded once it was
// produced; what became of each letter is shown in one message, and the proposals are read again.
class TfrmMahnlauf : public QDialog
{
    Q_OBJECT

public:
    TfrmMahnlauf(TdmAllData &data, QWidget *parent = nullptr);

    void setDay(const QDate &day);
    void load();
    const QList<DunningLetter> &proposals() const { return m_letters; }
    // The ticked letters.
    QList<DunningLetter> chosen() const;
    void printChosen();
    void saveChosenAsPdf(const QString &folder);
    void mailChosen();

private:
    void report(const QList<DunningOutcome> &outcomes);

    TdmAllData &m_data;
    QList<DunningLetter> m_letters;
    QDateEdit *m_day = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_pdf = nullptr;
    QPushButton *m_mail = nullptr;
};

// Opens the window (the invoices page's command "Mahnlauf", the open items window).
void openDunningRun(QWidget *owner, TdmAllData &data);

}
