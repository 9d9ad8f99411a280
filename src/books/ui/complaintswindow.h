#pragma once
#include "books/complaints.h"

#include <QDialog>

class QLabel;
class QStandardItemModel;
class QTableView;

namespace velmo {

class ListModel;
class TdmAllData;

// "Reklamationen": the invoices on the left, the positions of the current one on the right; a double
// click on a position turns its complaint mark over. Closing commits the marks.
class TfrmReklamationen : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReklamationen(TdmAllData &data, QWidget *parent = nullptr);
    ~TfrmReklamationen() override;

    QTableView *invoiceGrid() const { return m_gridRechnung; }
    QTableView *positionGrid() const { return m_gridPos; }
    QString sumPanelText() const;

    void done(int result) override;

private:
    void showInvoice(int row);
    void togglePosition(int row);
    void showPositions();

    ComplaintMarks m_complaints;
    ListModel *m_invoices = nullptr;
    QStandardItemModel *m_positions = nullptr;
    QTableView *m_gridRechnung = nullptr;
    QTableView *m_gridPos = nullptr;
    QLabel *m_sumPanel = nullptr;
    QString m_invoiceNr;
    QList<ComplaintPosition> m_shown;
};

// Opens the window modally.
void openComplaints(QWidget *owner, TdmAllData &data);

}
