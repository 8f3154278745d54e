#pragma once
// The state of one stream import run: the dialogue's answers, the reading
// state, the structure table, the carry and the structure the conversion
// pass is at, and the results.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/directory_lock.h"
#include "platform/files.h"
#include "strmin/pxf_text.h"
#include "strmin/carry.h"
#include "strmin/selections.h"
#include "strmin/structure_table.h"
#include "strmin/value_checks.h"
#include "strmin/unheld.h"

namespace strmin {

// Step numbers the trap tells apart.
enum StrminStep : int {
  kStepOther = 0,
  kStepProbing = 1,  // probing a PXF file already present: a missing file is no error
  kStepWriting = 2,  // writing a PXF file: the caller names the file and the error
};

// Per-structure limits, in the order boxes, polygons and paths, vertices,
// placements.
inline constexpr std::array<int, 4> kLimits = {4680, 4095, 32766, 4095};
enum CountKind { kBoxes = 0, kPaths = 1, kVertices = 2, kPlacements = 3 };
inline constexpr int kMaxPoints = 201;

struct JobParameters {
  std::string destPath;    // ends in "\" unless empty or ending in ":"
  std::string streamName;  // without ".CSF", upper case
  // The file read: streamName + ".CSF", or the name exactly as typed when
  // only that file exists (ringo.gds, ../lib/cells.gds2).
  std::string streamFile;
  double dravUnitsPerUnit = 4;
  bool vaxFilter = false;
  bool replaceExisting = false;
};

// Where a pass stands in the library: between structures, after a BGNSTR,
// or inside a named structure.
enum class Place { kOutside, kBegun, kNamed };

struct ReadingState {
  Place place = Place::kOutside;
  std::string placeName;  // the named structure open
  bool fatal = false;
  int passNumber = 1;
  double calmaPerDrav = 1;
  double userUnitsPerCalma = 0;
  std::string libraryName;
};

// Where the records a hierarchy pass uses start, found by the first whole
// pass, so that the further passes need not read everything again.
struct HierarchyReplay {
  std::vector<std::size_t> starts;
  bool complete = false;
};

struct HierarchyState {
  bool anotherPass = false;
  int currentRank = 1;
  std::string currentName;
  int currentIndex = 0;
  bool processed = false;
  bool tableFull = false;  // the 1000th name arrived: the run stops
};

// A float count raised by one a time, as the run's totals are, raised by
// `ones` at once: exact up to 2^24, where adding one no longer changes it.
inline float AddOnes(float total, int ones) {
  const double sum = static_cast<double>(total) + ones;
  return static_cast<float>(sum < 16777216.0 ? sum : 16777216.0);
}

// The structure the conversion pass is at: what its counter row and its
// report line show.
struct StructureTurn {
  int tableIndex = 0;
  std::string dosName;
  int rank = 1;
  std::string reportLine;  // begun at its start, printed before its first warning or with its counts
};

struct RunResults {
  int filesMade = 0;
  std::array<float, 4> totals = {0, 0, 0, 0};
  std::array<int, 4> maxima = {0, 0, 0, 0};
  int highestRank = 0;
  UnheldCounts unheld = {};
};

struct StrminRun {
  console::Console* console = nullptr;
  JobParameters params;
  Selections selections;
  ReadingState reading;
  HierarchyState hierarchy;
  HierarchyReplay hierarchyReplay;
  StructureTable table;
  Carry carry;  // what the structures converted so far leave for the next
  StructureTurn structure;
  PxfFileText pxfText;  // the PXF file of the structure converted on this thread
  std::vector<char> conversionSeen;  // by entry: the conversion pass has come to its first structure
  RunResults results;
  std::string lastLookedUp;  // for the abort line
  bool writeFailed = false;
  bool askedNotFound = false;  // a structure the operator named is not in the stream file
  bool cellsMissing = false;  // a placed structure is in neither the stream file nor the destination
  bool duplicateStructures = false;  // a structure name came twice: the later one was not converted
  ValueChecks values;  // of every structure converted so far
  // The PXF files finished so far, put in place together (one flush for the
  // run) at the end of the conversion or of an abort.
  // The destination's, held from before it is looked into until the end.
  platform::DirectoryLock pxfFolderLock;
  std::unique_ptr<platform::FileCommit> pxfFiles;  // a PXF file could not be written: the run fails
};

// The 32-bit copy of the units value that headers and the report show.
inline float UnitsSingle(const StrminRun& run) { return static_cast<float>(run.params.dravUnitsPerUnit); }

}  // namespace strmin
