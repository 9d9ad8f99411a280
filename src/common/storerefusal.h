#pragma once
#include <stdexcept>

namespace velmo {

// A row a check refused before anything was written (a missing value, a number another row has, a mistyped
// IBAN). It is no refusal of the database, so the update-error window does not ask about it: it goes on to
// the window that stores, which shows its message.
class StoreRefusal : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

}
