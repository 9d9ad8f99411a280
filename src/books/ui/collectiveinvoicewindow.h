#pragma once
#include "books/collectiveinvoices.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QTreeWidget;

namespace velmo {

class TdmAllData;

// "Sammelrechnung": the period and the customers of a collective invoice. The customers with invoices in the
// period are listed on the left; those moved to the right get their statement. "Ansehen" previews and then
// asks whether the invoices are marked; "Drucken" prints and marks them when the print really happened.
class TfrmSammelrechnung : public QDialog
{
    Q_OBJECT
public:
    TfrmSammelrechnung(TdmAllData &data, CollectiveStatementPrint print, QWidget *parent = nullptr);

    void loadCustomers();
    void view();
    void print();

    QTreeWidget *available() const { return m_available; }
    QTreeWidget *chosen() const { return m_chosen; }

private:
    void move(QTreeWidget *from, QTreeWidget *to, bool all);
    // The chosen customers and the period; false (told) when none is chosen.
    bool chosenRun(CollectiveRun &run);

    CollectiveInvoices m_invoices;
    CollectiveStatementPrint m_print;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_krzFrom = nullptr;
    QLineEdit *m_krzTo = nullptr;
    QTreeWidget *m_available = nullptr;
    QTreeWidget *m_chosen = nullptr;
};

// Opens the window modally (command 5001).
void openCollectiveInvoice(QWidget *owner, TdmAllData &data, CollectiveStatementPrint print);

}
