#pragma once
#include "books/materialstore.h"
#include "masterdata/ui/recordeditorwindow.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace velmo {

class ChoiceBox;
class NumberField;

// The material window "Material": one material (a catalogue item of group 1) on the pages
// "Kopfdaten" (numbers, names, prices, VAT rate, the computed stock with its warning picture, the unit,
// the radio groups "Typ" and "Art") and "Zusatzdaten" (the additional text and the cost-statement
// partners "Kostennachweis-Kombis" with the button that edits them). Fields are named by their columns
// (`NR`, `BEZEICHNUNG`, `PREIS`, `MENR`, …); the stock is `Bestand`, its warning `imgBestandWarnung`,
// the radio groups `rgTyp` and `rgArt`, the partners `lbKNKombis` and their button `btnKNKombis`, the
// implant mark `IMPLANTIERBAR`; the page "Chargen" lists the material's batches (`gridChargen`).
//
// Opens on a new material. "Bestand" books a goods receipt in the dialog "Material-Ein-/Ausgang".
// Saving stores the material and prices it into every price list; deleting is refused while documents
// use the material. Without the write right on MATERIAL the window only shows. "Journal" opens the goods
// journal; "Drucken" prints the material list, its menu also the stock and the order list. The VAT
// change is not part of the program yet: "USt" stays disabled. Closing recounts the catalogue's
// combination counters.
class TfrmMaterial : public RecordEditorWindow
{
    Q_OBJECT

public:
    explicit TfrmMaterial(TdmAllData &data, QWidget *parent = nullptr);
    ~TfrmMaterial() override;

    QString helpTopic() const override;

    // The material as the fields hold it now.
    BebRecord editedRecord() const;
    // "Bestand": the goods dialog for the current material; a receipt is booked after OK.
    void bookGoods();
    void changeVatRates();
    // The button of "Kostennachweis-Kombis".
    void editCostStatementPartners();

    void done(int result) override;

protected:
    int recordNr() const override { return m_record.satzNr; }
    bool showStored(int nr) override;
    void showEmpty() override;
    std::optional<MissingField> missingField() const override { return std::nullopt; }
    void storeShown() override {}
    void removeStored(int) override {}
    QWidget *firstField() const override;

    bool saveRecord() override;
    void deleteRecord() override;
    void printRecord() override;

private:
    QWidget *makeHeadPage();
    QWidget *makeExtraPage();
    QWidget *makeBatchPage();
    // The page "Chargen": the material's open batches (all with `cbAlleChargen`) with receipt date, expiry
    // date, received and remaining quantity.
    void showBatches();
    void makeToolBar();
    void showRecord(const BebRecord &record);
    void showStock();
    void showPartners();
    QString unitKrz() const;

    MaterialStore m_store;
    BebRecord m_record;
    int m_currentNr = 0;

    QLineEdit *m_nr = nullptr;
    QLineEdit *m_bezeichnung = nullptr;
    QLineEdit *m_inhaltsstoffe = nullptr;
    NumberField *m_mindestbestand = nullptr;
    QLineEdit *m_chargenNr = nullptr;
    QLineEdit *m_lieferant = nullptr;
    NumberField *m_ekPreis = nullptr;
    NumberField *m_preis = nullptr;
    QLabel *m_bestand = nullptr;
    QLabel *m_warning = nullptr;
    ChoiceBox *m_unit = nullptr;
    QLineEdit *m_hersteller = nullptr;
    QLineEdit *m_herstellerArtNr = nullptr;
    NumberField *m_empfVkPreis = nullptr;
    QLineEdit *m_ceKennzeichen = nullptr;
    NumberField *m_kassenzuschuss = nullptr;
    NumberField *m_mwstSatz = nullptr;
    QButtonGroup *m_typ = nullptr;
    QButtonGroup *m_art = nullptr;
    QPlainTextEdit *m_zusatztext = nullptr;
    QTableWidget *m_partners = nullptr;
    QPushButton *m_partnersButton = nullptr;
    QToolButton *m_goodsButton = nullptr;
    QToolButton *m_journalButton = nullptr;
    QToolButton *m_vatButton = nullptr;
    QCheckBox *m_implantierbar = nullptr;
    QTableWidget *m_batches = nullptr;
    QCheckBox *m_allBatches = nullptr;
};

}
