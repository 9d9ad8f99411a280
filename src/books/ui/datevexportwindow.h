#pragma once
#include "books/datevexport.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;

namespace velmo {

class TdmAllData;

// "DATEV-Export": the books of a period for the tax advisor. Controls: `dtVon`, `dtBis` (the period; the
// previous month to start with), `cbBuchungen` (invoices and credit notes), `cbZahlungen`, `cbKassenbuch`,
// `cbDebitoren` (the debtors' master data beside the batch), `cbBelege` (the invoices' PDFs in a folder
// "Belege_…" beside it), `efDatei` (the batch file) with `btnDatei`, `btnExportieren`. A period exported
// before is asked about; a refusal or an error is shown and nothing is written.
class DatevExportWindow : public QDialog
{
    Q_OBJECT
public:
    DatevExportWindow(TdmAllData &data, DatevDocumentPdf pdf, QWidget *parent = nullptr);

    // What the controls ask for now.
    DatevExportRequest request() const;
    // Exports; true when the files were written.
    bool exportNow();

private:
    void periodChanged();
    void chooseFile();

    TdmAllData &m_data;
    DatevDocumentPdf m_pdf;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QCheckBox *m_invoices;
    QCheckBox *m_payments;
    QCheckBox *m_cashBook;
    QCheckBox *m_customers;
    QCheckBox *m_documents;
    QLineEdit *m_file;
    QString m_proposedName;
};

void openDatevExport(QWidget *owner, TdmAllData &data, const DatevDocumentPdf &pdf);

}
