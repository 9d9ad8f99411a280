#pragma once
#include "catalogue/kombirules.h"
#include "catalogue/bebstore.h"
#include "common/progress.h"
#include "widgets/editorwindow.h"

#include <functional>

class QModelIndex;
class QTableView;

namespace velmo {

class BebTableModel;
class TdmAllData;

// The service window "Leistungen": the catalogue without the material group in one editable grid
// `gridBEB`, one row stored at a time (on "Speichern", on leaving a changed row, on "Neu", on closing).
//
// Opening tidies the combination rules and recounts their counters; closing recounts again. A user
// whose right LEISTUNGEN is not "11" only reads: no new row, no saving, no deletions, whole rows
// selected and no refresh of the price lists. "Öffnen", "Suchen", "Drucken" and "USt" stay disabled:
// the windows they open are not part of the program yet.
//
// Keys in the grid: Enter goes to the next column, from the last one to the next row (on the last row:
// a new row); in "Privat" Space toggles the mark and "t"/"f" set it; Ctrl+Delete deletes the row as the
// grid's own deletion; Escape drops the changes of the row. Ctrl+Q closes and drops a new row; every
// other way of closing stores it, and when that is refused the window stays open with the row on screen
// (Ctrl+Q then gives it up). A changed stored row is stored after the question "Möchten Sie die
// Änderungen speichern?".
class TfrmBEBTabelle : public EditorWindow
{
    Q_OBJECT

public:
    explicit TfrmBEBTabelle(TdmAllData &data, QWidget *parent = nullptr);

    QString helpTopic() const override { return QStringLiteral("velmodental.chm::/html/stamm_leistung.html"); }
    BebTableModel *model() const { return m_model; }
    // The combination rules of a row ("M-Kombi" or "KN-Kombi"); cost-statement rules only for private items.
    void openCombinations(int row, TKombiType kind);
    QTableView *grid() const { return m_grid; }

    void reject() override;

protected:
    void newRecord() override;
    bool saveRecord() override;
    void deleteRecord() override;
    void printRecord() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setUpToolBar();
    void setUpGrid();
    void updateCaption();
    int currentRow() const;
    void moveTo(int row, int column);
    void selectColumn(int column);

    // The dataset's post: stores the row being edited; false (the message shown) when it was refused.
    bool storeEditRow();
    // Before the current row changes: a changed row is stored, an untouched new row dropped.
    bool leaveEditRow();
    // Before closing: false while the window must stay open.
    bool settleEditRowBeforeClose(bool dropNewRow);
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);

    // "Preislisten akt.": every price list priced afresh, after the warning.
    void refreshPriceLists();
    void deleteAllServices();
    void deleteGridRow();
    // Runs a deletion behind the progress window; false (the message shown) when it failed.
    bool runDeletion(const QString &caption, const std::function<void(Progress &)> &deletion);
    void reloadAt(int row);
    void changeVatRates();

    void sortByColumn(int column);
    void enterPressed();
    void setPrivat(const QString &flag);
    void gridClicked(const QModelIndex &index);
    bool handleGridKey(QWidget *receiver, int key, Qt::KeyboardModifiers modifiers);

    TdmAllData &m_data;
    BebStore m_store;
    BebTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    bool m_readOnly = false;
    int m_sortCode = 0;
    bool m_moving = false;              // the window itself changes the current row
    bool m_dropNewRowOnClose = false;   // closing by Ctrl+Q
};

}
