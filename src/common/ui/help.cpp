/*
 * Writes a non-empty topic to the trace log and ignores an empty one.
 */
#include "common/ui/help.h"
#include "common/trace.h"

namespace velmo {

void showHelpTopic(const QString &topic)
{
    if (!topic.isEmpty())
        trace(QStringLiteral("Help: ") + topic);
}

}
