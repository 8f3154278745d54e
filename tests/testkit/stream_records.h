#pragma once
// Stream files for tests, from the format rules alone: records split out of
// a file's bytes, values decoded, and records encoded for expected files.
// Independent of the stream library under test.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testkit {

struct StreamRecord {
  int type = 0;
  int dataType = 0;
  std::string payload;

  int Int16(std::size_t i = 0) const;        // the i-th 16-bit value
  std::int64_t Int32(std::size_t i = 0) const;  // the i-th 32-bit value
  double Real8(std::size_t i = 0) const;     // the i-th 8-byte real
  std::string Text() const;                  // less one trailing zero byte
};

// The records of a file up to and including ENDLIB; `rest` gets the bytes
// after it. A record that runs past the end stops the split.
std::vector<StreamRecord> SplitStreamRecords(const std::string& bytes, std::string* rest = nullptr);

// One record: big-endian length (header included), type, data type, payload.
std::string StreamRec(int type, int dataType, const std::string& payload = "");
std::string BigInt16(std::initializer_list<int> values);
std::string BigInt32(std::initializer_list<std::int64_t> values);
// A text payload: the characters, and one zero byte when their number is odd.
std::string PaddedText(const std::string& text);
// Whole records as the export tool writes them.
std::string Int16Rec(int type, int value);
std::string TextRec(int type, const std::string& text);
std::string NoDataRec(int type);

// Record types by their standard names, for readable expectations.
namespace gds {
inline constexpr int HEADER = 0, BGNLIB = 1, LIBNAME = 2, UNITS = 3, ENDLIB = 4, BGNSTR = 5, STRNAME = 6,
                     ENDSTR = 7, BOUNDARY = 8, PATH = 9, SREF = 10, LAYER = 13, DATATYPE = 14, WIDTH = 15,
                     XY = 16, ENDEL = 17, SNAME = 18, STRANS = 26, MAG = 27, ANGLE = 28, PATHTYPE = 33,
                     GENERATIONS = 34;
}  // namespace gds

}  // namespace testkit
