#pragma once
#include "common/searchdefinitions.h"

namespace velmo::searchdefs {

// The record searches of the catalogue: bundles, material (catalogue group 1) and every catalogue item.
const TOpenRecordData &bundles();
const TOpenRecordData &material();
const TOpenRecordData &catalogueAllGroups();

}
