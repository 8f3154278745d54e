/*
 * Reads a stream, from a mapped file or from memory, as big-endian values. Opening sets a view of
 * the bytes and keeps their owner in the reader; reads then advance one shared position, which may
 * run past the end and yields zeros there. Bad headers set a lasting fatal flag but still return,
 * so callers must test it. With the filter on, bytes pass through NextByte, which drops inserted
 * length words; with it off, headers and points are taken straight from the view where enough data
 * remains.
 */
#include "stream/stream_reader.h"

#include <memory>
#include <utility>

#include "platform/mapped_file.h"
#include "platform/run_time_error.h"

namespace stream {
namespace {

constexpr int kMaxNullWords = 128;
constexpr std::int64_t kVaxUnit = 2048;

std::uint8_t FileByte(StreamReader& r) {
  const std::size_t at = r.position++;
  return at < r.data.size() ? static_cast<std::uint8_t>(r.data[at]) : 0;
}

// The first condition is kept: a header with both codes bad reports the record type.
void RaiseFatal(StreamReader& r, FatalCondition condition) {
  if (!r.fatal) r.condition = condition;
  r.fatal = true;
}

// A length of 4 or less, negative ones included, means no payload.
int PayloadBytes(int recordLength) { return recordLength > kHeaderBytes ? recordLength - kHeaderBytes : 0; }

}  // namespace

// Returns false for a missing or empty file, leaving the reader as it was; other errors are passed
// on.
bool OpenStream(StreamReader& r, std::string_view dosPath, bool vaxFilter) {
  std::shared_ptr<platform::MappedFile> file;
  try {
    file = std::make_shared<platform::MappedFile>(dosPath);
  } catch (const platform::RunTimeError& e) {
    if (e.code == platform::kFileNotFound || e.code == platform::kPathNotFound) return false;
    throw;
  }
  if (file->Bytes().empty()) return false;
  r.owned.reset();
  r.data = file->Bytes();
  r.file = std::move(file);
  r.vaxFilter = vaxFilter;
  RewindStream(r);
  return true;
}

void OpenMemoryStream(StreamReader& r, std::string bytes, bool vaxFilter) {
  // The string is shared on the heap, so the view stays valid when the owner is moved into the
  // reader.
  auto owned = std::make_shared<const std::string>(std::move(bytes));
  r.file.reset();
  r.data = *owned;
  r.owned = std::move(owned);
  r.vaxFilter = vaxFilter;
  RewindStream(r);
}

bool StreamChanged(const StreamReader& r) { return r.file && r.file->Changed(); }

void RewindStream(StreamReader& r) {
  r.position = 0;
  r.filterCount = 0;
  r.fatal = false;
  r.condition = FatalCondition::kNone;
}

void CloseStream(StreamReader& r) {
  r.data = {};
  r.file.reset();
  r.owned.reset();
  RewindStream(r);
}

std::uint8_t NextByte(StreamReader& r) {
  // Taken before the read advances position. Without it the very first byte, where the count
  // becomes 1, would be dropped as a length word.
  const bool inFirstBlock = r.position < static_cast<std::size_t>(kBlockBytes);
  std::uint8_t b = FileByte(r);
  if (!r.vaxFilter) return b;
  ++r.filterCount;
  if (!inFirstBlock && r.filterCount % kVaxUnit == 1) {
    // This byte and the next are the inserted length word.
    FileByte(r);
    b = FileByte(r);
    // The byte returned is the first of the next 2048, so the following length word comes 2048
    // bytes later.
    r.filterCount = 1;
  }
  return b;
}

std::int16_t ReadInt16Checked(StreamReader& r) {
  const unsigned high = NextByte(r);
  const unsigned low = NextByte(r);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((high << 8) | low));
}

std::int32_t ReadInt32(StreamReader& r) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits = (bits << 8) | NextByte(r);
  return static_cast<std::int32_t>(bits);
}

