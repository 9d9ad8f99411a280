#pragma once
#include "masterdata/technicianstore.h"
#include "masterdata/ui/recordeditorwindow.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace velmo {

class ChoiceBox;
class DateField;
class StampFields;

// The technician editor "Techniker": one technician of TECHNIKER on the pages "Kopfdaten" (name,
// address, telephones), "Parameter" (department, targets, commission, dates, bank) and "Info" (birthday,
// note). Controls are named as given (`Krz`, `Vorname`, `Abteilung`, `SollUmsatzProMonat`,
// `Eintrittsdatum` …) or as their columns (`BANKNAME`, `BLZ`, `BANKKONTONR`).
//
// Opens on CurrentTechnikerNr (mode estOpen) or on a new technician (estNew). The technician reports are
// not part of the program yet: "Drucken" and its menu stay disabled.
class TfrmTechniker : public RecordEditorWindow
{
    Q_OBJECT

public:
    TfrmTechniker(TdmAllData &data, TEntryStatus mode, QWidget *parent = nullptr);
    ~TfrmTechniker() override;

    QString helpTopic() const override;

    // The technician as the fields hold it now (number 0 while new).
    TechnicianRecord editedRecord() const;

protected:
    int recordNr() const override { return m_record.nr; }
    bool showStored(int nr) override;
    void showEmpty() override;
    std::optional<MissingField> missingField() const override;
    void storeShown() override;
    void removeStored(int nr) override { m_store.remove(nr); }
    QWidget *firstField() const override;

private:
    QWidget *makeHeadPage();
    QWidget *makeParameterPage();
    QWidget *makeInfoPage();
    void makePrintMenu();
    void printRecord() override;
    void printCommission();
    void showRecord(const TechnicianRecord &record);

    TechnicianStore m_store;
    TechnicianRecord m_record;

    QLineEdit *m_nr = nullptr;
    QLineEdit *m_krz = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_vorname = nullptr;
    ChoiceBox *m_anrede = nullptr;
    QLineEdit *m_strasse = nullptr;
    QLineEdit *m_plz = nullptr;
    QLineEdit *m_ort = nullptr;
    QLineEdit *m_tel1 = nullptr;
    QLineEdit *m_tel2 = nullptr;
    QLineEdit *m_fax = nullptr;
    ChoiceBox *m_abteilung = nullptr;
    QDoubleSpinBox *m_sollUmsatz = nullptr;
    QDoubleSpinBox *m_provisionsfaktor = nullptr;
    QSpinBox *m_sollzeit = nullptr;
    QSpinBox *m_urlaubstage = nullptr;
    QSpinBox *m_fehlstunden = nullptr;
    DateField *m_eintritt = nullptr;
    DateField *m_austritt = nullptr;
    QLineEdit *m_bankname = nullptr;
    QLineEdit *m_blz = nullptr;
    QLineEdit *m_bankkontonr = nullptr;
    DateField *m_geburtstag = nullptr;
    QPlainTextEdit *m_infotext = nullptr;
    std::unique_ptr<StampFields> m_stamps;
};

}
