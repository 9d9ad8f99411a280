#pragma once
#include "widgets/editorwindow.h"
#include "letters/letterfill.h"
#include "letters/letterstore.h"

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace velmo {

class OptionalDateEdit;
class TdmAllData;
struct TOpenRecordData;

// The window "Briefe": writes, stores and deletes letters (BRIEFE) to customers and technicians.
// Fields `Bezeichnung`, `Absender`, `Adressat` (memo), `Betreff`, `Datum`, `Text` (memo) and the
// hidden `Nr`. Fill buttons beside them:
//   btnAbsender            the laboratory as sender
//   btnKundenadresse       "Kundenadresse": a customer's address as recipient
//   btnTechnikeradresse    "Technikeradresse": a technician's address as recipient
//   btnTextAusBriefen      "Text aus anderen Briefen auswählen"
//   btnTextvorlage         "Textvorlage auswählen"
// A chosen text is appended to the letter's text or replaces it, as the user answers.
// "Textvorlagen" (tbtnTextvorlagen) opens the window that keeps the text templates; "Drucken" stays
// disabled for now.
class TfrmBriefe : public EditorWindow
{
    Q_OBJECT

public:
    // Opens on the letter `aktBriefNr` with `openExisting`, otherwise (or when that letter does not
    // exist) on a new letter.
    TfrmBriefe(TdmAllData &data, bool openExisting, int aktBriefNr, QWidget *parent = nullptr);

    QString helpTopic() const override;
    // The letter as last loaded or stored (number 0 while it is new).
    const Letter &record() const { return m_record; }

protected:
    void newRecord() override;
    void openRecord() override { chooseLetter(); }
    bool saveRecord() override;
    void findRecord() override { chooseLetter(); }
    void deleteRecord() override;
    void printRecord() override;

private:
    QWidget *makeFields();
    QToolButton *makeFillButton(const QString &objectName, const QString &hint, const QIcon &icon,
                                void (TfrmBriefe::*fill)());
    Letter editedLetter() const;
    void showLetter(const Letter &letter);
    void startNewLetter();
    void chooseLetter();
    std::optional<int> search(const TOpenRecordData &definition);

    void fillSender();
    void fillCustomerAddress();
    void fillTechnicianAddress();
    void fillTextFromLetter();
    void fillTextFromTemplate();
    void offerText(const QString &chosen);

    TdmAllData &m_data;
    LetterStore m_store;
    bool m_readOnly = false;  // without the write right of the letters' module
    LetterFillSources m_sources;
    Letter m_record;

    QLineEdit *m_nr = nullptr;
    QLineEdit *m_bezeichnung = nullptr;
    QLineEdit *m_absender = nullptr;
    QPlainTextEdit *m_adressat = nullptr;
    QLineEdit *m_betreff = nullptr;
    OptionalDateEdit *m_datum = nullptr;
    QPlainTextEdit *m_text = nullptr;
};

}
