#pragma once
// The PXF files of the converted structures: each staged in its turn, all
// put in place together.
#include <exception>
#include <string>

#include "platform/files.h"
#include "strmin/strmin_run.h"

namespace strmin {

// The PXF file of a structure converted ahead of its turn, written (to
// `dosPath`) on the thread that converted it, or what stopped its writing
// (shown in its turn).
struct PreparedPxf {
  platform::PreparedFile file;
  std::exception_ptr error;
};
PreparedPxf PreparePxfFile(const std::string& dosPath, std::string_view text);

// Writes `text` as the replacement of destination + DOS name + ".PXF" of the
// structure the pass is at (or stages the file written ahead); a file of
// that name is replaced only by CommitPxfFiles. False (after a message
// naming the file) when it could not be written.
bool WritePxfFile(StrminRun& run, std::string_view text, PreparedPxf* ahead = nullptr);

// Puts every PXF file written so far in place; a file that cannot be made
// durable keeps its old version, with a message, and is not counted as made.
void CommitPxfFiles(StrminRun& run);

}  // namespace strmin
