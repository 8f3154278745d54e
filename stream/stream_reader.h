#pragma once
// Reads a Calma stream file record by record, from bytes held in memory (the
// whole file, mapped at open; copies of a reader share the bytes, and any
// number of them may read at once, one reader per thread). Offers the two aids
// for damaged or foreign files: the VAX filter, which drops the 2-byte length
// word such transfers leave after every 2048 bytes, and the skipping of zero
// words between records. Past the end of the file it delivers zero bytes, so
// a file cut short ends in the too-many-nulls condition, never in a hang.
//
// One pass over a file:
//
//   StreamReader r;
//   if (!OpenStream(r, "IN.CSF", vaxFilter)) { /* "CSF File Missing!" */ }
//   for (;;) {
//     RecordHeader h = ReadRecordHeader(r);
//     switch (h.recordType) { ... ReadInt16(r) ... SkipPayload(r, h.length) ... }
//     if (r.fatal) { /* the caller words r.condition, then shows h */ }
//   }
//
// A further pass calls RewindStream (or OpenStream again). No value read ever
// goes beyond its record when the lengths are honoured: ReadText, ReadXy and
// SkipPayload take the record length and consume exactly its payload.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/mapped_file.h"

#include "stream/real8.h"
#include "stream/records.h"

namespace stream {

enum class FatalCondition {
  kNone,
  kTooManyNulls,            // 128 zero words in a row
  kUnrecognizedRecordType,  // a record type above 60
  kDataTypeError,           // a data type above 6
};

struct RecordHeader {
  int length = 0;      // signed 16-bit, the 4 header bytes included
  int recordType = 0;  // 0 to 255 as read
  int dataType = 0;    // 0 to 255 as read
};

struct StreamReader {
  // The whole file. A copy of the reader reads the same bytes (on another
  // thread too) without copying them.
  std::string_view data;
  // What holds `data`: the mapped file, or the bytes the reader was given.
  std::shared_ptr<const platform::MappedFile> file;
  std::shared_ptr<const std::string> owned;
  std::size_t position = 0;  // next byte of the file
  bool vaxFilter = false;
  std::int64_t filterCount = 0;  // bytes delivered through the filter
  // Set by the first fatal condition of a pass and kept until the next pass;
  // the header that raised it is still returned.
  bool fatal = false;
  FatalCondition condition = FatalCondition::kNone;
};

// Maps the file and starts a pass. False when the file does not exist (its
// directory included) or is empty: the file counts as missing. Other failures
// (permission, I/O) throw platform::RunTimeError for the caller's trap.
bool OpenStream(StreamReader& r, std::string_view dosPath, bool vaxFilter);
// Starts a pass over bytes given in memory; the reader keeps them.
void OpenMemoryStream(StreamReader& r, std::string bytes, bool vaxFilter);
// True once the file was found cut short by another program while it was
// read: its lost part reads as zeros.
bool StreamChanged(const StreamReader& r);
// Starts a further pass from the first byte: filter count and fatal flag cleared.
void RewindStream(StreamReader& r);
void CloseStream(StreamReader& r);

// The next byte, through the VAX filter when it is on; 0 past the end.
std::uint8_t NextByte(StreamReader& r);

// Skips zero words, then reads length, record type and data type. Sets the
// fatal flag for 128 zero words in a row (one more word is consumed; the
// header is then length 0, type 0, data type 0, and nothing more is read), for
// a record type above 60 and for a data type above 6 (the header as read).
RecordHeader ReadRecordHeaderChecked(StreamReader& r);
inline RecordHeader ReadRecordHeader(StreamReader& r) {
  // Nearly every header follows its record at once and is sound: that case
  // is read here, in the caller's loop; every other goes the whole way.
  if (!r.vaxFilter && r.position + 4 <= r.data.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(r.data.data() + r.position);
    const auto word = static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
    if (word != 0 && p[2] <= kLastRecordType && p[3] <= kLastDataType) {
      r.position += 4;
      return {word, p[2], p[3]};
    }
  }
  return ReadRecordHeaderChecked(r);
}

std::int16_t ReadInt16Checked(StreamReader& r);
inline std::int16_t ReadInt16(StreamReader& r) {
  // The value of a LAYER or DATATYPE record of every element: read in place
  // when no filter stands between and the file holds it.
  if (!r.vaxFilter && r.position + 2 <= r.data.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(r.data.data() + r.position);
    r.position += 2;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
  }
  return ReadInt16Checked(r);
}
std::int32_t ReadInt32(StreamReader& r);
double ReadReal8(StreamReader& r);
// The payload of a text record (length minus 4 bytes), less one trailing zero.
std::string ReadText(StreamReader& r, int recordLength);
// Consumes length minus 4 bytes (nothing when the length is 4 or less).
void SkipPayloadFiltered(StreamReader& r, int recordLength);
inline void SkipPayload(StreamReader& r, int recordLength) {
  if (r.vaxFilter) {
    SkipPayloadFiltered(r, recordLength);
  } else if (recordLength > 4) {
    r.position += static_cast<std::size_t>(recordLength - 4);
  }
}
// The points of an XY record: keeps the first maxPoints whole points in xs and
// ys, consumes the rest of the payload (further points and a broken last
// point alike) and returns the number of whole points the record holds.
int ReadXy(StreamReader& r, int recordLength, int maxPoints, std::int32_t* xs, std::int32_t* ys);

// The number of 128-byte blocks of the file read so far (the first counts from
// the start), for a progress bar against BlockCount.
std::int64_t BlocksRead(const StreamReader& r);
std::int64_t BlockCount(const StreamReader& r);
std::int64_t FileLength(const StreamReader& r);

}  // namespace stream
