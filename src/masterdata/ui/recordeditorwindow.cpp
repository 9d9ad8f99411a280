/*
 * Implements the shared command flow of the customer and technician editors. The subclass builds
 * its pages and then calls finishSetUp. From then on New, Open, Find, Save and Delete run here and
 * call back into the subclass hooks. m_showing, set by showQuietly, keeps fills made by the
 * program from marking the record modified. m_shownValues keeps a snapshot that the update-error
 * window compares with the current fields. *m_kind.currentNr is the run's current number: it is
 * updated after storing, choosing and deleting a record.
 */
#include "common/runvalues.h"
#include "masterdata/ui/recordeditorwindow.h"
#include "common/messages.h"
#include "widgets/sounds.h"
#include "widgets/simplesearch.h"
#include "data/recordvalues.h"
#include "widgets/recordfields.h"

#include <QTabWidget>

namespace velmo {

RecordEditorWindow::RecordEditorWindow(TdmAllData &data, const Kind &kind, QWidget *parent)
    : EditorWindow(parent), m_data(data), m_kind(kind)
{
}

void RecordEditorWindow::finishSetUp(QTabWidget *pages, TEntryStatus mode)
{
    m_pages = pages;
    setContent(pages);
    setPages(pages);
    // Edits made while m_showing is set come from showQuietly filling the fields, and they must
    // not count as changes.
    watchFieldEdits(pages, this, [this] {
        if (!m_showing)
            markModified();
    });

    m_readOnly = !run().rightsOf(m_kind.rightsModule).canWrite();
    if (m_readOnly) {
        setCommandEnabled(New, false);
        setCommandEnabled(Save, false);
        setCommandEnabled(Delete, false);
        makeFieldsReadOnly(pages);
    }

    const int current = *m_kind.currentNr;
    // The editor falls back to an empty record for estNew, for a current number of 0 or less, and
    // when that record no longer loads.
    if (mode != TEntryStatus::estOpen || current <= 0 || !showStored(current))
        showEmpty();
    focusFirstField();
}

void RecordEditorWindow::focusFirstField()
{
    m_pages->setCurrentIndex(0);
    firstField()->setFocus();
}

void RecordEditorWindow::focusControl(const QString &objectName)
{
    auto *control = m_pages->findChild<QWidget *>(objectName);
    if (!control)
        return;
    // The tab is chosen whose page contains the control, so focusing a field on a hidden page
    // brings that page forward.
    for (int page = 0; page < m_pages->count(); ++page) {
        if (m_pages->widget(page)->isAncestorOf(control))
            m_pages->setCurrentIndex(page);
    }
    control->setFocus();
}

void RecordEditorWindow::startNewRecord()
{
    showEmpty();
    focusFirstField();
}

bool RecordEditorWindow::leaveRecord()
{
    // Modified is read before the question, because answering it changes the flag. After the
    // question the record is reloaded, or emptied when it was new, so declined edits leave the
    // screen.
    const bool hadChanges = isModified();
    if (!askToSavePendingChanges())
        return false;
    if (hadChanges) {
        const int nr = recordNr();
        if (nr <= 0 || !showStored(nr))
            showEmpty();
    }
    return true;
}

void RecordEditorWindow::newRecord()
{
    if (leaveRecord())
        startNewRecord();
}

void RecordEditorWindow::chooseRecord()
{
    if (!leaveRecord())
        return;
    // modalResult 1 means a record was chosen, and value holds its number. The current number only
    // moves when that record actually loads.
    const SearchResult chosen = ShowSimpleSearch(this, m_data, *m_kind.search);
    const bool wasChosen = chosen.modalResult == 1;
    if (wasChosen && showStored(int(chosen.value)))
        *m_kind.currentNr = int(chosen.value);
    if (wasChosen || m_kind.focusAfterCancelledSearch)
        focusFirstField();
}

void RecordEditorWindow::rememberShownValues()
{
    m_shownValues = controlTexts(this);
}

bool RecordEditorWindow::saveRecord()
{
    if (m_readOnly)
        return false;
    if (const std::optional<MissingField> missing = missingField()) {
        showInformation(missing->message);
        focusControl(missing->control);
        return false;
    }
    // The database may refuse the row: the update-error window offers to store it again; Cancel keeps the
    // record on screen with its changes.
    if (!storeOrAskOnUpdateError(recordNr() > 0 ? TUpdateKind::ukModify : TUpdateKind::ukInsert, [this] { storeShown(); },
                                 [this] { return changedFields(); }))
        return false;
    // storeShown has set recordNr() to the stored number, which is the new one after an insert.
    const int nr = recordNr();
    *m_kind.currentNr = nr;
    showStored(nr);  // with the stamps the store wrote
    return true;
}

void RecordEditorWindow::deleteRecord()
{
    playSound(Sound::Siren);
    // Both "Nein" and "Abbrechen" leave the record as it is.
    if (askConfirmation(QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?"),
                        BtnYes | BtnNo | BtnCancel)
        != Answer::Yes)
        return;
    const int nr = recordNr();
    // A record never stored is only cleared. The current number is reset only when it pointed at
    // the deleted record.
    if (nr > 0) {
        if (!storeOrAskOnUpdateError(TUpdateKind::ukDelete, [this, nr] { removeStored(nr); },
                                     [this] { return changedFields(); }))
            return;
        if (*m_kind.currentNr == nr)
            *m_kind.currentNr = 0;
    }
    startNewRecord();
}

}
