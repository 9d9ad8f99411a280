#pragma once
#include "catalogue/kombirules.h"

#include <QDialog>

class QDoubleSpinBox;
class QTableView;

namespace velmo {

class KombiPartnerModel;

// The choice of combination partners when the owner is entered on a document: "Für <Nr> / <Name>" above
// the owner's partners (`gridKombis`, read-only, several rows may be marked). OK (also a double click, and
// Enter in the grid) returns the marked partners, or the current one when none is marked. "Kombipflege"
// opens the rule editor and reads the partners again. The cost-statement kind also asks for "Menge:".
class KombiSelectionDialog : public QDialog
{
    Q_OBJECT

public:
    // Reads the partners; a database error is thrown.
    KombiSelectionDialog(TdmAllData &data, TKombiType kind, int bebSatzNr, const QString &bebNr,
                         const QString &bebBez, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    // After OK: the chosen partners' SATZNR, in grid order.
    const QList<int> &Lst() const { return m_chosen; }
    // After OK of the cost-statement kind: the quantity entered (two decimals).
    double KombiMenge() const;

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();

    TdmAllData &m_data;
    TKombiType m_kind;
    int m_owner;
    KombiPartnerModel *m_partners;
    QTableView *m_grid;
    QDoubleSpinBox *m_menge = nullptr;
    QList<int> m_chosen;
};

// "Material-Kombi-Auswahl".
class TfrmBEBKombiSelection : public KombiSelectionDialog
{
    Q_OBJECT

public:
    TfrmBEBKombiSelection(TdmAllData &data, int iBEBKombiSatzNr, const QString &sBEBNr, const QString &sBEBBez,
                          QWidget *parent = nullptr)
        : KombiSelectionDialog(data, TKombiType::ktMatKombi, iBEBKombiSatzNr, sBEBNr, sBEBBez, parent)
    {
    }
};

// "KN-Kombi-Auswahl", with the quantity.
class TfrmSelKNKombi : public KombiSelectionDialog
{
    Q_OBJECT

public:
    TfrmSelKNKombi(TdmAllData &data, int bebSatzNr, const QString &sBEBNr, const QString &sBEBBez,
                   QWidget *parent = nullptr)
        : KombiSelectionDialog(data, TKombiType::ktKNKombi, bebSatzNr, sBEBNr, sBEBBez, parent)
    {
    }
};

}
