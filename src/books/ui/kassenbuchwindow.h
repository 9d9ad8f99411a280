#pragma once
#include "books/cashbookstore.h"
#include "common/entrystatus.h"
#include "widgets/editorwindow.h"

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QToolButton;

namespace velmo {

class TdmAllData;

// The entry window "Kassenbuch": one cash-book entry with "Datum", "Betrag" (positive receipt,
// negative payment), "USt-Satz", "Gegenkonto", "Beleg-Nr" and "Text" (`LangText`, offering the texts
// used so far). Opens on a new entry (estNew, any other mode too) or on entry `satzNr` (estOpen).
//
// "Neu" empties the form for a new entry, keeping the date; "Löschen" deletes the entry on screen without
// a question. While "Schnelleingabe" is down, Enter outside "Text" with an amount other than 0 stores the
// entry and starts the next one. "Drucken" asks the period (preset with the one of the cash-book list)
// and prints the cash book. "Öffnen" and "Suchen" do nothing here.
class TfrmKassenbuch : public EditorWindow
{
    Q_OBJECT

public:
    TfrmKassenbuch(TdmAllData &data, TEntryStatus mode, int satzNr, QWidget *parent = nullptr);

    QString helpTopic() const override;
    // The entry on screen; −1 while it is new.
    int AktSatzNr() const { return m_entry.satzNr; }
    // Whether the window stored or deleted an entry.
    bool changedTheCashBook() const { return m_changedTheCashBook; }
    // The period "Drucken" offers first.
    void setPrintPeriod(const QDate &from, const QDate &to)
    {
        m_printFrom = from;
        m_printTo = to;
    }

protected:
    void newRecord() override;
    bool saveRecord() override;
    void deleteRecord() override;
    void printRecord() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeFields();
    void showEntry(const CashBookEntry &entry);
    CashBookEntry entryOnScreen() const;
    void startNewEntry();
    void reloadTextChoices();
    bool isQuickEntryKey(QObject *watched, QEvent *event) const;
    void quickSave();

    TdmAllData &m_data;
    CashBookStore m_store;
    CashBookEntry m_entry;
    bool m_showing = false;
    bool m_changedTheCashBook = false;
    QDate m_printFrom;
    QDate m_printTo;

    QDateEdit *m_datum = nullptr;
    QDoubleSpinBox *m_betrag = nullptr;
    QDoubleSpinBox *m_ustSatz = nullptr;
    QLineEdit *m_gegenkonto = nullptr;
    QLineEdit *m_belegNr = nullptr;
    QComboBox *m_text = nullptr;
    QToolButton *m_quickEntry = nullptr;
};

}
