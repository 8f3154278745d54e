#pragma once
// The PXF file of one converted structure: its records in element order,
// then the header.
#include <string>

#include "strmin/strmin_run.h"

namespace strmin {

// The text of the finished structure `run.structure`.
std::string FormatStructure(const StrminRun& run);

// Writes it as destination + DOS name + ".PXF", replacing a file of that
// name only once the new one is complete. False (after a message naming the
// file) when it could not be written.
bool WritePxfFile(StrminRun& run);

}  // namespace strmin
