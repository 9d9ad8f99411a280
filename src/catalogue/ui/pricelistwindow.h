#pragma once
#include "catalogue/priceliststore.h"
#include "widgets/editorwindow.h"

class QModelIndex;
class QTableView;

namespace velmo {

class PriceListTableModel;
class PriceTableModel;
class TdmAllData;

// The window "Preislisten": the lists above (`gridPreislisten`), the prices of the current list below
// (`gridPreise`), where only the price can be edited. An edited price is written when the cursor leaves
// its row, with "Speichern", or with "Ja" to the question on closing.
//
// "Neu" asks the settings of a new list and creates it with its prices; "Löschen" deletes the current
// list unless a customer uses it; "Herunterladen" opens the price-file download, whose new lists are
// shown afterwards. "Drucken" (the price-list report) stays disabled until that part exists; "Öffnen" and
// "Suchen" have no function here. Without the right "11" on PREISLISTEN the window is read only.
class TfrmPreislisten : public EditorWindow
{
    Q_OBJECT

public:
    explicit TfrmPreislisten(TdmAllData &data, QWidget *parent = nullptr);

    QString helpTopic() const override { return QStringLiteral("velmodental.chm::/html/stamm_preisliste.html"); }

    // The list whose prices are shown; 0 when there is none.
    int currentListNr() const;
    QTableView *listGrid() const { return m_lists; }
    QTableView *priceGrid() const { return m_prices; }

protected:
    void newRecord() override;
    bool saveRecord() override;
    void deleteRecord() override;
    void printRecord() override;

private:
    void reloadLists(int selectNr);
    void downloadPriceLists();
    void showPricesOfCurrentList();
    // Writes an edited price before the grid moves on; false (the error shown) when that failed.
    bool writeEditedPrice();
    void listChanged(const QModelIndex &current, const QModelIndex &previous);
    void priceCellChanged(const QModelIndex &current, const QModelIndex &previous);

    TdmAllData &m_data;
    PriceListStore m_store;
    PriceListTableModel *m_listModel = nullptr;
    PriceTableModel *m_priceModel = nullptr;
    QTableView *m_lists = nullptr;
    QTableView *m_prices = nullptr;
    bool m_readOnly = false;
    bool m_moving = false;  // the window itself moves a grid's cursor
};

}
