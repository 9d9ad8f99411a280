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

// What a user may do in one module, from its stored two-character value: the first character "1" =
// may read (open), the second "1" = may write (create, change, delete). Writing needs reading, so "01"
// and any malformed value allow nothing.
class Rights
{
public:
    Rights() = default;
    static Rights fromText(const QString &value);
    static Rights readOnly() { return Rights(true, false); }
    static Rights full() { return Rights(true, true); }

    bool canRead() const { return m_read; }
    bool canWrite() const { return m_write; }
    QString text() const;  // "00", "10" or "11"

    bool operator==(const Rights &other) const = default;

private:
    Rights(bool read, bool write) : m_read(read), m_write(write && read) {}
    bool m_read = false;
    bool m_write = false;
};

// The message for a change refused by the rights.
QString noWriteAccessMessage();

// Letters and appointments have no rights module of their own: they follow the master data's ("Stammdaten"),
// whose read right shows and prints them and whose write right changes them.
inline constexpr const char *kLettersAndAppointmentsModule = "STAMMDATEN";

// Rights per module, looked up by the module's key in any case.
class RightsReader
{
public:
    explicit RightsReader(const NameValueList &rights) : m_rights(rights) {}

    Rights rightsOf(const QString &module) const { return Rights::fromText(m_rights.value(module.toUpper())); }

private:
    const NameValueList &m_rights;
};

}
