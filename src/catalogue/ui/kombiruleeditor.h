#pragma once
#include "catalogue/kombirules.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace velmo {

class KombiPartnerModel;

// The rule editor of one owner: its partners on the left (`gridBEBKombis`, "Kombi löschen" removes the
// selected one), the items that may be added on the right (`gridMaterials`, a double click adds one).
// OK stores the list in place of the owner's rules, "Abbrechen" leaves them as they were; either way
// the catalogue's combination counters are recounted on closing.
class TfrmBEBKombi : public QDialog
{
    Q_OBJECT

public:
    // Copies the owner's rules into the scratch rows; a database error is thrown.
    TfrmBEBKombi(TdmAllData &data, TKombiType kind, int bebSatzNr, QWidget *parent = nullptr);

    QTableView *rulesGrid() const { return m_rulesGrid; }
    QTableView *candidatesGrid() const { return m_candidatesGrid; }

    // Adds the candidate of that row; the message "Dieses Material ist schon in der Kombiliste
    // vorhanden." when it is in the list already.
    void addCandidate(int row);
    void removeSelectedRule();

    void accept() override;
    void done(int result) override;

private:
    void reloadRules();

    KombiRuleEdit m_edit;
    KombiPartnerModel *m_rules;
    KombiPartnerModel *m_candidates;
    QTableView *m_rulesGrid;
    QTableView *m_candidatesGrid;
    QLabel *m_status;
    bool m_finished = false;
};

}
