#include "stream/stream_writer.h"

#include <cmath>
#include <limits>

#include "platform/number_form.h"

namespace stream {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

void Flush(StreamWriter& w) {
  if (w.file && !w.bytes.empty()) {
    w.file->Write(w.bytes);
    w.bytes.clear();
  }
}

void PutByte(StreamWriter& w, std::uint8_t b) {
  w.bytes.push_back(static_cast<char>(b));
  ++w.byteCount;
}

void EndRecord(StreamWriter& w) {
  if (w.file && w.bytes.size() >= kFlushBytes) Flush(w);
}

void Start(StreamWriter& w) {
  w.bytes.clear();
  w.bytes.reserve(kFlushBytes + 4096);
  w.byteCount = 0;
  w.open = true;
}

}  // namespace

void OpenStream(StreamWriter& w, std::string_view dosPath) {
  w.file.reset();
  w.file = std::make_unique<platform::AtomicFileWriter>(dosPath);
  Start(w);
}

void OpenMemoryStream(StreamWriter& w) {
  w.file.reset();
  Start(w);
}

void PutRecordHeader(StreamWriter& w, int length, RecordType type, DataType dataType) {
  PutInt16(w, static_cast<std::int16_t>(length));
  PutByte(w, static_cast<std::uint8_t>(type));
  PutByte(w, static_cast<std::uint8_t>(dataType));
}

void PutInt16(StreamWriter& w, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  PutByte(w, static_cast<std::uint8_t>(bits >> 8));
  PutByte(w, static_cast<std::uint8_t>(bits & 0xFF));
}

bool FitsInt32(double scaledValue) {
  const double r = platform::RoundHalfEven(scaledValue);
  return r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max();
}

void PutInt32(StreamWriter& w, double scaledValue) {
  double r = platform::RoundHalfEven(scaledValue);
  if (std::isnan(r)) r = 0;
  if (r < std::numeric_limits<std::int32_t>::min()) r = std::numeric_limits<std::int32_t>::min();
  if (r > std::numeric_limits<std::int32_t>::max()) r = std::numeric_limits<std::int32_t>::max();
  const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(r));
  PutByte(w, static_cast<std::uint8_t>(bits >> 24));
  PutByte(w, static_cast<std::uint8_t>((bits >> 16) & 0xFF));
  PutByte(w, static_cast<std::uint8_t>((bits >> 8) & 0xFF));
  PutByte(w, static_cast<std::uint8_t>(bits & 0xFF));
}

void PutReal8(StreamWriter& w, double value) { PutReal8Bytes(w, EncodeReal8(value)); }

void PutReal8Bytes(StreamWriter& w, const Real8Bytes& bytes) {
  for (std::uint8_t b : bytes) PutByte(w, b);
}

void PutText(StreamWriter& w, std::string_view text) {
  for (char c : text) PutByte(w, static_cast<std::uint8_t>(c));
  if (text.size() % 2 != 0) PutByte(w, 0);
}

int TextRecordLength(std::string_view text) {
  return kHeaderBytes + static_cast<int>(text.size() + text.size() % 2);
}

void PutNoDataRecord(StreamWriter& w, RecordType type) {
  PutRecordHeader(w, kHeaderBytes, type, DataType::kNoData);
  EndRecord(w);
}

void PutInt16Record(StreamWriter& w, RecordType type, std::int16_t value) {
  PutRecordHeader(w, kHeaderBytes + 2, type, DataType::kInt16);
  PutInt16(w, value);
  EndRecord(w);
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
  const std::size_t n = xs.size() < ys.size() ? xs.size() : ys.size();
  PutRecordHeader(w, kHeaderBytes + 8 * static_cast<int>(n), RecordType::kXy, DataType::kInt32);
  for (std::size_t i = 0; i < n; ++i) {
    PutInt32(w, xs[i]);
    PutInt32(w, ys[i]);
  }
  EndRecord(w);
}

std::int64_t PaddedLength(std::int64_t dataBytes) {
  // The block in hand is written even when empty, then whole units.
  const std::int64_t blocks = dataBytes / kBlockBytes + 1;
  const std::int64_t units = (blocks + kBlocksPerUnit - 1) / kBlocksPerUnit;
  return units * kUnitBytes;
}

std::int64_t CloseStream(StreamWriter& w) {
  const std::int64_t length = PaddedLength(w.byteCount);
  w.bytes.append(static_cast<std::size_t>(length - w.byteCount), '\0');
  w.byteCount = length;
  if (w.file) {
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
