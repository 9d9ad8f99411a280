#pragma once
#include "common/searchdefinitions.h"

namespace velmo::searchdefs {

// The record search of the text templates.
const TOpenRecordData &textTemplates();

}
