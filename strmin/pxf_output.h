#pragma once
// The PXF file of one converted structure: its records in element order,
// then the header.
#include <exception>
#include <string>

#include "platform/files.h"
#include "strmin/strmin_run.h"

namespace strmin {

// The text of the finished structure `run.structure`: its records, then
// the header. The text stays in the structure's writer, valid until its
// next structure starts.
std::string_view FormatStructure(StrminRun& run);

// The PXF file of a structure converted ahead of its turn, written on the
// thread that converted it, or what stopped its writing (shown in its turn).
struct PreparedPxf {
  platform::PreparedFile file;
  std::exception_ptr error;
};
PreparedPxf PreparePxfFile(StrminRun& run);

// Writes it as the replacement of destination + DOS name + ".PXF" (or stages
// the file written ahead); a file of that name is replaced only by
// CommitPxfFiles. False (after a message naming the file) when it could not
// be written.
bool WritePxfFile(StrminRun& run, PreparedPxf* ahead = nullptr);

// Puts every PXF file written so far in place; a file that cannot be made
// durable keeps its old version, with a message, and is not counted as made.
void CommitPxfFiles(StrminRun& run);

}  // namespace strmin
