/*
 * Opens the bundle editor modally, and makes a bundle of a document after asking for its name and
 * group. A caught error is shown as a message and is not passed on to the caller.
 */
#include "catalogue/ui/jumbowindows.h"
#include "common/runvalues.h"
#include "catalogue/jumbostore.h"
#include "catalogue/ui/jumboeditor.h"
#include "catalogue/ui/jumbofromdocument.h"
#include "common/messages.h"
#include "data/fb/error.h"

#include <QApplication>
#include <QCursor>

namespace velmo {

void openJumbos(QWidget *owner, TdmAllData &data)
{
    try {
        // The window lives on the stack for the modal loop and is destroyed when exec() returns.
        TfrmJumbos window(data, owner);
        window.exec();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

int Beleg2Jumbo(QWidget *owner, TdmAllData &data, const QString &belegNr)
{
    // A new bundle is a change of the bundles: it needs their write right, whatever the document allows.
    if (!run().rightsOf(QStringLiteral("JUMBOS")).canWrite()) {
        showWarning(noWriteAccessMessage());
        return -1;
    }
    JumboStore store(data);
    try {
        TfrmRechnung2Jumbo dialog(JumboStore::documentKindName(belegNr), store.groups(), ColumnLengths::of(data), owner);
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        // The wait cursor covers only the creation; a cancelled dialog returns 0 without touching
        // the store.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        store.createFromDocument(belegNr, dialog.bezeichnung(), dialog.grpNr());
        QApplication::restoreOverrideCursor();
        return 0;
    } catch (const fb::Error &e) {
        // The cursor is restored only if it is set, because the error may come before it was set,
        // for example from store.groups().
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        showError(QStringLiteral("Es ist ein DatenbankFehler mit folgender Nachricht aufgetreten:\r\r%1\r\r"
                                 "Fehlernummer: %2")
                      .arg(e.message())
                      .arg(e.gdsCode()));
        return -1;
    }
}

}
