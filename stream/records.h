#pragma once
// The records and data types of a Calma stream file (GDSII), as both stream
// tools write and read them. Numbers are the published codes.
#include <cstdint>

namespace stream {

enum class RecordType : std::uint8_t {
  kHeader = 0,
  kBgnLib = 1,
  kLibName = 2,
  kUnits = 3,
  kEndLib = 4,
  kBgnStr = 5,
  kStrName = 6,
  kEndStr = 7,
  kBoundary = 8,
  kPath = 9,
  kSref = 10,
  kAref = 11,
  kText = 12,
  kLayer = 13,
  kDatatype = 14,
  kWidth = 15,
  kXy = 16,
  kEndEl = 17,
  kSname = 18,
  kColRow = 19,
  kTextNode = 20,
  kNode = 21,
  kTextType = 22,
  kPresentation = 23,
  kString = 25,
  kStrans = 26,
  kMag = 27,
  kAngle = 28,
  kRefLibs = 31,
  kFonts = 32,
  kPathType = 33,
  kGenerations = 34,
  kAttrTable = 35,
  kElFlags = 38,
  kNodeType = 42,
  kPropAttr = 43,
  kPropValue = 44,
  kBox = 45,
  kBoxType = 46,
  kPlex = 47,
  kBgnExtn = 48,
  kEndExtn = 49,
  kFormat = 54,
  kMask = 55,
  kEndMasks = 56,
};

// The highest record type a reader accepts; anything above is fatal.
constexpr int kLastRecordType = 60;

enum class DataType : std::uint8_t {
  kNoData = 0,
  kBitArray = 1,
  kInt16 = 2,
  kInt32 = 3,
  kReal4 = 4,  // never written, never expected
  kReal8 = 5,
  kText = 6,
};

// The highest data type a reader accepts; anything above is fatal.
constexpr int kLastDataType = 6;

// The code a header carries for a record or data type, to compare what a
// reader read with a name and to switch on it.
constexpr int Code(RecordType t) { return static_cast<int>(t); }
constexpr int Code(DataType t) { return static_cast<int>(t); }

// Bytes of a record header: length, record type, data type.
constexpr int kHeaderBytes = 4;
// Bytes the tools move at a time, and the unit a finished file is padded to.
constexpr int kBlockBytes = 128;
constexpr int kBlocksPerUnit = 16;
constexpr int kUnitBytes = kBlockBytes * kBlocksPerUnit;

// STRANS bit of a reference reflected about the x axis.
constexpr std::uint16_t kStransReflect = 0x8000;

}  // namespace stream
