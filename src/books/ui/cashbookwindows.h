#pragma once
#include "common/entrystatus.h"

#include <QDate>

class QWidget;

namespace velmo {

class TdmAllData;

// The cash book's windows as the main window opens them.

// The entry window "Kassenbuch", modal: estNew for a new entry, estOpen on entry `satzNr`. Commits when it
// closes. True when the window stored or deleted an entry (the list then needs a refresh).
// "Drucken" there offers the period `from` … `to` first.
bool openCashBookEntry(QWidget *owner, TdmAllData &data, TEntryStatus mode, int satzNr = -1, const QDate &from = {},
                       const QDate &to = {});

// "Löschen" of the main window's cash-book page, after its question: deletes entry `satzNr`. A database
// error is not shown there, only traced; the refreshed list then still shows the entry. True when the entry
// was deleted.
bool deleteCashBookEntry(TdmAllData &data, int satzNr);

}
