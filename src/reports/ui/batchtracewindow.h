#pragma once
#include "books/batchtrace.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QTableWidget;
class QPushButton;

namespace velmo {

class TdmAllData;

// The window "Chargenrückverfolgung": after a supplier's recall, which orders, invoices and goodwill
// documents, patients and dentists a batch reached (`rbCharge`: the batch `efCharge`, optionally only of the
// material `efMaterial`), or the other way round which batches a patient's devices contain (`rbPatient`:
// name or patient number in `efPatient`). "Suchen" (`btnSuchen`) fills `gridTreffer`; "Drucken"
// (`btnDrucken`) shows the list in the preview, "CSV speichern" (`btnCsv`) writes it for a spreadsheet.
class TfrmChargenRueckverfolgung : public QDialog
{
    Q_OBJECT

public:
    TfrmChargenRueckverfolgung(TdmAllData &data, QWidget *parent = nullptr);

    void search();
    const QList<BatchUse> &found() const { return m_found; }
    // What was searched, as the printed list's heading says it.
    QStringList heading() const;
    void print();
    // Writes the hits as CSV into the file; false (told) when it cannot be written.
    bool saveCsv(const QString &file);

private:
    void showFound();

    TdmAllData &m_data;
    QList<BatchUse> m_found;
    QRadioButton *m_byBatch = nullptr;
    QRadioButton *m_byPatient = nullptr;
    QLineEdit *m_charge = nullptr;
    QLineEdit *m_material = nullptr;
    QLineEdit *m_patient = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_csv = nullptr;
};

// Opens the window (the main window's command "Chargenrückverfolgung").
void openBatchTrace(QWidget *owner, TdmAllData &data);

}
