#pragma once
// Reading PXF text: the header wherever it stands, the records into the
// tables, and the names of the placed cells. Lines that are not markers are
// skipped. Reading past the end of the text throws RunTimeError 62.
//
// The reader says what it found as values; the program that runs it words
// them for its screen.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_tables.h"
#include "pxfformat/pxf_records.h"

namespace pxfformat {

// Nothing when the text holds no "=H" line.
std::optional<PxfHeader> ReadPxfHeader(std::string_view text);

// Why the records of a cell stopped being read before the end of the text.
enum class RecordStop {
  kNone,           // every record was read
  kTableFull,      // table `stopKind` of the FORM.DBD limits is full
  kBadReference,   // "=C" names a cell not in the catalogue (`placedName`), or
                   // its orientation value is outside 0 to 15
  kLayerZero,      // a box or path (`stopKind`) on layer 0 would end its list
  kOutOfRange,     // a value does not fit 16 bits, or a vertex count is negative
};

struct CellRecords {
  // Records read so far, by RecordKind: references, boxes, paths, vertices.
  std::int64_t counters[kRecordKinds] = {0, 0, 0, 0};
  RecordStop stop = RecordStop::kNone;
  RecordKind stopKind = kRefKind;  // kTableFull and kLayerZero: which kind
  std::string placedName;          // kBadReference: the name as read

  bool TableFull() const { return stop == RecordStop::kTableFull; }
  // A record that cannot be stored without breaking the cell files.
  bool Refused() const { return stop != RecordStop::kNone && stop != RecordStop::kTableFull; }
};

// Reads all records of one cell's text into the tables (boxes, paths and
// vertices; references into list `level`, placed cells looked up in `cat`).
// Reading stops at the first full table or refused record. A layer above 32
// is stored as read, after `onHighLayer` was called for it (may be empty),
// so a program can warn at the moment it is read.
void ReadPxfRecords(std::string_view text, const celldb::Catalogue& cat, celldb::CellTables& t, int level,
                    CellRecords& out, const std::function<void()>& onHighLayer);

// ReadPxfRecords without a catalogue, for a cell read before the cells it
// places are known (ahead of its turn, on another thread): each reference
// holds its orientation value alone, its placed cell's name the entry of
// `placedNames` in list order. A reference reading stops at is one whose
// value is out of range. `highLayer` tells whether a layer above 32 was read.
void ReadPxfRecordsUnplaced(std::string_view text, celldb::CellTables& t, int level, CellRecords& out,
                            std::vector<std::string>& placedNames, bool& highLayer);
// Then, once they are known, the placed cells' indices put into the list as
// ReadPxfRecords would have. False, the list half done, when a name is not
// in `cat`: the records must then be read again with it, to stop where
// ReadPxfRecords stops.
bool PlaceReferences(const celldb::Catalogue& cat, celldb::CellTables& t, int level,
                     const std::vector<std::string>& placedNames);

// The name after every "=C" marker, at most `limit` of them.
std::vector<std::string> CollectReferenceNames(std::string_view text, int limit);

}  // namespace pxfformat
