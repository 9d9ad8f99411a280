#pragma once
#include "common/entrystatus.h"

class QWidget;

namespace velmo {

class TdmAllData;

// How the main window opens the master-data windows. Each is shown modally and freed afterwards; the
// caller refreshes its lists when the call returns.

// The customer editor on customer `nr` (estOpen; 0: on CurrentKundenNr) or on a new customer (estNew).
// The caller checks the write right on KUNDEN before estNew ("Sie haben keinen Schreibzugriff auf diese
// Daten."). Afterwards CurrentKundenNr is the customer the editor last stored or chose (0 after a delete).
void openCustomerEditor(QWidget *owner, TdmAllData &data, TEntryStatus mode, int nr = 0);

// The same for technicians (TECHNIKER, CurrentTechnikerNr).
void openTechnicianEditor(QWidget *owner, TdmAllData &data, TEntryStatus mode, int nr = 0);

// The master-data commands that open a lookup-table window: 10001 "Abteilungen", 10002 "Anreden",
// 10003 "Arbeitsarten", 10006 "Kassen", 10007 "Zahnfarben", 10008 "Mengeneinheiten", 10009 "Titel".
bool isLookupTableCommand(int command);
// Opens the command's lookup-table window; does nothing for any other command.
void openLookupTable(QWidget *owner, TdmAllData &data, int command);

}
