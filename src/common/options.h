#pragma once
#include "common/namevaluelist.h"

namespace velmo {

// Reads a user's options, falling back to the default options for numbers.
class OptionReader
{
public:
    OptionReader(const NameValueList &options, const NameValueList &defaults)
        : m_options(options), m_defaults(defaults) {}

    bool readSwitch(const QString &name) const { return m_options.value(name) == QLatin1String("1"); }
    QString readText(const QString &name) const { return m_options.value(name); }
    // The value as an integer; missing or not a number: the default options' value (0 when that fails too).
    int readNumber(const QString &name) const;
    // 1 = preview, 2 = print directly.
    int previewOrPrint() const { return readSwitch(QStringLiteral("PrintPreview")) ? 1 : 2; }

private:
    const NameValueList &m_options;
    const NameValueList &m_defaults;
};

// Rights per module: two characters, the first "1" = may read, the second "1" = may write.
class RightsReader
{
public:
    explicit RightsReader(const NameValueList &rights) : m_rights(rights) {}

    QString readRights(const QString &module) const { return m_rights.value(module.toUpper()); }
    bool mayRead(const QString &module) const { return readRights(module).startsWith(QLatin1Char('1')); }
    bool mayWrite(const QString &module) const { return readRights(module) == QLatin1String("11"); }
    // Rights values compare as texts: "10" and "11" are above "00".
    bool rightsAbove(const QString &module, const QString &threshold) const
    {
        return readRights(module) > threshold;
    }

private:
    const NameValueList &m_rights;
};

}
