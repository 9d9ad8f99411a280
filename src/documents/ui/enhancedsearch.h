#pragma once
#include "data/identifiers.h"
#include "documents/documentsearch.h"
#include "documents/ui/documentlist.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;

namespace velmo {

class TdmAllData;

// The extended document search: criteria for the kind's list. "S&uche starten" stores the criteria
// for the kind and opens the list in criteria mode; a chosen document closes the search with OK.
class TfrmEnhSelRechnung : public QDialog
{
    Q_OBJECT
public:
    TfrmEnhSelRechnung(QWidget *owner, TdmAllData &data, TBelegType kind);

    // The criteria as the controls show them (list mode criteria).
    DocumentSearchCriteria criteria() const;
    QString chosenNumber() const { return m_chosenNumber; }

signals:
    void helpRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGroupBox *newBelegGroup();
    QGroupBox *newKundeGroup();
    QGroupBox *newZeitraumGroup();
    QGroupBox *newPatientGroup();
    QGroupBox *newEigenschaftenGroup();
    QLineEdit *newWeekEdit(const QString &objectName);
    QCheckBox *newTriStateBox(const QString &objectName, const QString &caption);

    void dateVonChanged();
    void dateBisChanged();
    void weekVonChanged();
    void weekBisChanged();
    void weekEditLeft(QLineEdit *edit);
    void setWeekText(QLineEdit *edit, const QDate &date);
    void startSearch();

    TdmAllData &m_data;
    TBelegType m_kind;
    QString m_chosenNumber;
    bool m_syncing = false;

    QLineEdit *m_belegNr = nullptr;
    QLineEdit *m_kundeVon = nullptr;
    QLineEdit *m_kundeBis = nullptr;
    QDateEdit *m_datumVon = nullptr;
    QDateEdit *m_datumBis = nullptr;
    QLineEdit *m_kwVon = nullptr;
    QLineEdit *m_kwBis = nullptr;
    QLineEdit *m_patientVon = nullptr;
    QLineEdit *m_patientBis = nullptr;
    QCheckBox *m_sammelrechnung = nullptr;
    QCheckBox *m_eigenanteil = nullptr;
    QCheckBox *m_reklamiert = nullptr;
};

// The document editor's "Suchen".
BelegSelection SelectBelegEnhanced(QWidget *editor, TdmAllData &data, TBelegType kind);

}
