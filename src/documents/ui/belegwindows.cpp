/*
 * Runs the document editor modally and gives back the number of the document it showed last.
 */
#include "documents/ui/belegwindows.h"

#include "documents/ui/belegwindow.h"

namespace velmo {

QString openDocumentEditor(QWidget *owner, TdmAllData &data, TBelegType kind, TEntryStatus mode, const QString &nr)
{
    TfrmBelege editor(data, kind, owner);
    // A number that cannot be opened ends the call at once with an empty result, and the editor is
    // never shown.
    if (mode == TEntryStatus::estOpen && !nr.isEmpty() && !editor.openDocument(nr))
        return {};
    editor.setWindowState(editor.windowState() | Qt::WindowMaximized);
    editor.exec();
    return editor.currentNr();
}

}
