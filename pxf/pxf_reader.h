#pragma once
// Reading PXF text: the header wherever it stands, the records into the
// tables, and the names of the placed cells. Lines that are not markers are
// skipped. Reading past the end of the text throws RunTimeError 62.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_tables.h"
#include "pxf/pxf_records.h"

namespace pxf {

// Nothing when the text holds no "=H" line.
std::optional<PxfHeader> ReadPxfHeader(std::string_view text);

// Record kinds in the order their warning lines are shown.
enum RecordKind { kRefKind = 0, kBoxKind = 1, kPathKind = 2, kVertexKind = 3 };
inline constexpr char kKindLetters[4] = {'C', 'B', 'P', 'V'};

struct CellRecords {
  std::int64_t counters[4] = {0, 0, 0, 0};  // references, boxes, paths, vertices
  std::string fullLines[4];
  bool cellError = false;  // a table became full
  // A record that cannot be stored without breaking the files (a reference
  // to an unknown cell, layer 0, a value outside 16 bits): the message.
  std::string refusal;
};

// The header count of a kind.
std::int64_t HeaderCount(const PxfHeader& h, int kind);

// Reads all records of `cellName`'s text into the tables, references into
// list `level`, placed cells looked up in `cat`. `onLayerError` runs for each
// element whose layer is above 32 (it is stored as read).
void ReadPxfRecords(std::string_view text, const PxfHeader& header, std::string_view cellName,
                    const celldb::Catalogue& cat, celldb::CellTables& t, int level, CellRecords& out,
                    const std::function<void()>& onLayerError);

// The name after every "=C" marker, at most `limit` of them.
std::vector<std::string> CollectReferenceNames(std::string_view text, int limit);

// A read number as a 16-bit word: rounded half to even; false when it does
// not fit (or is not finite).
bool ToWord(double value, std::int16_t& word);
// A read number as a wide integer, rounded; non-finite values become a value
// far outside every range.
std::int64_t ToWide(double value);

}  // namespace pxf
