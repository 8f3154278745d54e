/*
 * Serialises record headers and values as big-endian bytes into w.bytes and passes that buffer to
 * the file in large pieces. Value functions only append; EndRecord, called where a record is
 * complete, decides whether to flush. A null w.file selects memory mode, in which nothing is
 * flushed and the whole stream stays in w.bytes. w.byteCount keeps counting across flushes,
 * because CloseStream computes the padding from it. Open a stream first, put its records, then
 * finish with CloseStream or AbandonStream.
 */
#include "stream/stream_writer.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/number_form.h"

namespace stream {
namespace {

// Pieces this large go to the file without a further copy.
constexpr std::size_t kFlushBytes = 1 << 18;

void Flush(StreamWriter& w) {
  if (w.file && !w.bytes.empty()) {
    w.file->Write(w.bytes);
    w.bytes.clear();
  }
}

// Each path that adds bytes must raise byteCount by the same amount, or the padding in CloseStream
// comes out wrong.
void PutByte(StreamWriter& w, std::uint8_t b) {
  w.bytes.push_back(static_cast<char>(b));
  ++w.byteCount;
}

// Room for n more bytes at the end of the stream.
char* Grow(StreamWriter& w, std::size_t n) {
  // The offset is taken before resize, which may move the buffer. The returned pointer holds only
  // until the next append or flush.
  const std::size_t at = w.bytes.size();
  w.bytes.resize(at + n);
  w.byteCount += static_cast<std::int64_t>(n);
  return w.bytes.data() + at;
}

// Small records are composed on the stack and appended at once.
void Append(StreamWriter& w, const char* bytes, std::size_t n) {
  w.bytes.append(bytes, n);
  w.byteCount += static_cast<std::int64_t>(n);
}


// Big-endian stores as one swapped word each: in the XY loop the compiler
// does not merge single byte stores.
char* Store16(char* p, std::uint16_t v) {
  if constexpr (std::endian::native == std::endian::little) v = static_cast<std::uint16_t>((v << 8) | (v >> 8));
  // memcpy because p need not be aligned: in an XY record the values start wherever the buffer
  // happens to end.
  std::memcpy(p, &v, 2);
  return p + 2;
}

char* Store32(char* p, std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
  return p + 4;
}

// Round to nearest, halves to even, for |value| below 2^51: adding and taking
// away 1.5 * 2^52 leaves the integer the default rounding chose (the build
// never reassociates floating point), without a library call per coordinate.
double RoundNearestEven(double value) {
  // Near 1.5 * 2^52 doubles are spaced exactly 1 apart, so the addition itself rounds: 2.5 gives 2
  // and 3.5 gives 4. A NaN fails the comparison below and takes the library path.
  constexpr double kShift = 6755399441055744.0;
  if (std::fabs(value) < 2251799813685248.0) return (value + kShift) - kShift;
  return platform::RoundHalfEven(value);
}

// Flushing waits for the end of a record, so the buffer may pass kFlushBytes by the record in
// hand.
void EndRecord(StreamWriter& w) {
  if (w.file && w.bytes.size() >= kFlushBytes) Flush(w);
}

void Start(StreamWriter& w) {
  w.bytes.clear();
  w.bytes.reserve(kFlushBytes + (1 << 16));  // a piece plus the largest record
  w.byteCount = 0;
  w.open = true;
}

}  // namespace

void OpenStream(StreamWriter& w, std::string_view dosPath) {
  // The earlier writer is destroyed before the new one is built; if building throws, as for a
  // missing directory, w.file is left null.
  w.file.reset();
  w.file = std::make_unique<platform::AtomicFileWriter>(dosPath);
  Start(w);
}

void OpenMemoryStream(StreamWriter& w) {
  w.file.reset();
  Start(w);
}

namespace {

char* StoreHeader(char* p, int length, RecordType type, DataType dataType) {
  p = Store16(p, static_cast<std::uint16_t>(length));
  p[0] = static_cast<char>(type);
  p[1] = static_cast<char>(dataType);
  return p + 2;
}

}  // namespace

void PutRecordHeader(StreamWriter& w, int length, RecordType type, DataType dataType) {
  char header[4];
  StoreHeader(header, length, type, dataType);
  Append(w, header, 4);
}

void PutInt16(StreamWriter& w, std::int16_t value) {
  char bytes[2];
  Store16(bytes, static_cast<std::uint16_t>(value));
  Append(w, bytes, 2);
}

bool FitsInt32(double scaledValue) {
  // Rounding comes before the range test: 2147483647.5 rounds to 2147483648 and does not fit,
  // while -2147483648.5 rounds to -2147483648 and does.
  const double r = RoundNearestEven(scaledValue);
  return r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max();
}

void PutInt32Value(StreamWriter& w, std::int32_t value) {
  char bytes[4];
  Store32(bytes, static_cast<std::uint32_t>(value));
  Append(w, bytes, 4);
}

void PutInt32(StreamWriter& w, double scaledValue) {
  double r = RoundNearestEven(scaledValue);
  // Converting a NaN or an out-of-range double to an integer is undefined in C++, so both are
  // dealt with before the cast. A NaN is written as 0.
  if (std::isnan(r)) r = 0;
  if (r < std::numeric_limits<std::int32_t>::min()) r = std::numeric_limits<std::int32_t>::min();
  if (r > std::numeric_limits<std::int32_t>::max()) r = std::numeric_limits<std::int32_t>::max();
  PutInt32Value(w, static_cast<std::int32_t>(r));
}

void PutReal8(StreamWriter& w, double value) { PutReal8Bytes(w, EncodeReal8(value)); }

void PutReal8Bytes(StreamWriter& w, const Real8Bytes& bytes) {
  Append(w, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void PutText(StreamWriter& w, std::string_view text) {
  w.bytes.append(text);
  w.byteCount += static_cast<std::int64_t>(text.size());
  if (text.size() % 2 != 0) PutByte(w, 0);
}

// Must agree with the padding in PutText: "INV" gives 4 + 3 + 1 = 8, "INV1" also 8.
int TextRecordLength(std::string_view text) {
  return kHeaderBytes + static_cast<int>(text.size() + text.size() % 2);
}

void PutNoDataRecord(StreamWriter& w, RecordType type) {
  PutRecordHeader(w, kHeaderBytes, type, DataType::kNoData);
  EndRecord(w);
}

void PutInt16Record(StreamWriter& w, RecordType type, std::int16_t value) {
  char record[6];
  Store16(StoreHeader(record, kHeaderBytes + 2, type, DataType::kInt16), static_cast<std::uint16_t>(value));
  Append(w, record, 6);
  EndRecord(w);
}

void PutElementStart(StreamWriter& w, RecordType kind, std::int16_t layer, std::int16_t datatype) {
  // Three records back to back: 4 bytes for the element, then 6 each for layer and datatype. No
  // EndRecord follows, so these bytes wait for a later record to trigger the flush.
  char records[16];
  char* p = StoreHeader(records, kHeaderBytes, kind, DataType::kNoData);
  p = Store16(StoreHeader(p, kHeaderBytes + 2, RecordType::kLayer, DataType::kInt16), static_cast<std::uint16_t>(layer));
  Store16(StoreHeader(p, kHeaderBytes + 2, RecordType::kDatatype, DataType::kInt16), static_cast<std::uint16_t>(datatype));
  Append(w, records, sizeof records);
}

void PutInt16Record(StreamWriter& w, RecordType type, std::span<const std::int16_t> values) {
  PutRecordHeader(w, kHeaderBytes + 2 * static_cast<int>(values.size()), type, DataType::kInt16);
  for (std::int16_t v : values) PutInt16(w, v);
  EndRecord(w);
}

void PutBitArrayRecord(StreamWriter& w, RecordType type, std::uint16_t bits) {
  PutRecordHeader(w, kHeaderBytes + 2, type, DataType::kBitArray);
  PutInt16(w, static_cast<std::int16_t>(bits));
  EndRecord(w);
}

void PutInt32Record(StreamWriter& w, RecordType type, double scaledValue) {
  PutRecordHeader(w, kHeaderBytes + 4, type, DataType::kInt32);
  PutInt32(w, scaledValue);
  EndRecord(w);
}

void PutReal8Record(StreamWriter& w, RecordType type, double value) {
  PutRecordHeader(w, kHeaderBytes + 8, type, DataType::kReal8);
  PutReal8(w, value);
  EndRecord(w);
}

void PutTextRecord(StreamWriter& w, RecordType type, std::string_view text) {
  PutRecordHeader(w, TextRecordLength(text), type, DataType::kText);
  PutText(w, text);
  EndRecord(w);
}

void PutXyRecord(StreamWriter& w, std::span<const double> xs, std::span<const double> ys) {
  // Unequal spans are cut to the shorter one, and the header length is computed from the same n.
  // With 4095 points it is 4 + 8 * 4095 = 32764, still within a signed 16-bit length; one more
  // point would exceed it.
  const std::size_t n = xs.size() < ys.size() ? xs.size() : ys.size();
  PutRecordHeader(w, kHeaderBytes + 8 * static_cast<int>(n), RecordType::kXy, DataType::kInt32);
  for (std::size_t i = 0; i < n; ++i) {
    PutInt32(w, xs[i]);
    PutInt32(w, ys[i]);
  }
  EndRecord(w);
}

void PutXyRecord(StreamWriter& w, std::span<const std::int32_t> xs, std::span<const std::int32_t> ys) {
  const std::size_t n = xs.size() < ys.size() ? xs.size() : ys.size();
  // Space for the whole record is reserved once and filled through p, so nothing may append to w
  // until the loop is done.
  char* p = StoreHeader(Grow(w, kHeaderBytes + 8 * n), kHeaderBytes + 8 * static_cast<int>(n), RecordType::kXy,
                        DataType::kInt32);
  for (std::size_t i = 0; i < n; ++i) {
    p = Store32(p, static_cast<std::uint32_t>(xs[i]));
    p = Store32(p, static_cast<std::uint32_t>(ys[i]));
  }
  EndRecord(w);
}

void PutRecords(StreamWriter& w, std::string_view records) {
  // With 200000 bytes waiting, a piece of 100000 passes the 262144 limit and is written directly;
  // a piece of 1000 is just appended.
  if (!w.file || w.bytes.size() + records.size() < kFlushBytes) {
    Append(w, records.data(), records.size());
    EndRecord(w);
    return;
  }
  // The waiting bytes must go out first to keep the records in order. The direct write bypasses
  // Append, hence the separate count.
  Flush(w);
  w.byteCount += static_cast<std::int64_t>(records.size());
  w.file->Write(records);
}

std::int64_t PaddedLength(std::int64_t dataBytes) {
  // The block in hand is written even when empty, then whole units.
  const std::int64_t blocks = dataBytes / kBlockBytes + 1;
  // Rounds up to whole units: 2047 bytes make 16 blocks and 2048 bytes in all, but 2048 bytes make
  // 17 blocks and so 4096.
  const std::int64_t units = (blocks + kBlocksPerUnit - 1) / kBlocksPerUnit;
  return units * kUnitBytes;
}

std::int64_t CloseStream(StreamWriter& w) {
  // The padded length always exceeds byteCount, so at least one zero byte is appended.
  const std::int64_t length = PaddedLength(w.byteCount);
  w.bytes.append(static_cast<std::size_t>(length - w.byteCount), '\0');
  w.byteCount = length;
  if (w.file) {
    // The padding is still in w.bytes, so it has to be flushed before Commit completes the file.
    Flush(w);
    w.file->Commit();
    w.file.reset();
  }
  w.open = false;
  return length;
}

void AbandonStream(StreamWriter& w) {
  if (w.file) {
    w.file->Abandon();
    w.file.reset();
  }
  w.bytes.clear();
  w.open = false;
}

}  // namespace stream
