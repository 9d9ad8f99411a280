#pragma once
#include <QString>

namespace velmo {

// One entry of a list the editors choose from: the number stored in the record and the text shown.
struct Choice
{
    int nr = 0;
    QString text;
};

}
