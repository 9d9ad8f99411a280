#pragma once
#include "common/entrystatus.h"
#include "data/identifiers.h"

#include <QString>

class QWidget;

namespace velmo {

class TdmAllData;

// Opens the document editor of the kind modally: on a new document (estNew) or on the document `nr`
// (estOpen). Returns the number of the document shown last (empty when it was never stored).
QString openDocumentEditor(QWidget *owner, TdmAllData &data, TBelegType kind, TEntryStatus mode,
                           const QString &nr = QString());

}
