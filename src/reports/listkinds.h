#pragma once
#include "data/listreports.h"
#include "reports/reportdocument.h"

#include <QString>

#include <span>

namespace velmo {

struct ListContext;

// What a list takes besides its kind (ListArguments), and so what is checked before it prints.
enum class ListTakes {
    Nothing,
    Period,          // from, to
    Alloys,          // from, to and at least one alloy in ids
    PriceList,       // number: a price list that is there
    Bundle,          // number: a bundle that is there
    Letter,          // number: a letter that is there
    Commission,      // from, to; number: a technician that is there, or 0 for every technician
};

// One printed list or journal: everything the program knows of it. A new list is a constant in
// data/reportkinds.h and one entry of listKinds() (reports/listkinds.cpp).
struct ListKind {
    int kind;                 // listkind::…
    const char *title;        // the report's title (print job, PDF name)
    const char *commandName;  // velmodental --print-pdf FILE --report NAME
    const char *printer;      // the option that chooses its printer
    const char *copies;       // the option of its copies; nullptr: one copy
    ReportDocument (*layout)(const ListContext &context, const ListArguments &arguments);
    ListTakes takes;
};

std::span<const ListKind> listKinds();
// nullptr when the kind is no list.
const ListKind *listKind(int kind);

}
