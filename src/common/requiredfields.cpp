/*
 * Checks the required fields in the given order and reports the first blank one, with the control
 * to focus and a message naming its label.
 */
#include "common/requiredfields.h"

namespace velmo {

std::optional<MissingField> firstMissingField(std::initializer_list<RequiredField> fields)
{
    for (const RequiredField &field : fields) {
        if (field.value.trimmed().isEmpty())
            return MissingField{field.control,
                                QStringLiteral("Das Feld %1 muß einen Wert haben.").arg(field.label)};
    }
    return std::nullopt;
}

}
