#pragma once
#include "data/identifiers.h"
#include "documents/documentsearch.h"

#include <QDialog>

namespace velmo {

class ListGrid;
class ListModel;
class TdmAllData;

// The list of found documents (columns NR, KUNDE, PATIENT, SUMME); OK or a double click chooses the
// current row. One class per kind, differing in the caption. The rows are read as the list scrolls, so
// the dialog opens at once whatever the number of documents found.
class TfrmSuchBelege : public QDialog
{
    Q_OBJECT
public:
    TfrmSuchBelege(QWidget *owner, const QString &caption, TdmAllData &data, const ListQuery &query);

    bool isEmpty() const;
    QString chosenNumber() const;  // NR of the current row

private:
    void acceptWhenRowChosen();

    ListModel *m_model;
    ListGrid *m_grid;
};

class TfrmSuchAngebote : public TfrmSuchBelege
{
    Q_OBJECT
public:
    TfrmSuchAngebote(QWidget *owner, TdmAllData &data, const ListQuery &query);
};

class TfrmSuchAuftraege : public TfrmSuchBelege
{
    Q_OBJECT
public:
    TfrmSuchAuftraege(QWidget *owner, TdmAllData &data, const ListQuery &query);
};

class TfrmSuchRechnungen : public TfrmSuchBelege
{
    Q_OBJECT
public:
    TfrmSuchRechnungen(QWidget *owner, TdmAllData &data, const ListQuery &query);
};

class TfrmSuchKulanzen : public TfrmSuchBelege
{
    Q_OBJECT
public:
    TfrmSuchKulanzen(QWidget *owner, TdmAllData &data, const ListQuery &query);
};

struct BelegSelection
{
    int modalResult;  // 1 OK, 2 cancel
    QString nr;       // the chosen document number; empty when cancelled
};

// The document editor's "Öffnen": the kind's documents (invoices not yet printed on a collective
// invoice), all or those whose number starts with the prefix.
BelegSelection SelectBeleg(QWidget *editor, TdmAllData &data, TBelegType kind, const QString &numberPrefix = QString());

// The kind's list for the criteria. When nothing is found the list is not shown:
// "Es wurden keine Datensätze gefunden." and cancel.
BelegSelection showDocumentList(QWidget *owner, TdmAllData &data, TBelegType kind,
                                const DocumentSearchCriteria &criteria);

}
