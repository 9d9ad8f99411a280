#include "common/options.h"

namespace velmo {

int OptionReader::readNumber(const QString &name) const
{
    bool ok = false;
    const int value = m_options.value(name).trimmed().toInt(&ok);
    if (ok)
        return value;
    return m_defaults.value(name).trimmed().toInt();
}

}
