#pragma once
#include "common/searchdefinitions.h"

namespace velmo::searchdefs {

// The record search of the letters.
const TOpenRecordData &letters();

}
