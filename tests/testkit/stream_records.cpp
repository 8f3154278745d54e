/*
 * Converts between stream bytes and records. Splitting cuts a file into records whose payloads
 * stay raw until a decoder is asked for the value at an index. The encoders work the other way:
 * they build a big-endian payload first, then put a four-byte header in front of it.
 */
#include "tests/testkit/stream_records.h"

#include <cmath>

namespace testkit {

namespace {

// The cast keeps bytes above 127 from turning negative where char is signed; at() throws when an
// index runs past the payload.
unsigned Byte(const std::string& s, std::size_t i) { return static_cast<unsigned char>(s.at(i)); }

}  // namespace

// Bytes FF FE make 65534, and taking off 65536 gives -2.
int StreamRecord::Int16(std::size_t i) const {
  const unsigned v = Byte(payload, 2 * i) * 256 + Byte(payload, 2 * i + 1);
  return v >= 32768 ? static_cast<int>(v) - 65536 : static_cast<int>(v);
}

std::int64_t StreamRecord::Int32(std::size_t i) const {
  std::int64_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = v * 256 + Byte(payload, 4 * i + k);
  return v >= 2147483648LL ? v - 4294967296LL : v;
}

// The first byte holds the sign bit and a power of 16 biased by 64; the other seven are the
// fraction, summed from the least significant up. Bytes 41 10 and six zeros give 16/256 times 16
// to the power 1, which is 1.
double StreamRecord::Real8(std::size_t i) const {
  const std::size_t at = 8 * i;
  double fraction = 0;
  for (std::size_t k = 7; k >= 1; --k) fraction = (fraction + Byte(payload, at + k)) / 256;
  const int exponent = static_cast<int>(Byte(payload, at) & 0x7F) - 64;
  const double value = fraction * std::pow(16.0, exponent);
  return (Byte(payload, at) & 0x80) != 0 ? -value : value;
}

std::string StreamRecord::Text() const {
  std::string t = payload;
  if (!t.empty() && t.back() == '\0') t.pop_back();
  return t;
}

std::vector<StreamRecord> SplitStreamRecords(const std::string& bytes, std::string* rest) {
  std::vector<StreamRecord> records;
  std::size_t at = 0;
  while (at + 4 <= bytes.size()) {
    const std::size_t length = Byte(bytes, at) * 256 + Byte(bytes, at + 1);
    // A length below 4 cannot cover its own header, and a length of 0 would leave `at` in place
    // and loop for ever.
    if (length < 4 || at + length > bytes.size()) break;
    StreamRecord r;
    r.type = static_cast<int>(Byte(bytes, at + 2));
    r.dataType = static_cast<int>(Byte(bytes, at + 3));
    r.payload = bytes.substr(at + 4, length - 4);
    records.push_back(r);
    at += length;
    if (r.type == gds::ENDLIB) break;
  }
  if (rest) *rest = bytes.substr(at);
  return records;
}

std::string StreamRec(int type, int dataType, const std::string& payload) {
  const std::size_t length = payload.size() + 4;
  std::string out;
  out += static_cast<char>(length >> 8);
  out += static_cast<char>(length & 0xFF);
  out += static_cast<char>(type);
  out += static_cast<char>(dataType);
  return out + payload;
}

std::string BigInt16(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) {
    // The mask keeps the low 16 bits, so -2 is written as FF FE.
    const auto bits = static_cast<unsigned>(v) & 0xFFFFu;
    out += static_cast<char>(bits >> 8);
    out += static_cast<char>(bits & 0xFF);
  }
  return out;
}

std::string BigInt32(std::initializer_list<std::int64_t> values) {
  std::string out;
  for (std::int64_t v : values) {
    const auto bits = static_cast<std::uint32_t>(v);
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((bits >> shift) & 0xFF);
  }
  return out;
}

std::string PaddedText(const std::string& text) { return text.size() % 2 ? text + '\0' : text; }
std::string Int16Rec(int type, int value) { return StreamRec(type, 2, BigInt16({value})); }
std::string TextRec(int type, const std::string& text) { return StreamRec(type, 6, PaddedText(text)); }
std::string NoDataRec(int type) { return StreamRec(type, 0); }

}  // namespace testkit
