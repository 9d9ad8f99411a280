#pragma once
#include <QString>
#include <initializer_list>
#include <optional>

namespace velmo {

// A field that must have a value before a record is stored: the control that holds it, the name the
// message uses and the value as typed.
struct RequiredField
{
    QString control;
    QString label;
    QString value;
};

struct MissingField
{
    QString control;
    QString message;  // "Das Feld <label> muß einen Wert haben."
};

// The first field, in the order given, whose value is empty or only blanks; none when all have values.
std::optional<MissingField> firstMissingField(std::initializer_list<RequiredField> fields);

}
