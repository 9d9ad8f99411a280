#pragma once
#include <QString>

class QWidget;

namespace velmo {

class TdmAllData;

// Opens the bundle editor "Jumbos" modally (command 10010, and from the document editor). The caller
// offers it only when the right JUMBOS is not "00"; below "11" the editor only reads. A database error
// is reported as a message.
void openJumbos(QWidget *owner, TdmAllData &data);

// The document editor's "als Jumbo übernehmen": asks for the bundle's name and group and makes a bundle
// of the document's positions (without combination rows). 0 when done or cancelled; -1 after a database
// error, which is shown.
int Beleg2Jumbo(QWidget *owner, TdmAllData &data, const QString &belegNr);

}
