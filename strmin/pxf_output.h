#pragma once
// The PXF file of one converted structure: its records in element order,
// then the header.
#include <string>

#include "strmin/strmin_run.h"

namespace strmin {

// The text of the finished structure `run.structure`: its records, then
// the header. The text stays in the structure's writer, valid until its
// next structure starts.
std::string_view FormatStructure(StrminRun& run);

// Writes it as the replacement of destination + DOS name + ".PXF"; a file
// of that name is replaced only by CommitPxfFiles. False (after a message
// naming the file) when it could not be written.
bool WritePxfFile(StrminRun& run);

// Puts every PXF file written so far in place; a file that cannot be made
// durable keeps its old version, with a message, and is not counted as made.
void CommitPxfFiles(StrminRun& run);

}  // namespace strmin
