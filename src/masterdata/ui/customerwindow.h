#pragma once
#include "masterdata/customerstore.h"
#include "masterdata/ui/recordeditorwindow.h"

#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace velmo {

class ChoiceBox;
class DateField;
class StampFields;

// The customer editor "Kunden": one customer of KUNDEN on the pages "Daten" (address, telephones,
// KZV and dentist numbers), "Parameter" (bank, default price list, payment terms) and "Info" (birthday,
// note, picture). Controls are named as the columns or as given (`Krz`, `Anrede`, `Tel1`,
// `PreisLstGesetzlich`, `Skonto`, `Photo`, `btnBild` …).
//
// Opens on CurrentKundenNr (mode estOpen) or on a new customer (estNew). Reports and revenue windows
// are not part of the program yet: "Drucken" and its menu stay disabled.
// The customer's open invoices ("Offen: 120,00 € in 2 Rechnungen") come from the program's services (payments
// are a subsystem above the master data); without them the window says nothing.

class TfrmKunden : public RecordEditorWindow
{
    Q_OBJECT

public:
    TfrmKunden(TdmAllData &data, TEntryStatus mode, QWidget *parent = nullptr);
    ~TfrmKunden() override;

    QString helpTopic() const override;

    // The customer as the fields hold it now (number 0 while new).
    CustomerRecord editedRecord() const;

    // What "&Bild" does once a file is chosen: loads the picture into the record (an edit). A file that
    // holds no readable picture is refused with a message; false then.
    bool loadPhoto(const QString &fileName);

protected:
    int recordNr() const override { return m_record.nr; }
    bool showStored(int nr) override;
    void showEmpty() override;
    std::optional<MissingField> missingField() const override;
    void storeShown() override;
    void removeStored(int nr) override { m_store.remove(nr); }
    QWidget *firstField() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeDataPage();
    QWidget *makeParameterPage();
    QWidget *makeInfoPage();
    void makePrintMenu();
    void printRecord() override;
    void showRecord(const CustomerRecord &record);
    void showPhoto();
    void choosePhotoFile();

    CustomerStore m_store;
    CustomerRecord m_record;
    QByteArray m_photo;

    QLineEdit *m_nr = nullptr;
    QLineEdit *m_krz = nullptr;
    ChoiceBox *m_anrede = nullptr;
    ChoiceBox *m_titel = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_strasse = nullptr;
    QLineEdit *m_plz = nullptr;
    QLineEdit *m_ort = nullptr;
    QLineEdit *m_land = nullptr;
    QLineEdit *m_tel1 = nullptr;
    QLineEdit *m_tel2 = nullptr;
    QLineEdit *m_tel3 = nullptr;
    QLineEdit *m_tel4 = nullptr;
    QLineEdit *m_fax = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_kzvnr = nullptr;
    QLineEdit *m_zanr = nullptr;
    ChoiceBox *m_abrbereich = nullptr;
    QLineEdit *m_blz = nullptr;
    QLineEdit *m_iban = nullptr;
    QLineEdit *m_bic = nullptr;
    QLineEdit *m_kontonr = nullptr;
    QLineEdit *m_bank = nullptr;
    ChoiceBox *m_preisliste = nullptr;
    QDoubleSpinBox *m_skonto = nullptr;
    QSpinBox *m_zahlungsziel = nullptr;
    QSpinBox *m_debitorKonto = nullptr;
    QCheckBox *m_keineMahnungen = nullptr;
    DateField *m_geburtstag = nullptr;
    QPlainTextEdit *m_infotext = nullptr;
    QLabel *m_photoView = nullptr;
    QLabel *m_openAmount = nullptr;
    std::unique_ptr<StampFields> m_stamps;
};

}
