#pragma once

class QWidget;

namespace velmo {

class TdmAllData;

// The letters page's "Neu" (openExisting false) and "Öffnen" (openExisting true, letterNr = the
// selected letter's NR): shows the window "Briefe" modally and frees it when it closes.
void openLetterEditor(QWidget *owner, TdmAllData &data, bool openExisting, int letterNr = 0);

}
