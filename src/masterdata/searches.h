#pragma once
#include "common/searchdefinitions.h"

namespace velmo::searchdefs {

// The record searches of the master data.
const TOpenRecordData &customers();
const TOpenRecordData &technicians();

}
