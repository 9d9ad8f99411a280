#pragma once

class QWidget;

namespace velmo {

class TdmAllData;

// Opens the service window "Leistungen" modally (command 10013, and from the document editor). The
// caller offers the command only when the right LEISTUNGEN is not "00"; below "11" the window only reads.
// A window that cannot be opened (its lists cannot be read) reports why.
void openCatalogue(QWidget *owner, TdmAllData &data);

}
