#pragma once
// Export: internal cells of the source drawing to PXF files at the destination.
#include <string>

#include "pxf/pxf_run.h"

namespace pxf {

// Jobs 1 and 2.
void ExportJob(PxfRun& run);
// Writes one PXF file; reads the cell's files itself, references into `level`.
void WritePxfCell(PxfRun& run, const std::string& name, int level);
// Job 2 with lesser cells: every cell after the cells it places.
void ExportWithLesser(PxfRun& run, const std::string& name);

}  // namespace pxf
