#pragma once

class QWidget;

namespace velmo {

class TdmAllData;

// Opens the material window "Material" modally (command 10012 "Material", and the document editor's
// "Material"). The caller offers it only when the right MATERIAL is not "00"; below "11" the window only
// shows. A window that cannot be opened (its lists cannot be read) reports why.
void openMaterialWindow(QWidget *owner, TdmAllData &data);

}
