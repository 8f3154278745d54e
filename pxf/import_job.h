#pragma once
// Import: PXF files from the source stored as cells of the destination drawing.
#include <string>

#include "pxf/pxf_run.h"

namespace pxf {

enum class ImportResult {
  kStored,
  kMissing,    // no file, a blank or unusable name, no header, a rank too high
  kNotStored,  // read but refused (a table full, a record that cannot be stored)
  kAborted,
};

// Jobs 3 and 4.
void ImportJob(PxfRun& run);
// Reads one PXF file and stores the cell.
ImportResult ImportCell(PxfRun& run, const std::string& name);
// Job 4: the named cell after the cells it places.
void ImportWithLesser(PxfRun& run, const std::string& name);

}  // namespace pxf
