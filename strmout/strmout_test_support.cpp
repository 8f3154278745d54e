/*
 * Runs the export program and builds, record by record, the bytes its stream file should hold. The
 * builders return plain byte strings, so an expected file is the library start, then structures
 * with their elements, joined in file order. The closing step takes that whole string, because its
 * padding depends on the total length.
 */
#include "strmout/strmout_test_support.h"

namespace strmout_test {

using namespace testkit;

// The working folder and input given here replace those in `options`; other settings pass through.
// The stream file is read only once the program has ended.
Ran RunStrmout(const std::string& program, const TempDir& dir, const std::string& input, RunOptions options,
               const std::string& csfName) {
  options.cwd = dir.path();
  options.input = input;
  // emplace keeps a SOURCE_DATE_EPOCH the caller has already set; the expected stamps below hold
  // only for 0.
  options.env.emplace("SOURCE_DATE_EPOCH", "0");
  Ran ran;
  ran.result = RunProgram(program, {}, options);
  ran.shots = SplitSnapshots(ran.result.out);
  ran.csf = ReadBytes(dir / csfName);
  ran.records = SplitStreamRecords(ran.csf);
  return ran;
}

std::string LibraryStart(const std::string& libraryName) {
  const std::string units = std::string("\x3E\x41\x89\x37\x4B\xC6\xA7\xEF\x39\x44\xB8\x2F\xA0\x9B\x5A\x53", 16);
  return Int16Rec(gds::HEADER, 3) + StreamRec(gds::BGNLIB, 2, BigInt16({70, 1, 1, 0, 0, 0, 70, 1, 1, 0, 0, 0})) +
         TextRec(gds::LIBNAME, libraryName) + Int16Rec(gds::GENERATIONS, 3) + StreamRec(gds::UNITS, 5, units);
}

std::string StructureStart(const std::string& name) {
  return StreamRec(gds::BGNSTR, 2, BigInt16({70, 1, 1, 0, 0, 0, 70, 1, 1, 0, 0, 0})) + TextRec(gds::STRNAME, name);
}

namespace {

std::string Xy(const std::vector<std::pair<long, long>>& points) {
  std::string payload;
  for (const auto& [x, y] : points) payload += BigInt32({x, y});
  return StreamRec(gds::XY, 3, payload);
}

}  // namespace

// The points go out as given, so the caller repeats the first one at the end to close the outline.
std::string Boundary(int layer, int datatype, const std::vector<std::pair<long, long>>& points) {
  return NoDataRec(gds::BOUNDARY) + Int16Rec(gds::LAYER, layer) + Int16Rec(gds::DATATYPE, datatype) + Xy(points) +
         NoDataRec(gds::ENDEL);
}

std::string PathElement(int layer, int datatype, int pathType, long width,
                        const std::vector<std::pair<long, long>>& points) {
  return NoDataRec(gds::PATH) + Int16Rec(gds::LAYER, layer) + Int16Rec(gds::DATATYPE, datatype) +
         Int16Rec(gds::PATHTYPE, pathType) + StreamRec(gds::WIDTH, 3, BigInt32({width})) + Xy(points) +
         NoDataRec(gds::ENDEL);
}

std::string Reference(const std::string& name, bool reflected, int angle, long x, long y) {
  // 1.0, and the angles 0, 90, 180, 270 in the 8-byte real form.
  const std::string one("\x41\x10\0\0\0\0\0\0", 8);
  std::string a(8, '\0');
  // The first byte is a power of 16 plus 64, the rest a fraction: 0x42 0x5A is 90/256 * 16^2 = 90.
  // The explicit length keeps the zero bytes.
  if (angle == 90) a = std::string("\x42\x5A\0\0\0\0\0\0", 8);
  if (angle == 180) a = std::string("\x42\xB4\0\0\0\0\0\0", 8);
  if (angle == 270) a = std::string("\x43\x10\xE0\0\0\0\0\0", 8);
  return NoDataRec(gds::SREF) + TextRec(gds::SNAME, name) +
         StreamRec(gds::STRANS, 1, BigInt16({reflected ? 0x8000 : 0})) + StreamRec(gds::MAG, 5, one) +
         StreamRec(gds::ANGLE, 5, a) + Xy({{x, y}}) + NoDataRec(gds::ENDEL);
}

std::string LibraryEnd(const std::string& before) {
  std::string all = before + NoDataRec(gds::ENDLIB);
  // The block in hand, then zero blocks to a multiple of 16.
  const std::size_t blocks = all.size() / 128 + 1;
  // 300 bytes give 3 blocks and 2048 bytes; exactly 2048 give 17 blocks and so 4096.
  const std::size_t padded = (blocks + 15) / 16 * 2048;
  all.resize(padded, '\0');
  return all;
}

std::vector<std::pair<long, long>> BoxPoints(const FixtureBox& b, long scale) {
  return {{b.x1 * scale, b.y1 * scale},
          {b.x2 * scale, b.y1 * scale},
          {b.x2 * scale, b.y2 * scale},
          {b.x1 * scale, b.y2 * scale},
          {b.x1 * scale, b.y1 * scale}};
}

}  // namespace strmout_test
