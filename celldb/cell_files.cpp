/*
 * Moves boxes, paths, vertices and cell references between the in-memory tables and files of
 * 128-byte records. A read takes the cell's name from the catalogue, clears the target counts,
 * fetches the bytes under a size cap and lets DecodeList walk them through a RecordCursor. A write
 * encodes the lists into a zeroed buffer, then replaces the file at once or stages it in a
 * FileCommit. The catalogue must be filled first, since both ways go through EntryFor. Table
 * entries are numbered from 1, so a table of size n holds n - 1 of them.
 */
#include "celldb/cell_files.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/number_form.h"
#include "platform/run_time_error.h"

namespace celldb {
namespace {

// 64 words. Nine boxes of 7 words use 63 of them, twelve paths of 5 use 60, and sixteen vertices
// or references of 4 use all 64.
constexpr std::size_t kRecordBytes = 128;

// The bytes are joined low first as unsigned values, so neither is sign-extended; the sign appears
// only in the last cast. FB FF becomes 0xFFFB, which is -5.
std::int16_t WordAt(const unsigned char* p, int word) {
  auto lo = static_cast<unsigned>(p[2 * word]);
  auto hi = static_cast<unsigned>(p[2 * word + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

// Hands out the records of a file one after the other. A record the reader
// needs that the file does not hold whole is reading past the end (62).
class RecordCursor {
 public:
  // Only a view is kept, so the bytes must outlive the cursor and the pointers Next hands out.
  explicit RecordCursor(std::string_view bytes) : bytes_(bytes) {}
  const unsigned char* Next() {
    // The whole record must be there: with 300 bytes two calls succeed, and the third needs 384
    // and throws.
    if ((next_ + 1) * kRecordBytes > bytes_.size()) {
      platform::ThrowRunTimeError(platform::kInputPastEnd, "record file ends inside a list");
    }
    return reinterpret_cast<const unsigned char*>(bytes_.data()) + kRecordBytes * next_++;
  }

 private:
  std::string_view bytes_;
  std::size_t next_ = 0;
};

// Reads one list starting at a fresh record: slots until the first whose
// word 0 is 0. A list with more entries than `limit` is refused before any
// entry past the table is stored. Returns the count, or -1 when too long.
template <typename Store>
int DecodeList(RecordCursor& cursor, int slotsPerRecord, int wordsPerSlot, int limit, Store store) {
  // k counts the entries and is also the table index of the latest one; s counts slots and runs on
  // across records.
  const unsigned char* record = nullptr;
  int k = 0;
  for (int s = 0;; ++s) {
    // A full record does not end a list. After 9 boxes, s = 9 fetches a second record, whose first
    // slot holds the closing zero; if the file stops before that record, Next throws.
    if (s % slotsPerRecord == 0) record = cursor.Next();
    // The offset is in bytes: box slot s = 10 is slot 1 of its record, at byte 14. Words behind
    // the last slot are passed over.
    const unsigned char* slot = record + 2 * wordsPerSlot * (s % slotsPerRecord);
    if (WordAt(slot, 0) == 0) return k;
    // Counting comes before storing, so with limit 2 a third entry returns -1 while the table
    // holds two. A limit of 0 or -1 still accepts an empty list, which has returned above.
    if (++k > limit) return -1;
    store(k, slot);
  }
}

// The extra 1 makes room for the closing zero slot: 0 to 8 boxes take one record, 9 take two.
// EncodeList, EncodeGeometry and the size caps all rely on this same count.
std::size_t RecordsFor(int entries, int slotsPerRecord) {
  return static_cast<std::size_t>(entries / slotsPerRecord + 1);
}

// Packs `n` entries into records of `slotsPerRecord` slots; the buffer is
// zero already, so the closing zero slot (a whole record when the last one is
// full) and the words behind the slots need no writing.
template <typename Words>
void EncodeList(std::string& out, std::size_t& record, int n, int slotsPerRecord, int wordsPerSlot,
                Words words) {
  // Slot by slot through the records, little-endian words straight into the buffer.
  char* recordStart = out.data() + record * kRecordBytes;
  int slot = 0;
  for (int k = 1; k <= n; ++k) {
    // Seven words is the widest entry, a box. The callback must fill the first wordsPerSlot words,
    // since the array is not cleared.
    std::int16_t w[7];
    words(k, w);
    char* p = recordStart + 2 * wordsPerSlot * slot;
    for (int i = 0; i < wordsPerSlot; ++i) {
      // Going through the unsigned type keeps the sign out of the shift: -5 is 0xFFFB and is
      // stored as FB FF.
      const auto bits = static_cast<std::uint16_t>(w[i]);
      p[2 * i] = static_cast<char>(bits & 0xFF);
      p[2 * i + 1] = static_cast<char>(bits >> 8);
    }
    // After a full last record this points at the next one, which RecordsFor has counted and which
    // stays zero as the end mark.
    if (++slot == slotsPerRecord) {
      slot = 0;
      recordStart += kRecordBytes;
    }
  }
  // Moves the caller's position past this list, closing record included, so that the next list
  // starts at a fresh record.
  record += RecordsFor(n, slotsPerRecord);
}

template <typename Table>
void CheckCount(int n, const Table& table) {
  // Entries use indexes 1 to n, so n must stay below the size: a table of 256 takes up to 255.
  // Count 0 passes even for a table of size 0.
  if (n < 0 || (n > 0 && static_cast<std::size_t>(n) >= table.size())) {
    platform::ThrowRunTimeError(platform::kSubscriptOutOfRange, "list count beyond its table");
  }
}

const CatalogueEntry& EntryFor(const Catalogue& cat, int index) {
  // count is a public member that could exceed the array's range; the third test keeps the index
  // inside the 256 slots whatever it says.
  if (index < 1 || index > cat.count || index > kMaxCatalogueCells) {
    platform::ThrowRunTimeError(platform::kSubscriptOutOfRange, "catalogue index " + std::to_string(index));
  }
  const CatalogueEntry& e = cat.slots[index];
  // The name is part of a file name: never let it reach outside the directory.
  if (!IsValidCellName(e.name)) platform::ThrowRunTimeError(platform::kBadFileName, e.name);
  return e;
}

// Levels count from 0, unlike table entries and catalogue indexes.
void CheckLevel(const CellTables& t, int level) {
  if (level < 0 || static_cast<std::size_t>(level) >= t.refLists.size()) {
    platform::ThrowRunTimeError(platform::kSubscriptOutOfRange, "reference level " + std::to_string(level));
  }
}

// Reads one record file for the readers below: kLoaded when `bytes` holds
// it, kMissing when it is absent or empty, kTooLarge when it is longer than
// maxBytes (then it is not read); `buffer` is kept from file to file.
CellFileStatus ReadRecordBytes(const std::string& fileName, std::int64_t maxBytes, std::vector<char>& buffer,
                               std::string_view& bytes) {
  switch (platform::ReadFileIfPresentInto(fileName, buffer, bytes, maxBytes)) {
    // An empty file counts as missing. Geometry without entries still takes three zero records,
    // 384 bytes, so EncodeGeometry never yields one.
    case platform::FileRead::kRead: return bytes.empty() ? CellFileStatus::kMissing : CellFileStatus::kLoaded;
    case platform::FileRead::kMissing: return CellFileStatus::kMissing;
    case platform::FileRead::kTooLarge: break;
  }
  return CellFileStatus::kTooLarge;
}

}  // namespace

CellFileStatus DecodeGeometry(std::string_view bytes, CellTables& t, FormLimit* exceeded) {
  t.nBoxes = t.nPaths = t.nVertices = 0;
  RecordCursor cursor(bytes);
  // Takes back the counts of lists already decoded, so entries left in the tables are not seen as
  // valid. The caller may pass null for exceeded.
  auto tooLong = [&](FormLimit which) {
    t.nBoxes = t.nPaths = t.nVertices = 0;
    t.loadedCell = 0;
    if (exceeded) *exceeded = which;
    return CellFileStatus::kTooLong;
  };
  // The smaller of the form's limit and the table's last index applies: with limit 150 and a table
  // of size 101, box 101 is refused.
  int n = DecodeList(cursor, 9, 7, std::min<int>(t.limits.box, static_cast<int>(t.boxes.size()) - 1),
                     [&](int k, const unsigned char* p) {
                       BoxRecord& b = t.boxes[k];
                       b = {WordAt(p, 0), WordAt(p, 1), WordAt(p, 2), WordAt(p, 3),
                            WordAt(p, 4), WordAt(p, 5), WordAt(p, 6)};
                     });
  if (n < 0) return tooLong(FormLimit::kBox);
  t.nBoxes = n;
  // The same cursor goes on, so the paths start in the record after the one that closed the boxes:
  // with 9 boxes in records 0 and 1, in record 2.
  n = DecodeList(cursor, 12, 5, std::min<int>(t.limits.path, static_cast<int>(t.paths.size()) - 1),
                 [&](int k, const unsigned char* p) {
                   t.paths[k] = {WordAt(p, 0), WordAt(p, 1), WordAt(p, 2),
                                                           WordAt(p, 3), WordAt(p, 4)};
                 });
  if (n < 0) return tooLong(FormLimit::kPath);
  t.nPaths = n;
  n = DecodeList(cursor, 16, 4, std::min<int>(t.limits.vtx, static_cast<int>(t.vertices.size()) - 1),
                 [&](int k, const unsigned char* p) {
                   t.vertices[k] = {WordAt(p, 0), WordAt(p, 1), WordAt(p, 2),
                                                              WordAt(p, 3)};
                 });
  if (n < 0) return tooLong(FormLimit::kVtx);
  t.nVertices = n;
  return CellFileStatus::kLoaded;
}

std::string EncodeGeometry(const CellTables& t) {
  // The counts are checked first because the callbacks below index the tables without a check.
  CheckCount(t.nBoxes, t.boxes);
  CheckCount(t.nPaths, t.paths);
  CheckCount(t.nVertices, t.vertices);
  // For 10 boxes, 3 paths and 16 vertices this is 2 + 1 + 2 = 5 records, 640 bytes. EncodeList
  // writes into the buffer without enlarging it, so the sum must cover all three lists.
  std::size_t records = RecordsFor(t.nBoxes, 9) + RecordsFor(t.nPaths, 12) + RecordsFor(t.nVertices, 16);
  std::string out(records * kRecordBytes, '\0');
  std::size_t record = 0;
  // The order boxes, paths, vertices and the order of words in each entry must match
  // DecodeGeometry, as nothing in the file labels them.
  EncodeList(out, record, t.nBoxes, 9, 7, [&](int k, std::int16_t* w) {
    const BoxRecord& b = t.boxes[k];
    w[0] = b.layerWord; w[1] = b.maskHigh; w[2] = b.maskLow;
    w[3] = b.x1; w[4] = b.y1; w[5] = b.x2; w[6] = b.y2;
  });
  EncodeList(out, record, t.nPaths, 12, 5, [&](int k, std::int16_t* w) {
    const PathRecord& p = t.paths[k];
    w[0] = p.layerWord; w[1] = p.maskHigh; w[2] = p.maskLow; w[3] = p.width; w[4] = p.firstVertex;
  });
  EncodeList(out, record, t.nVertices, 16, 4, [&](int k, std::int16_t* w) {
    const VertexRecord& v = t.vertices[k];
    w[0] = v.pathNo; w[1] = v.x; w[2] = v.y; w[3] = v.next;
  });
  return out;
}

CellFileStatus DecodeRefs(std::string_view bytes, CellTables& t, int level, FormLimit* exceeded) {
  CheckLevel(t, level);
  auto& list = t.refLists[level];
  // Stays 0 if the list turns out too long or the decoding throws.
  list.count = 0;
  RecordCursor cursor(bytes);
  int n = DecodeList(cursor, 16, 4, std::min<int>(t.limits.cell, static_cast<int>(list.refs.size()) - 1),
                     [&](int k, const unsigned char* p) {
                       list.refs[k] = {WordAt(p, 0), WordAt(p, 1), WordAt(p, 2),
                                                                 WordAt(p, 3)};
                     });
  if (n < 0) {
    if (exceeded) *exceeded = FormLimit::kCell;
    return CellFileStatus::kTooLong;
  }
  list.count = n;
  return CellFileStatus::kLoaded;
}

std::string EncodeRefs(const CellTables& t, int level) {
  CheckLevel(t, level);
  const auto& list = t.refLists[level];
  CheckCount(list.count, list.refs);
  // WriteCellRefs takes the empty string as the sign to delete the file.
  if (list.count == 0) return {};
  std::string out(RecordsFor(list.count, 16) * kRecordBytes, '\0');
  std::size_t record = 0;
  EncodeList(out, record, list.count, 16, 4, [&](int k, std::int16_t* w) {
    const CellRefRecord& r = list.refs[k];
    w[0] = r.refWord; w[1] = r.dx; w[2] = r.dy; w[3] = r.reserved;
  });
  return out;
}

// A negative limit is taken as 0, which still leaves one closing record per list. Limits of 100
// boxes, 50 paths and 200 vertices give 12 + 5 + 13 = 30 records, 3840 bytes.
std::int64_t MaxGeometryFileBytes(const FormLimits& limits) {
  return static_cast<std::int64_t>(RecordsFor(std::max<int>(limits.box, 0), 9) +
                                   RecordsFor(std::max<int>(limits.path, 0), 12) +
                                   RecordsFor(std::max<int>(limits.vtx, 0), 16)) *
         static_cast<std::int64_t>(kRecordBytes);
}

std::int64_t MaxRefsFileBytes(const FormLimits& limits) {
  return static_cast<std::int64_t>(RecordsFor(std::max<int>(limits.cell, 0), 16)) *
         static_cast<std::int64_t>(kRecordBytes);
}

CellFileRead ReadCellGeometry(std::string_view dir, const Catalogue& cat, int index, CellTables& t) {
  std::vector<char> buffer;
  return ReadCellGeometry(dir, cat, index, t, buffer);
}

CellFileRead ReadCellRefs(std::string_view dir, const Catalogue& cat, int index, int level,
                          CellTables& t) {
  std::vector<char> buffer;
  return ReadCellRefs(dir, cat, index, level, t, buffer);
}

CellFileRead ReadCellGeometry(std::string_view dir, const Catalogue& cat, int index, CellTables& t,
                              std::vector<char>& buffer) {
  const CatalogueEntry& e = EntryFor(cat, index);
  CellFileRead result;
  // dir is joined as it stands, so it must end in its own separator.
  result.fileName = std::string(dir) + e.name + ".BPV";
  t.nBoxes = t.nPaths = t.nVertices = 0;
  // Cleared before the file is touched, so a missing file, a refusal or a throw from here on
  // leaves no cell marked as loaded.
  t.loadedCell = 0;
  std::string_view bytes;
  result.status = ReadRecordBytes(result.fileName, MaxGeometryFileBytes(t.limits), buffer, bytes);
  if (result.status != CellFileStatus::kLoaded) return result;
  result.status = DecodeGeometry(bytes, t, &result.exceeded);
  t.loadedCell = result.status == CellFileStatus::kLoaded ? index : 0;
  return result;
}

CellFileRead ReadCellRefs(std::string_view dir, const Catalogue& cat, int index, int level, CellTables& t,
                          std::vector<char>& buffer) {
  const CatalogueEntry& e = EntryFor(cat, index);
  // Must come before refLists is indexed by level below.
  CheckLevel(t, level);
  CellFileRead result;
  result.fileName = std::string(dir) + e.name + ".CEL";
  // A missing file therefore leaves an empty list, matching the writer, which keeps no file for a
  // cell without references.
  t.refLists[level].count = 0;
  std::string_view bytes;
  result.status = ReadRecordBytes(result.fileName, MaxRefsFileBytes(t.limits), buffer, bytes);
  if (result.status != CellFileStatus::kLoaded) return result;
  result.status = DecodeRefs(bytes, t, level, &result.exceeded);
  return result;
}

CellFileWritten WriteCellGeometry(std::string_view dir, Catalogue& cat, int index, const CellTables& t,
                                  platform::FileCommit* commit) {
  (void)EntryFor(cat, index);  // a bad index is refused before anything is encoded
  // EncodeGeometry runs before the call is entered, so a count beyond its table throws while the
  // catalogue entry is still unchanged.
  return WriteEncodedGeometry(dir, cat, index, t, EncodeGeometry(t), commit);
}

CellFileWritten WriteEncodedGeometry(std::string_view dir, Catalogue& cat, int index, const CellTables& t,
                                     std::string_view bytes, platform::FileCommit* commit) {
  const CatalogueEntry& checked = EntryFor(cat, index);
  CatalogueEntry& e = cat.slots[index];
  // The counts come from t, not from bytes, so t must still hold what the bytes were encoded from.
  // Only the entry in memory changes here; WriteCatalogue puts it on disk.
  e.boxCount = static_cast<std::int16_t>(t.nBoxes);
  e.pathCount = static_cast<std::int16_t>(t.nPaths);
  e.vertexCount = static_cast<std::int16_t>(t.nVertices);
  CellFileWritten written{std::string(dir) + checked.name + ".BPV", bytes.size()};
  if (commit != nullptr) {
    commit->Stage(written.fileName, bytes, index);
  } else {
    platform::ReplaceFile(written.fileName, bytes);
  }
  return written;
}

CellFileWritten WriteCellRefs(std::string_view dir, Catalogue& cat, int index, int level, const CellTables& t,
                              platform::FileCommit* commit) {
  const CatalogueEntry& e = EntryFor(cat, index);
  // Encoding comes first: a bad level or count throws before a file is replaced, deleted or
  // staged. The entry's refCount is not set here.
  std::string bytes = EncodeRefs(t, level);
  CellFileWritten written{std::string(dir) + e.name + ".CEL", 0};
  // The old file has to go, or a later ReadCellRefs would bring its references back.
  if (bytes.empty()) {
    if (commit != nullptr) {
      commit->StageDelete(written.fileName, index);
    } else {
      platform::DeleteFileIfPresent(written.fileName);
    }
    return written;
  }
  if (commit != nullptr) {
    commit->Stage(written.fileName, bytes, index);
  } else {
    platform::ReplaceFile(written.fileName, bytes);
  }
  written.length = bytes.size();
  return written;
}

}  // namespace celldb
