#pragma once
// The state of one stream import run: the dialogue's answers, the reading
// state, the structure table, the element and structure state of the
// conversion pass and the results.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/directory_lock.h"
#include "platform/files.h"
#include "pxfformat/pxf_writer.h"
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

// A point in DRAV units, as the PXF writer takes it.
using Point = pxfformat::PxfPoint;

// A float count raised by one a time, as the run's totals are, raised by
// `ones` at once: exact up to 2^24, where adding one no longer changes it.
inline float AddOnes(float total, int ones) {
  const double sum = static_cast<double>(total) + ones;
  return static_cast<float>(sum < 16777216.0 ? sum : 16777216.0);
}

struct ElementState {
  int elementKind = 0;  // 0 none, 1 boundary or path, 2 reference, 3 array
  bool isPath = false;
  int pathSign = 1;
  std::int16_t pathWidth = 0;
  int placement = 0;
  std::vector<Point> points;
  std::string refName;
  std::int16_t columns = 0, rows = 0;
  UnheldElement unheld;
};

// Which parts of the element and layer state a structure has set since it
// started; a structure converted ahead of its turn (on another thread) is
// only good if it never read a part it had not set, since that part's value
// is whatever the structures before it left.
enum StateSet : unsigned {
  kKindSet = 1 << 0,
  kIsPathSet = 1 << 1,
  kPathSignSet = 1 << 2,
  kPlacementSet = 1 << 3,
  kLayerSet = 1 << 4,  // layerRejected
  kDravLayerSet = 1 << 5,
  kDatatypeSet = 1 << 6,
  kPointsSet = 1 << 7,
  kWidthSet = 1 << 8,
  kRefNameSet = 1 << 9,
  kColRowSet = 1 << 10,
};

// A structure being converted ahead of its turn: nothing is shown or
// printed, and anything that would be (a message, a warning, a fatal
// record, a read of state the structure did not set) spoils the result, so
// the structure is converted again in its turn.
struct Speculation {
  bool on = false;
  bool spoiled = false;
  unsigned set = 0;             // StateSet bits
  bool assumedNoElement = false;  // an ENDEL came before any element began
};

struct StructureOutput {
  bool skipStructure = true;
  int tableIndex = 0;
  std::string dosName;
  int rank = 1;
  std::array<int, 4> counts = {0, 0, 0, 0};
  bool extentSet = false;
  std::array<std::int16_t, 4> extent = {0, 0, 0, 0};
  // The records so far, in element order; the header follows at the end.
  pxfformat::PxfTextWriter writer;
  std::vector<Point> pathPoints;  // the points kept of a path that reached the vertex limit
  std::string reportLine;      // the report line being built
  ValueChecks values;  // coordinates and widths limited or rounded
  ValueChecks pendingValues;  // of the element being read: counted when it is written
  UnheldCounts unheld = {};     // what the drawing cannot hold, so far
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
  LayerState layer;
  ElementState element;
  Speculation speculation;
  StructureOutput structure;
  RunResults results;
  std::string lastLookedUp;  // for the abort line
  bool pathError = false;
  bool namingFailed = false;
  bool writeFailed = false;
  bool askedNotFound = false;  // a structure the operator named is not in the stream file
  bool cellsMissing = false;  // a placed structure is in neither the stream file nor the destination
  bool duplicateStructures = false;  // a structure name came twice: the later one was not converted
  bool countersChanged = false;  // the counter panel is behind the counts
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
