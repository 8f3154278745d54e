#pragma once
// The .BPV and .CEL record files: reading into and writing from the tables.
#include <string>
#include <string_view>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_tables.h"
#include "celldb/form_limits.h"

namespace platform {
class FileCommit;
}

namespace celldb {

enum class CellFileStatus {
  kLoaded,
  kMissing,   // absent or empty; counts 0, loadedCell 0. Reading never deletes
              // or changes a file: a source drawing stays as it was.
  kTooLong,   // a list is longer than its limit under this FORM.DBD; tables not valid
  kTooLarge,  // longer than any file this FORM.DBD allows: refused unread; tables not valid
};

// The longest .BPV and .CEL files the tables of these limits can hold.
std::int64_t MaxGeometryFileBytes(const FormLimits& limits);
std::int64_t MaxRefsFileBytes(const FormLimits& limits);

struct CellFileRead {
  CellFileStatus status = CellFileStatus::kMissing;
  std::string fileName;  // dir + name + extension
  FormLimit exceeded = FormLimit::kBox;  // kTooLong: which limit the list is longer than
};

struct CellFileWritten {
  std::string fileName;    // dir + name + extension
  std::size_t length = 0;  // bytes written; 0 when no file was written
};

// Decoding and encoding of record file bytes (128-byte records of 64
// little-endian words); the file functions below are built on them.
// The decoders return kTooLong without storing any entry past the limit (the
// counts are then 0), and throw RunTimeError 62 when a list needs a record
// the bytes do not hold whole; bytes behind the last list are not looked at.
// EncodeRefs of an empty list is empty (no file is written for it).
CellFileStatus DecodeGeometry(std::string_view bytes, CellTables& t, FormLimit* exceeded);
std::string EncodeGeometry(const CellTables& t);
CellFileStatus DecodeRefs(std::string_view bytes, CellTables& t, int level, FormLimit* exceeded);
std::string EncodeRefs(const CellTables& t, int level);

// dir + catalogue name of `index` + ".BPV": fills the box, path and vertex
// tables. File errors throw RunTimeError; a name that is not a valid cell
// name throws 64 before any file is touched, an index outside 1 to count 9.
CellFileRead ReadCellGeometry(std::string_view dir, const Catalogue& cat, int index, CellTables& t);
// dir + name + ".CEL" into reference list `level`.
CellFileRead ReadCellRefs(std::string_view dir, const Catalogue& cat, int index, int level,
                          CellTables& t);
// The same two, reading through `buffer`, which keeps its memory from one
// file to the next: for a run that reads many cells, each file read into
// fresh memory costs a page fault every 4 KiB.
CellFileRead ReadCellGeometry(std::string_view dir, const Catalogue& cat, int index, CellTables& t,
                              std::vector<char>& buffer);
CellFileRead ReadCellRefs(std::string_view dir, const Catalogue& cat, int index, int level, CellTables& t,
                          std::vector<char>& buffer);

// Stores the counts in the entry and replaces dir + name + ".BPV"
// atomically. With a commit the file is staged there (tagged with `index`)
// and put in place by its Commit.
CellFileWritten WriteCellGeometry(std::string_view dir, Catalogue& cat, int index, const CellTables& t,
                                  platform::FileCommit* commit = nullptr);
// The same with `bytes`, EncodeGeometry (t) made before (on another thread,
// while the tables were not in use).
CellFileWritten WriteEncodedGeometry(std::string_view dir, Catalogue& cat, int index, const CellTables& t,
                                     std::string_view bytes, platform::FileCommit* commit = nullptr);
// Replaces dir + name + ".CEL" from list `level`; with no references the old
// file is deleted (when present) and none is written (length 0).
CellFileWritten WriteCellRefs(std::string_view dir, Catalogue& cat, int index, int level, const CellTables& t,
                              platform::FileCommit* commit = nullptr);

}  // namespace celldb
