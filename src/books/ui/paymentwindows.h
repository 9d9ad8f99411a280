#pragma once
#include "books/payments.h"
#include "books/openitems.h"
#include "books/statementmatching.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace velmo {

class TdmAllData;

// The payment context of the logged-in user: login, rights of "Zahlungen", the discount options.
PaymentContext paymentContextOfUser();

// "Zahlung erfassen": one payment for the selected invoices (a transfer for several is spread oldest first).
class PaymentDialog : public QDialog
{
    Q_OBJECT
public:
    PaymentDialog(TdmAllData &data, const QStringList &invoices, QWidget *parent = nullptr);

    void accept() override;

private:
    void kindChanged();

    TdmAllData &m_data;
    QList<InvoiceBalance> m_invoices;
    QDateEdit *m_date;
    QLineEdit *m_amount;
    QComboBox *m_kind;
    QLineEdit *m_note;
    QCheckBox *m_discount;
    QCheckBox *m_cashBook;
};

// "Kontoauszug importieren": the entries of a statement with what the import proposes; the user may assign a
// line to other invoices or leave it, and nothing is booked before "Buchen".
class StatementImportDialog : public QDialog
{
    Q_OBJECT
public:
    StatementImportDialog(TdmAllData &data, const StatementRead &read, QWidget *parent = nullptr);

    void accept() override;

private:
    void fill();
    void assignCurrent();

    TdmAllData &m_data;
    StatementImport m_import;
    QStandardItemModel *m_model;
    QTableView *m_grid;
    QLabel *m_summary;
};

// "Offene Posten": the open invoices per customer with their age on a chosen day; printable and as CSV.
class OpenItemsWindow : public QDialog
{
    Q_OBJECT
public:
    OpenItemsWindow(TdmAllData &data, QWidget *parent = nullptr);

private:
    void load();
    void saveCsv();
    void print();

    TdmAllData &m_data;
    OpenItemsReport m_report;
    QHash<QString, int> m_levels;  // the dunning level of each invoice with a letter
    QDateEdit *m_asOf;
    QStandardItemModel *m_model;
    QLabel *m_total;
};

// Opens the windows from the main window.
void openPaymentEntry(QWidget *owner, TdmAllData &data, const QStringList &invoices);
void openStatementImport(QWidget *owner, TdmAllData &data);
void openOpenItems(QWidget *owner, TdmAllData &data);
// The payments of an invoice as the editor shows them: "Offen: 20,00 € (teilweise bezahlt) – 12.03.2024 50,00 €
// Überweisung"; empty for a credit note or an unknown number.
QString invoicePaymentStatus(TdmAllData &data, const QString &nr);
// A customer's open items as the customer window shows them: "120,00 € in 2 Rechnungen", "keine".
QString customerOpenAmount(TdmAllData &data, int kundenNr);

}
