#pragma once
// The state of one expander run: what the command line asked for, the
// drawing's tables, and the counts and totals on the screen.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_tables.h"
#include "celldb/constants.h"
#include "celldb/form_limits.h"
#include "console/console.h"
#include "platform/directory_lock.h"
#include "platform/files.h"
#include "sizer/command_line.h"
#include "sizer/offset_geometry.h"

namespace sizer {

// Step numbers: the expander's trap tells no steps apart.
enum SizerStep : int {
  kStepOther = 0,
};

struct SizerRun {
  console::Console* console = nullptr;
  std::string dir;  // prefix of the drawing's files: empty for the current directory

  SizerCommand command;
  std::int16_t layer = 0;
  float physicalDistance = 0;
  float distanceF = 0;
  std::int16_t distanceI = 0;

  // Held for the whole run: no other program reads or writes the drawing meanwhile.
  platform::DirectoryLock drawingLock;
  celldb::FormLimits limits;
  celldb::Catalogue catalogue;
  celldb::DrawingConstants constants;
  std::unique_ptr<celldb::CellTables> tables;
  std::unique_ptr<OutlineWork> work;

  int cellsToDo = 0;
  OffsetCounts counts;  // of the current cell
  float totalBoxesExpanded = 0;
  float totalPathsExpanded = 0;
  float totalPathsUnchanged = 0;

  // The rewritten .BPV files, put in place together when the loop ends;
  // staged holds the catalogue indices of the cells among them, with the
  // bytes of a named cell's rewrite, from which a cell named again is read.
  platform::FileCommit commit;
  std::map<int, std::string> staged;

  int cellsDone = 0;         // cells rewritten
  bool cellSkipped = false;  // some cell was missing, unreadable or refused, or named past the tenth
};

}  // namespace sizer
