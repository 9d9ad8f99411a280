/*
 * Builds the letter window on the stack and runs it modally; it is destroyed when the function
 * returns.
 */
#include "letters/ui/letterwindows.h"
#include "letters/ui/lettereditor.h"

namespace velmo {

void openLetterEditor(QWidget *owner, TdmAllData &data, bool openExisting, int letterNr)
{
    TfrmBriefe window(data, openExisting, letterNr, owner);
    window.exec();
}

}
