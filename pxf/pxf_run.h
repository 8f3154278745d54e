#pragma once
// The state of one run of the transfer tool.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_tables.h"
#include "celldb/constants.h"
#include "celldb/outlines.h"
#include "platform/directory_lock.h"
#include "platform/files.h"
#include "console/console.h"
#include "pxf/command_line.h"

namespace pxf {

// Step numbers the trap tells apart.
enum PxfStep : int {
  kStepOther = 0,
  kStepOpenForReading = 1,  // a missing file is reported by its full name
  kStepDeleting = 2,        // a missing file is no error
  kStepReplacing = 3,       // a file that may not be replaced is named
};

struct PxfRun {
  console::Console* console = nullptr;
  CommandLine params;
  bool lesserCells = false;

  // Run flags; abortRequested lives in the console's frame state, where the
  // key poll sets it.
  bool pathError = false;
  bool majorError = false;
  bool cellListError = false;
  bool formMissing = false;
  bool constsMissing = false;
  // Another program holds the drawing: nothing was touched.
  bool drawingInUse = false;
  // A cell asked for was left out (not found, an unusable name or list
  // entry). The run ends as usual, but a script must not read it as success.
  bool cellsSkipped = false;
  bool declined = false;  // the operator would not have the destination cells replaced
  int cellsStored = 0;    // import: cells written to the destination drawing

  celldb::Catalogue catalogue;
  celldb::DrawingConstants constants;
  celldb::CellTables tables;

  // Held from before FORM.DBD is read until the run ends.
  platform::DirectoryLock drawingLock;
  // The PXF folder's: exclusive while an export writes it, shared while an
  // import reads it. None where it is the drawing's own folder.
  platform::DirectoryLock pxfFolderLock;
  // The files this run writes, put in place together (one flush) with the
  // catalogue or CELLS.REF that names them.
  platform::FileCommit commit;
  // Import: the outline parts of the cells stored, so the outlines need not
  // be read back.
  celldb::KnownOutlineParts outlineParts;

  // Export: the cells whose PXF file this run wrote, in order.
  std::vector<std::string> writtenNames;
  std::unordered_set<std::string> writtenSet;

  // Full name of the file a reading step is opening, for the trap's message.
  std::string fileInHand;

  bool Aborted() const { return console->frame.abortRequested; }
  void Abort() { console->frame.abortRequested = true; }
};

}  // namespace pxf
