#pragma once
// The state of one stream export run: the job parameters the dialogue sets,
// the drawing's tables, the stream being written, counters and run flags.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_tables.h"
#include "celldb/constants.h"
#include "celldb/form_limits.h"
#include "celldb/vertex_chain.h"
#include "console/console.h"
#include "platform/directory_lock.h"
#include "stream/stream_writer.h"
#include "strmout/scaled_values.h"

namespace strmout {

// Step numbers the trap tells apart.
enum StrmoutStep : int {
  kStepOther = 0,
  kStepFormLimits = 1,
  kStepCatalogue = 2,
  kStepConstants = 3,
  kStepWriting = 4,  // the stream file
  kStepCellFile = 5,  // a cell's .BPV or .CEL: a file not read whole is named, the run goes on
};

struct JobParameters {
  std::string libraryName;
  std::string drawingPath;
  std::string streamName;
  std::string unitName = "um";
  double calmaUnitsPerUnit = 1000;
  float dravUnitsPerUnit = 4;
  bool standardUnits = false;
  float scaleFactor = 0;
  std::int16_t relocatedLayer = 0;
  std::int16_t datatype = 0;
  std::vector<std::string> namedCells;
  bool addLesserCells = false;
  bool printing = false;
  bool pausing = true;
};

struct StructureCounts {
  std::int16_t boundaries = 0;
  std::int16_t paths = 0;
  std::int16_t srefs = 0;
};

struct StrmoutRun {
  console::Console* console = nullptr;
  JobParameters job;
  std::unordered_set<std::string> namedSet;  // job.namedCells, for lookups

  celldb::FormLimits limits;
  celldb::Catalogue catalogue;
  celldb::DrawingConstants constants;
  std::unique_ptr<celldb::CellTables> tables;

  platform::DirectoryLock drawingLock;  // shared: the drawing is only read
  platform::FileNameLock streamFileLock;  // no other run writes the stream file meanwhile
  stream::StreamWriter writer;
  std::array<std::int16_t, 12> stamp{};  // BGNLIB and every BGNSTR

  StructureCounts counts;  // of the structure being written
  float totalBoundaries = 0;
  float totalPaths = 0;
  float totalSrefs = 0;
  bool messageShown = false;     // a check message for this structure
  std::string reportCellName;    // of the structure being written
  bool nameLinePrinted = false;  // the report line with the name alone is out

  // Lesser cell list on screen and printer.
  int lesserRow = 6;
  int lesserPlace = 0;
  std::string lesserPrinterLine;

  bool missingFile = false;
  std::string missingFileName;
  // An element or reference could not be written: the file is complete but
  // lacks it, so the run must not report success.
  bool elementRefused = false;
  std::int64_t streamLength = 0;
  int structuresWritten = 0;
  ScaledValues scaled;         // coordinates and widths rounded in scaling
  bool nothingToWrite = false;  // not one structure: no file written

  bool Aborted() const { return console->frame.abortRequested; }
  bool Stopping() const { return Aborted() || missingFile; }
};

}  // namespace strmout
