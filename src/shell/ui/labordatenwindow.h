#pragma once
#include "widgets/updateaction.h"
#include "shell/labordatenstore.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

namespace velmo {

class DatevSettingsPage;
class DunningSettingsPage;
class RadioGroup;
class TdmAllData;

// The window "Labordaten": the laboratory's name and address, logo, footer texts, conformity and
// payment texts and mail settings — the one row of LABORDATEN — and the DATEV page (its own table). Controls are named after their columns
// (`NAME`, `STRASSE`, `FUSSNOTE1OBEN`, `SMTPPASSWORD` …). "OK" stores and closes, "Abbrechen" closes
// without storing.
class TfrmLabordaten : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmLabordaten(TdmAllData &data, QWidget *parent = nullptr);
    ~TfrmLabordaten() override;

    // The data as the controls hold it now.
    LaborDaten editedData() const;

    void accept() override; // "OK": stores; a failure is shown and the window stays open

private:
    QWidget *makeLaborPage();
    QWidget *makeLogoPage();
    QWidget *makeFooterPage();
    QWidget *makeTextsPage();
    QWidget *makeMailPage();
    QWidget *makeEInvoicePage();

    void showData(const LaborDaten &data);
    void showLogo();
    void loadLogo();
    void generatePaymentTerms(bool withTargetDate);

    LaborDatenStore m_store;
    LaborDaten m_loaded;
    ControlTexts m_shownTexts;  // the controls as loaded, for the update-error window
    QByteArray m_logo;

    QTabWidget *m_pages = nullptr;
    DunningSettingsPage *m_dunning = nullptr;  // "Mahnwesen", stored in tables of its own
    QLineEdit *m_laborId = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_strasse = nullptr;
    QLineEdit *m_plz = nullptr;
    QLineEdit *m_ort = nullptr;
    QLineEdit *m_herstellerOrt = nullptr;
    QComboBox *m_xmlVersion = nullptr;
    QLabel *m_logoPicture = nullptr;
    QCheckBox *m_logoStretch = nullptr;
    std::array<QLineEdit *, 12> m_footers{};
    QPlainTextEdit *m_konfSatz = nullptr;
    QLineEdit *m_registrierNr = nullptr;
    QLineEdit *m_verantwortlicher = nullptr;
    QLineEdit *m_verantwortlichFunktion = nullptr;
    QLineEdit *m_skontoSatz = nullptr;
    QPlainTextEdit *m_zahlungsbedingungen = nullptr;
    QLineEdit *m_smtpServer = nullptr;
    QLineEdit *m_smtpUser = nullptr;
    QLineEdit *m_smtpPassword = nullptr;
    QLabel *m_smtpPasswordNote = nullptr;
    QSpinBox *m_smtpPort = nullptr;
    QSpinBox *m_smtpTimeout = nullptr;
    QLineEdit *m_email = nullptr;
    RadioGroup *m_smtpSsl = nullptr;
    RadioGroup *m_smtpTls = nullptr;
    RadioGroup *m_smtpAuth = nullptr;
    QLineEdit *m_ustIdNr = nullptr;
    QLineEdit *m_steuerNr = nullptr;
    QLineEdit *m_iban = nullptr;
    QLineEdit *m_bic = nullptr;
    QLineEdit *m_bank = nullptr;
    QCheckBox *m_eRechnungEinbetten = nullptr;
    QCheckBox *m_giroCode = nullptr;
    DatevSettingsPage *m_datev = nullptr;  // the page "DATEV"
};

}
