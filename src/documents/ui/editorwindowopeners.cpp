/*
 * Keeps one process-wide material window opener in a function-local static, which is set from
 * outside and called on demand; an empty std::function means none was handed over.
 */
#include "documents/ui/editorwindowopeners.h"

namespace velmo {

namespace {

EditorWindowOpener &materialOpener()
{
    static EditorWindowOpener opener;
    return opener;
}

}

void setMaterialWindowOpener(EditorWindowOpener opener) { materialOpener() = std::move(opener); }

bool hasMaterialWindowOpener() { return bool(materialOpener()); }

bool openMaterialWindowFromEditor(QWidget *owner, TdmAllData &data)
{
    if (!materialOpener())
        return false;
    materialOpener()(owner, data);
    return true;
}

}
