#pragma once
#include "books/goodsmovements.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velmo {

class TdmAllData;

// The goods journal "Waren-Ein-/Ausgans-Journal": the filter "Von Material-Nr" (`edVonNr`), "Bis
// Material-Nr" (`edBisNr`), "Von" and "Bis" (`dtVon`, `dtBis`, the current month at start; both days
// whole), "&Aktualisieren"; the materials with movements (`gridMaterial`) and the movements of the
// chosen one (`gridBewegungen`: "Datum", "Menge", "Text"). "Löschen" removes the chosen movement after
// the deletion question, a double-click changes it in the goods dialog, "&Drucken" prints the journal
// of the filter.
class TfrmWarenEinAusjournal : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmWarenEinAusjournal(TdmAllData &data, QWidget *parent = nullptr);

    JournalFilter filter() const;
    void refresh();
    // The movements listed for the chosen material.
    const QList<GoodsMovement> &movements() const { return m_shown; }
    void deleteMovement();
    void changeMovement();
    void print();

private:
    void listMovements();

    TdmAllData &m_data;
    GoodsMovements m_movements;
    QList<JournalMaterial> m_materials;
    QList<GoodsMovement> m_shown;
    QLineEdit *m_nrFrom;
    QLineEdit *m_nrTo;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QTableWidget *m_materialGrid;
    QTableWidget *m_movementGrid;
};

}
