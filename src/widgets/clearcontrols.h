#pragma once
#include <QString>

class QWidget;

namespace velmo {

// Empties the controls of a group: edits and memos, combo boxes (no selection for a fixed list,
// empty text for an editable one), pictures, check boxes and spin boxes. Controls whose name occurs
// in `exclusions` are left alone; inside nested groups nothing is excluded.
void clearControls(QWidget *group, const QString &exclusions = QString());

}
