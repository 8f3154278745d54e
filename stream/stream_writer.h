#pragma once
// Writes a Calma stream file: record headers and values, big-endian, moved in
// 128-byte blocks and padded at the end with zero blocks to a whole number of
// 2048-byte units. The bytes collect in memory and reach the file in pieces of
// 64 KiB or more, so the number of write calls follows the file's size, not
// its records. A file is written through the platform's atomic replacement:
// an old file of the name stays whole until the new one is complete.
//
//   StreamWriter w;
//   OpenStream(w, "OUT.CSF");          // or OpenMemoryStream(w)
//   PutInt16Record(w, RecordType::kHeader, 3);
//   ...
//   PutNoDataRecord(w, RecordType::kEndLib);
//   std::int64_t length = CloseStream(w);  // padded length in bytes
//
// File failures throw platform::RunTimeError (61 disk full, 76 path, ...) for
// the caller's error trap; the temporary file is then removed.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "stream/real8.h"
#include "stream/records.h"

namespace stream {

struct StreamWriter {
  std::unique_ptr<platform::AtomicFileWriter> file;  // null: the stream stays in `bytes`
  std::string bytes;           // bytes not yet handed to the file (all of them in memory)
  std::int64_t byteCount = 0;  // bytes put since OpenStream, padding included after CloseStream
  bool open = false;
};

// Starts a stream file at dosPath (replacing one of that name when closed).
void OpenStream(StreamWriter& w, std::string_view dosPath);
// Starts a stream kept in memory: after CloseStream, w.bytes is the whole file.
void OpenMemoryStream(StreamWriter& w);

// The values of a record, after its header. Lengths count the 4 header bytes.
void PutRecordHeader(StreamWriter& w, int length, RecordType type, DataType dataType);
void PutInt16(StreamWriter& w, std::int16_t value);
// A coordinate or width already multiplied by the scale: rounded to the
// nearest integer, a half to the even neighbour. The caller keeps it within
// the 32-bit range (FitsInt32); beyond it the value is held at the limit.
void PutInt32(StreamWriter& w, double scaledValue);
void PutReal8(StreamWriter& w, double value);
void PutReal8Bytes(StreamWriter& w, const Real8Bytes& bytes);
// The characters, then one zero byte when their number is odd.
void PutText(StreamWriter& w, std::string_view text);

// Whole records.
void PutNoDataRecord(StreamWriter& w, RecordType type);
void PutInt16Record(StreamWriter& w, RecordType type, std::int16_t value);
void PutInt16Record(StreamWriter& w, RecordType type, std::span<const std::int16_t> values);
void PutBitArrayRecord(StreamWriter& w, RecordType type, std::uint16_t bits);
void PutInt32Record(StreamWriter& w, RecordType type, double scaledValue);
void PutReal8Record(StreamWriter& w, RecordType type, double value);
void PutTextRecord(StreamWriter& w, RecordType type, std::string_view text);
// An XY record of n points (at most 4095), each x then y, already scaled.
void PutXyRecord(StreamWriter& w, std::span<const double> xs, std::span<const double> ys);
// The same from values already rounded (ScaleToInt32).
void PutXyRecord(StreamWriter& w, std::span<const std::int32_t> xs, std::span<const std::int32_t> ys);
void PutInt32Value(StreamWriter& w, std::int32_t value);

// The start of a boundary or path element: its BOUNDARY or PATH record, then
// LAYER and DATATYPE, written in one piece.
void PutElementStart(StreamWriter& w, RecordType kind, std::int16_t layer, std::int16_t datatype);

// Whole records composed elsewhere (a structure converted on another
// thread into a stream of its own), put as they are; `records` ends where a
// record ends. A large piece goes to the file without a copy.
void PutRecords(StreamWriter& w, std::string_view records);

// Records composed in place by a caller that writes many of one shape: each
// stores its value big-endian at p and returns the place after it; the bytes
// then go in with PutRecords.
inline char* StoreInt16(char* p, std::int16_t value) {
  auto v = static_cast<std::uint16_t>(value);
  if constexpr (std::endian::native == std::endian::little) v = static_cast<std::uint16_t>((v << 8) | (v >> 8));
  std::memcpy(p, &v, 2);
  return p + 2;
}
inline char* StoreInt32(char* p, std::int32_t value) {
  auto v = static_cast<std::uint32_t>(value);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
  return p + 4;
}
inline char* StoreRecordHeader(char* p, int length, RecordType type, DataType dataType) {
  p = StoreInt16(p, static_cast<std::int16_t>(length));
  p[0] = static_cast<char>(type);
  p[1] = static_cast<char>(dataType);
  return p + 2;
}

// Record length of a text record (pad byte included).
int TextRecordLength(std::string_view text);
// True when a scaled value rounds to a 32-bit signed integer.
bool FitsInt32(double scaledValue);
// value times scale, rounded to the nearest integer (a half to the even
// neighbour) into `out`; false when that leaves the 32-bit range.
inline bool ScaleToInt32(double value, double scale, std::int32_t& out) {
  // Below 2^51 adding and taking away 1.5 * 2^52 leaves the integer the
  // default rounding chose (the build never reassociates floating point);
  // anything larger is out of range anyway.
  constexpr double kShift = 6755399441055744.0;
  const double v = value * scale;
  if (!(v > -2147483648.5 && v < 2147483647.5)) {
    if (v == -2147483648.5) {  // the half goes to the even neighbour, in range
      out = -2147483647 - 1;
      return true;
    }
    return false;
  }
  out = static_cast<std::int32_t>((v + kShift) - kShift);
  return true;
}

// Writes the last block (even when it holds no byte) and zero blocks up to a
// multiple of 16, then completes the file. Returns the file's length.
std::int64_t CloseStream(StreamWriter& w);
// Drops an unfinished stream; a file of the name stays as it was.
void AbandonStream(StreamWriter& w);

// The padded length of a stream of n data bytes.
std::int64_t PaddedLength(std::int64_t dataBytes);

}  // namespace stream
