#pragma once
#include <QString>

namespace velmo {

// Opens a help topic, named as "velmodental.chm::/html/<page>.html". Every window's "Hilfe" goes
// through here. Until the help window exists the topic is only written to the trace log.
void showHelpTopic(const QString &topic);

}
