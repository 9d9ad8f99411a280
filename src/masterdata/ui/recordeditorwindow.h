#pragma once
#include "common/entrystatus.h"
#include "widgets/editorwindow.h"
#include "widgets/updateaction.h"
#include "common/requiredfields.h"

#include <optional>

class QTabWidget;

namespace velmo {

class TdmAllData;
struct TOpenRecordData;

// What the customer and technician editors have in common: they show one record of their table at a
// time, open on the current record or a new one, find records with the record search, store after
// checking the required fields, delete after the question, and are read only below the write right.
//
// The record kind supplies the hooks below; this class runs the commands and keeps the run's current
// number (CurrentKundenNr, CurrentTechnikerNr) on the record shown once it is stored.
class RecordEditorWindow : public EditorWindow
{
    Q_OBJECT

public:
    struct Kind
    {
        QString rightsModule;                  // "KUNDEN", "TECHNIKER"
        const TOpenRecordData *search;         // the record search definition
        int *currentNr;                        // the run's current number of this kind
        bool focusAfterCancelledSearch;        // show the first page and focus there also without a choice
    };

    RecordEditorWindow(TdmAllData &data, const Kind &kind, QWidget *parent = nullptr);

    bool isReadOnly() const { return m_readOnly; }

protected:
    // The record kind's part.
    virtual int recordNr() const = 0;                          // of the record shown; 0 while new
    virtual bool showStored(int nr) = 0;                       // false when there is no such record
    virtual void showEmpty() = 0;                              // a new empty record
    virtual std::optional<MissingField> missingField() const = 0;  // of the record as edited
    virtual void storeShown() = 0;                             // throws; recordNr() is the number afterwards
    virtual void removeStored(int nr) = 0;
    virtual QWidget *firstField() const = 0;                   // gets the focus on the first page

    // Called by the subclass once its pages exist: watches the fields for edits, applies the read-only
    // mode and shows the record the entry mode asks for.
    void finishSetUp(QTabWidget *pages, TEntryStatus mode);

    // Fills the fields without counting it as an edit; the record then has no changes.
    template <typename Fill>
    void showQuietly(Fill &&fill)
    {
        m_showing = true;
        fill();
        m_showing = false;
        setModified(false);
        rememberShownValues();
    }

    // The fields as shown now and when the record was shown: what the update-error window lists.
    QList<UpdateError::Field> changedFields() const { return changedControls(controlTexts(this), m_shownValues); }

    // Shows the page that holds the control and focuses it.
    void focusControl(const QString &objectName);
    QTabWidget *pages() const { return m_pages; }
    TdmAllData &data() { return m_data; }

    void newRecord() override;
    void openRecord() override { chooseRecord(); }
    void findRecord() override { chooseRecord(); }
    bool saveRecord() override;
    void deleteRecord() override;

private:
    void rememberShownValues();
    void chooseRecord();
    void startNewRecord();
    void focusFirstField();
    // The change check before another record is shown: false when the user cancelled (or saving failed).
    // Unsaved changes the user declined are taken back off the screen.
    bool leaveRecord();

    TdmAllData &m_data;
    Kind m_kind;
    QTabWidget *m_pages = nullptr;
    bool m_readOnly = false;
    ControlTexts m_shownValues;  // the fields as shown, for the update-error window
    bool m_showing = false;
};

}
