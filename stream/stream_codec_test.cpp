// The encodings of the stream format, one table through the writer and back
// through the reader. Expected bytes are the published encodings, written out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "stream/real8.h"
#include "stream/stream_reader.h"
#include "stream/stream_writer.h"

namespace stream {
namespace {

// Builds with push_back, so zero bytes are kept instead of ending the string.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Turns bytes into spaced hex pairs so a mismatch can be read in the failure message. The cast to
// unsigned char matters: a negative char would give a negative index into digits, whereas 0xEE
// gives 14 and 14, printed as EE.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// What the writer put before CloseStream pads it.
std::string Written(const std::function<void(StreamWriter&)>& put) {
  StreamWriter w;
  OpenMemoryStream(w);
  put(w);
  return w.bytes;
}

// One row of the table: put writes the value, bytes is the expected encoding, and readBack reads
// it again with its own expectations. readBack has to consume everything put wrote, because the
// loop compares the reader's position with the length.
struct EncodingCase {
  const char* name;
  std::function<void(StreamWriter&)> put;
  std::string bytes;
  std::function<void(StreamReader&)> readBack;
};

TEST(StreamEncodings, WriterGivesThePublishedBytesAndReaderGivesTheValuesBack) {
  // The reals can be checked by hand: the first byte less 64 is the power of 16, the rest a
  // fraction. For 270 that is 0x43, so 16^3 = 4096, times 0x10E0 / 65536, which gives 270.
  const EncodingCase cases[] = {
      {"real 1.0", [](StreamWriter& w) { PutReal8(w, 1.0); }, Bytes({0x41, 0x10, 0, 0, 0, 0, 0, 0}),
       [](StreamReader& r) { EXPECT_EQ(ReadReal8(r), 1.0); }},
      {"real -1.0", [](StreamWriter& w) { PutReal8(w, -1.0); }, Bytes({0xC1, 0x10, 0, 0, 0, 0, 0, 0}),
       [](StreamReader& r) { EXPECT_EQ(ReadReal8(r), -1.0); }},
      {"real 0", [](StreamWriter& w) { PutReal8(w, 0.0); }, Bytes({0, 0, 0, 0, 0, 0, 0, 0}),
       [](StreamReader& r) { EXPECT_EQ(ReadReal8(r), 0.0); }},
      {"real 90", [](StreamWriter& w) { PutReal8(w, 90.0); }, Bytes({0x42, 0x5A, 0, 0, 0, 0, 0, 0}),
       [](StreamReader& r) { EXPECT_EQ(ReadReal8(r), 90.0); }},
      {"real 270", [](StreamWriter& w) { PutReal8(w, 270.0); }, Bytes({0x43, 0x10, 0xE0, 0, 0, 0, 0, 0}),
       [](StreamReader& r) { EXPECT_EQ(ReadReal8(r), 270.0); }},
      // The two standard units as their fixed strings. They truncate the exact
      // decimal values; the doubles nearest 0.001 and 1E-9 lie a little above,
      // so truncating those ends one unit higher in the last place.
      {"real 0.001 fixed", [](StreamWriter& w) { PutReal8Bytes(w, kReal8Milli); },
       Bytes({0x3E, 0x41, 0x89, 0x37, 0x4B, 0xC6, 0xA7, 0xEF}),
       [](StreamReader& r) { EXPECT_NEAR(ReadReal8(r), 0.001, 1e-18); }},
      {"real 0.001 computed", [](StreamWriter& w) { PutReal8(w, 0.001); },
       Bytes({0x3E, 0x41, 0x89, 0x37, 0x4B, 0xC6, 0xA7, 0xF0}),
       [](StreamReader& r) { EXPECT_EQ(ReadReal8(r), 0.001); }},
      {"real 1E-9 fixed", [](StreamWriter& w) { PutReal8Bytes(w, kReal8Nano); },
       Bytes({0x39, 0x44, 0xB8, 0x2F, 0xA0, 0x9B, 0x5A, 0x53}),
       [](StreamReader& r) { EXPECT_NEAR(ReadReal8(r), 1e-9, 1e-24); }},
      {"real 1E-9 computed", [](StreamWriter& w) { PutReal8(w, 1e-9); },
       Bytes({0x39, 0x44, 0xB8, 0x2F, 0xA0, 0x9B, 0x5A, 0x54}),
       [](StreamReader& r) { EXPECT_EQ(ReadReal8(r), 1e-9); }},
      {"int32 -1", [](StreamWriter& w) { PutInt32(w, -1.0); }, Bytes({0xFF, 0xFF, 0xFF, 0xFF}),
       [](StreamReader& r) { EXPECT_EQ(ReadInt32(r), -1); }},
      {"int32 750 from 3 x 250", [](StreamWriter& w) { PutInt32(w, 3 * 250.0f); }, Bytes({0, 0, 0x02, 0xEE}),
       [](StreamReader& r) { EXPECT_EQ(ReadInt32(r), 750); }},
      {"int32 halves to even", [](StreamWriter& w) { PutInt32(w, 2.5); PutInt32(w, -3.5); },
       Bytes({0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFC}),
       [](StreamReader& r) { EXPECT_EQ(ReadInt32(r), 2); EXPECT_EQ(ReadInt32(r), -4); }},
      {"int32 limits", [](StreamWriter& w) { PutInt32(w, 2147483647.0); PutInt32(w, -2147483648.0); },
       Bytes({0x7F, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0}),
       [](StreamReader& r) { EXPECT_EQ(ReadInt32(r), 2147483647); EXPECT_EQ(ReadInt32(r), -2147483647 - 1); }},
      {"int16 -1", [](StreamWriter& w) { PutInt16(w, -1); }, Bytes({0xFF, 0xFF}),
       [](StreamReader& r) { EXPECT_EQ(ReadInt16(r), -1); }},
      {"int16 -32768 and 3", [](StreamWriter& w) { PutInt16(w, -32768); PutInt16(w, 3); },
       Bytes({0x80, 0x00, 0x00, 0x03}),
       [](StreamReader& r) { EXPECT_EQ(ReadInt16(r), -32768); EXPECT_EQ(ReadInt16(r), 3); }},
      {"text of 2 characters", [](StreamWriter& w) { PutTextRecord(w, RecordType::kStrName, "AB"); },
       Bytes({0x00, 0x06, 0x06, 0x06, 'A', 'B'}),
       [](StreamReader& r) {
         // The length in a header counts the header's own 4 bytes, so two characters give 6.
         const RecordHeader h = ReadRecordHeader(r);
         EXPECT_EQ(h.length, 6);
         EXPECT_EQ(ReadText(r, h.length), "AB");
       }},
      {"text of 3 characters", [](StreamWriter& w) { PutTextRecord(w, RecordType::kLibName, "INV"); },
       Bytes({0x00, 0x08, 0x02, 0x06, 'I', 'N', 'V', 0}),
       [](StreamReader& r) {
         // Three characters are padded with a zero byte to an even 4, making the length 4 + 4 = 8.
         // ReadText drops the pad again.
         const RecordHeader h = ReadRecordHeader(r);
         EXPECT_EQ(h.length, 8);
         EXPECT_EQ(ReadText(r, h.length), "INV");
       }},
      {"STRANS reflected", [](StreamWriter& w) { PutBitArrayRecord(w, RecordType::kStrans, kStransReflect); },
       Bytes({0x00, 0x06, 0x1A, 0x01, 0x80, 0x00}),
       [](StreamReader& r) {
         const RecordHeader h = ReadRecordHeader(r);
         EXPECT_EQ(h.recordType, 26);
         EXPECT_EQ(h.dataType, 1);
         // ReadInt16 returns a signed value, -32768 here, so it is cast back before being compared
         // with the bit pattern.
         EXPECT_EQ(static_cast<std::uint16_t>(ReadInt16(r)), 0x8000);
       }},
      {"XY of two points", [](StreamWriter& w) {
         // Two points take 4 + 2 * 8 = 20 bytes, hence the length 0x14. Each x is followed by its
         // own y, not all xs and then all ys.
         const double xs[] = {750, -1}, ys[] = {0, 65536};
         PutXyRecord(w, xs, ys);
       },
       Bytes({0x00, 0x14, 0x10, 0x03, 0, 0, 0x02, 0xEE, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0}),
       [](StreamReader& r) {
         const RecordHeader h = ReadRecordHeader(r);
         std::int32_t xs[2] = {}, ys[2] = {};
         EXPECT_EQ(ReadXy(r, h.length, 2, xs, ys), 2);
         EXPECT_EQ(xs[0], 750); EXPECT_EQ(ys[0], 0); EXPECT_EQ(xs[1], -1); EXPECT_EQ(ys[1], 65536);
       }},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Written(c.put);
    EXPECT_EQ(Hex(bytes), Hex(c.bytes));
    StreamReader r;
    // The filter is off, so position moves by exactly one for each byte and can be compared with
    // the length below.
    OpenMemoryStream(r, bytes, false);
    c.readBack(r);
    // Position keeps counting past the end of the data, so this catches a reader that took too
    // much as well as one that took too little.
    EXPECT_EQ(r.position, bytes.size()) << "the reader consumed exactly the bytes written";
    EXPECT_FALSE(r.fatal);
  }
}

TEST(StreamEncodings, RealsReadTheirExponentWithinThirtyAndRoundTripExactly) {
  // Exponent byte 7F (63) is read as 30: fraction 1/16 times 16^30.
  EXPECT_EQ(DecodeReal8({0x7F, 0x10, 0, 0, 0, 0, 0, 0}), std::ldexp(1.0, 116));
  // Exponent byte 01 means -63 and is read as -30: 1/16 times 16^-30 is 2^-124. The 0x80 bit only
  // makes it negative.
  EXPECT_EQ(DecodeReal8({0x80 | 0x01, 0x10, 0, 0, 0, 0, 0, 0}), -std::ldexp(1.0, -124));
  // Every double whose 53 bits fit the 56-bit fraction comes back unchanged.
  for (double v : {0.5, 0.0625, 1.0 / 3, 2.54e-8, 1e-6, 12345.678, -7.25e-12, 1e30}) {
    // A base-16 fraction may start with up to three zero bits, which still leaves 53 of the 56 for
    // the double, so truncation loses nothing. The values also keep their exponents within -30 ..
    // 30, or decoding would change them.
    EXPECT_EQ(DecodeReal8(EncodeReal8(v)), v) << v;
  }
  // Truncation, not rounding: 1/3 is 0x55... down to the last bit.
  EXPECT_EQ(EncodeReal8(1.0 / 3), (Real8Bytes{0x40, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x54}));
  // Values the 7-bit exponent cannot hold are held at its ends, not wrapped into the sign.
  EXPECT_EQ(EncodeReal8(1e300)[0], 0x7F);
  // The exponent stops at 0, so only the sign bit is left in the first byte.
  EXPECT_EQ(EncodeReal8(-1e-300)[0], 0x80);
  // Infinity stays infinite however often it is divided by 16, so the encoder's loop ends only
  // through its check for exponent 127.
  EXPECT_EQ(EncodeReal8(HUGE_VAL)[0], 0x7F);
  // A NaN is turned away before the scaling loop and leaves all eight bytes zero.
  EXPECT_EQ(EncodeReal8(std::nan("")), Real8Bytes{});
}

// The range applies to the rounded value: 2147483647.5 rounds to the even 2147483648 and is
// refused, while -2147483648.5 rounds to -2147483648 and fits. An infinite or NaN product is
// refused too.
TEST(StreamEncodings, ScaledCoordinatesRoundHalfToEvenWithinThe32BitRange) {
  struct Case { double value, scale; bool fits; std::int32_t out; };
  const Case cases[] = {
      {3, 250, true, 750},          {2.5, 1, true, 2},       {-2.5, 1, true, -2},
      {0.5, 1, true, 0},            {1.5, 1, true, 2},       {-32768, 250, true, -8192000},
      {2147483647, 1, true, 2147483647}, {2147483647.5, 1, false, 0}, {-2147483648.5, 1, true, -2147483647 - 1},
      {-2147483649.0, 1, false, 0}, {32767, 1e8, false, 0},  {1, HUGE_VAL, false, 0},
      {0, std::nan(""), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value * c.scale);
    // Starts at a value no row expects, so a call that reports success without storing a result
    // fails even where the answer is 0.
    std::int32_t out = 12345;
    EXPECT_EQ(ScaleToInt32(c.value, c.scale, out), c.fits);
    // Nothing is checked about out after a refusal.
    if (c.fits) {
      EXPECT_EQ(out, c.out);
    }
    // FitsInt32 takes the product already scaled and has to agree with ScaleToInt32 on every row.
    EXPECT_EQ(FitsInt32(c.value * c.scale), c.fits);
  }
}

// The expected length is the next multiple of 2048 strictly above the data: 2046 bytes give 2048,
// but 2048 bytes give 4096.
TEST(StreamPadding, AFinishedFileIsWholeUnitsWithTheLastBlockWrittenEvenWhenEmpty) {
  struct Case { std::size_t dataBytes; std::int64_t length; };
  const Case cases[] = {{0, 2048},    {100, 2048},  {126, 2048},  {128, 2048}, {1918, 2048},
                        {1920, 2048}, {2046, 2048}, {2048, 4096}, {4000, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataBytes);
    StreamWriter w;
    OpenMemoryStream(w);
    // Each call writes two bytes, so dataBytes must be even. The filler has no zero byte, which
    // keeps data and padding distinct.
    for (std::size_t i = 0; i < c.dataBytes; i += 2) PutInt16(w, 0x5555);
    EXPECT_EQ(CloseStream(w), c.length);
    ASSERT_EQ(static_cast<std::int64_t>(w.bytes.size()), c.length);
    // Searches from the first byte after the data, so one non-zero byte anywhere in the padding
    // fails.
    EXPECT_EQ(w.bytes.find_first_not_of('\0', c.dataBytes), std::string::npos);
  }
  // Data ending exactly at byte 2048 is followed by 2048 zero bytes.
  EXPECT_EQ(PaddedLength(2048) - 2048, 2048);
}

}  // namespace
}  // namespace stream
