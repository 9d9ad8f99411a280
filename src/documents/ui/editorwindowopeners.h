#pragma once
#include <functional>

class QWidget;

namespace velmo {

class TdmAllData;

// Windows that the document editor opens from its toolbar although they belong to subsystems above the
// documents (the material window of the stock keeping). The program hands them over once at start; an
// opener not handed over leaves its button without effect.
using EditorWindowOpener = std::function<void(QWidget *owner, TdmAllData &data)>;

void setMaterialWindowOpener(EditorWindowOpener opener);
bool hasMaterialWindowOpener();
// Opens the material window; false when none was handed over.
bool openMaterialWindowFromEditor(QWidget *owner, TdmAllData &data);

}
