#pragma once
#include "data/fb/row.h"
#include "data/listquery.h"
#include "data/identifiers.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <array>

namespace velmo {

namespace fb {
class Database;
}

// A tri-state box of the extended search: unticked = no, ticked = yes, grey = any.
enum class TriState { No, Yes, Any };

// What the document list of one kind looks for.
//  - Plain: the editor's "Öffnen": every document, or those whose number starts with the prefix.
//  - Criteria: after the extended search: creation date range, customer short-name and patient-name
//    ranges (a blank bound is open), for invoices the three tri-state filters.
// A number prefix wins over everything else in both modes.
struct DocumentSearchCriteria
{
    enum class ListMode { Plain, Criteria };

    ListMode mode = ListMode::Plain;
    QString numberPrefix;
    QString kundeVon;
    QString kundeBis;
    QDate datumVon;
    QDate datumBis;
    QString patientVon;
    QString patientBis;
    // Invoices only.
    TriState sammelrechnungGedruckt = TriState::Any;  // printed on a collective invoice
    TriState mitEigenanteil = TriState::Any;          // has positions with patient share (status 1)
    TriState mitReklamiert = TriState::Any;           // has positions under complaint

    static DocumentSearchCriteria plain(const QString &numberPrefix = QString());
};

// The criteria of each document kind, kept for the run between the extended search and the list.
class DocumentSearchCriteriaStore
{
public:
    DocumentSearchCriteria &of(TBelegType kind) { return m_criteria[static_cast<size_t>(kind)]; }
    const DocumentSearchCriteria &of(TBelegType kind) const { return m_criteria[static_cast<size_t>(kind)]; }

private:
    std::array<DocumentSearchCriteria, 4> m_criteria;
};

// The running program's store.
DocumentSearchCriteriaStore &documentSearchCriteria();

// The statement of a document list: columns NR, KUNDE, PATIENT, SUMME (an amount), newest number first.
// Invoices printed on a collective invoice are left out unless the criteria ask for them.
ListQuery documentListQuery(TBelegType kind, const DocumentSearchCriteria &criteria);

QList<fb::Row> findDocuments(fb::Database &db, TBelegType kind, const DocumentSearchCriteria &criteria);

// Amounts as the lists show them: two decimals and the locale's currency symbol.
QString formatAmount(double amount);

}
