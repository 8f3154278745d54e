#pragma once
// Export: internal cells of the source drawing to PXF files at the destination.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_commit.h"

#include "pxf/pxf_run.h"

namespace pxf {

// Jobs 1 and 2.
void ExportJob(PxfRun& run);
// A cell's PXF file, formatted and written to its temporary ahead of its
// turn on another thread; without a file, the cell is left to its turn.
struct FormattedAhead {
  platform::PreparedFile file;
  std::size_t length = 0;
};

// Writes one PXF file; reads the cell's files itself, references into `level`.
// `ahead`, when given, is asked for the file made ahead once the cell's turn
// has come (its step line shown, the keys polled).
void WritePxfCell(PxfRun& run, const std::string& name, int level,
                  const std::function<std::optional<FormattedAhead>()>& ahead = {});
// Job 2 with lesser cells: every cell after the cells it places.
void ExportWithLesser(PxfRun& run, const std::string& name);

}  // namespace pxf
