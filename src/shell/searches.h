#pragma once
#include "common/searchdefinitions.h"

namespace velmo::searchdefs {

// The record search of the users.
const TOpenRecordData &users();

}