double ReadReal8(StreamReader& r) {
  Real8Bytes bytes{};
  for (std::uint8_t& b : bytes) b = NextByte(r);
  return DecodeReal8(bytes);
}

RecordHeader ReadRecordHeaderChecked(StreamReader& r) {
  RecordHeader h;
  // Most headers follow their record at once: read them straight from the
  // bytes when no filter stands between.
  if (!r.vaxFilter && r.position + 4 <= r.data.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(r.data.data() + r.position);
    const auto word = static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
    // A null word leaves position alone, and the loop below reads it again.
    if (word != 0) {
      r.position += 4;
      h.length = word;
      h.recordType = p[2];
      h.dataType = p[3];
      if (h.recordType > kLastRecordType) RaiseFatal(r, FatalCondition::kUnrecognizedRecordType);
      if (h.dataType > kLastDataType) RaiseFatal(r, FatalCondition::kDataTypeError);
      return h;
    }
  }
  int nulls = 0;
  for (;;) {
    const std::int16_t word = ReadInt16(r);
    if (word != 0) {
      h.length = word;
      break;
    }
    // Past the end every word reads as zero, so this limit also ends the loop on a truncated file.
    if (++nulls == kMaxNullWords) {
      ReadInt16(r);
      RaiseFatal(r, FatalCondition::kTooManyNulls);
      return h;
    }
  }
  h.recordType = NextByte(r);
  if (h.recordType > kLastRecordType) RaiseFatal(r, FatalCondition::kUnrecognizedRecordType);
  h.dataType = NextByte(r);
  if (h.dataType > kLastDataType) RaiseFatal(r, FatalCondition::kDataTypeError);
  return h;
}

std::string ReadText(StreamReader& r, int recordLength) {
  const int n = PayloadBytes(recordLength);
  std::string text;
  text.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) text.push_back(static_cast<char>(NextByte(r)));
  // Removes one pad byte at most.
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

void SkipPayloadFiltered(StreamReader& r, int recordLength) {
  const int n = PayloadBytes(recordLength);
  for (int i = 0; i < n; ++i) NextByte(r);
}

// Returns the number of points in the record, which may exceed maxPoints; only the first maxPoints
// are stored, yet the whole payload is consumed.
int ReadXy(StreamReader& r, int recordLength, int maxPoints, std::int32_t* xs, std::int32_t* ys) {
  const int n = PayloadBytes(recordLength);
  const int points = n / 8;
  int i = 0;
  if (!r.vaxFilter && r.position + static_cast<std::size_t>(n) <= r.data.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(r.data.data() + r.position);
    auto word = [](const unsigned char* b) {
      return static_cast<std::int32_t>((std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                       (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]});
    };
    for (; i < points && i < maxPoints; ++i, p += 8) {
      xs[i] = word(p);
      ys[i] = word(p + 4);
    }
    r.position += static_cast<std::size_t>(n);
    return points;
  }
  for (; i < points && i < maxPoints; ++i) {
    xs[i] = ReadInt32(r);
    ys[i] = ReadInt32(r);
  }
  // With 5 points and room for 2, this passes over 40 - 16 = 24 bytes.
  for (int rest = n - 8 * i; rest > 0; --rest) NextByte(r);
  return points;
}

std::int64_t BlockCount(const StreamReader& r) {
  return (static_cast<std::int64_t>(r.data.size()) + kBlockBytes - 1) / kBlockBytes;
}

std::int64_t BlocksRead(const StreamReader& r) {
  // Counts the block being read, so position 0 gives 1. At the end of 256 bytes this gives 3,
  // which is held to 2 below.
  const std::int64_t read = static_cast<std::int64_t>(r.position) / kBlockBytes + 1;
  const std::int64_t count = BlockCount(r);
  return read < count ? read : count;
}

std::int64_t FileLength(const StreamReader& r) { return static_cast<std::int64_t>(r.data.size()); }

}  // namespace stream
