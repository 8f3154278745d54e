#pragma once
// The checks every record of every pass goes through before it is handled:
// the reader's fatal conditions, the record's place in the library, its data
// type and its length. One set for the pass's loop and for the conversion of
// a structure, wherever that runs.
#include <cstdint>
#include <string_view>

#include "stream/records.h"
#include "stream/stream_reader.h"
#include "strmin/messages.h"
#include "strmin/strmin_run.h"

namespace strmin {

enum class PassKind { kHierarchy, kConversion };

namespace records {
using stream::Code;
using RT = stream::RecordType;
using DT = stream::DataType;
inline constexpr int kHeader = Code(RT::kHeader), kLibName = Code(RT::kLibName), kUnits = Code(RT::kUnits),
                     kEndLib = Code(RT::kEndLib), kBgnStr = Code(RT::kBgnStr), kStrName = Code(RT::kStrName),
                     kEndStr = Code(RT::kEndStr), kBoundary = Code(RT::kBoundary), kPath = Code(RT::kPath),
                     kSref = Code(RT::kSref), kAref = Code(RT::kAref), kText = Code(RT::kText),
                     kLayer = Code(RT::kLayer), kDatatype = Code(RT::kDatatype), kWidth = Code(RT::kWidth),
                     kXy = Code(RT::kXy), kEndEl = Code(RT::kEndEl), kSname = Code(RT::kSname),
                     kColRow = Code(RT::kColRow), kNode = Code(RT::kNode), kStrans = Code(RT::kStrans),
                     kMag = Code(RT::kMag), kAngle = Code(RT::kAngle), kPathType = Code(RT::kPathType),
                     kBox = Code(RT::kBox), kBoxType = Code(RT::kBoxType), kBgnExtn = Code(RT::kBgnExtn),
                     kEndExtn = Code(RT::kEndExtn);
inline constexpr int kNoData = Code(DT::kNoData), kBitArray = Code(DT::kBitArray), kInt16 = Code(DT::kInt16),
                     kInt32 = Code(DT::kInt32), kReal8 = Code(DT::kReal8), kTextData = Code(DT::kText);
}  // namespace records

// The data type each handled record must carry, -1 for records without a
// handler in that kind of pass.
constexpr int RequiredDataType(int type, PassKind kind) {
  using namespace records;
  const bool conv = kind == PassKind::kConversion;
  switch (type) {
    case kHeader: return kInt16;
    case kLibName: return kTextData;
    case kUnits: return conv ? -1 : kReal8;
    case kBgnStr: return kInt16;
    case kStrName: return kTextData;
    case kEndStr: return kNoData;
    case kSname: return kTextData;
    case kBoundary: case kPath: case kSref: case kAref: case kEndEl: return conv ? kNoData : -1;
    case kLayer: case kDatatype: case kColRow: case kPathType: return conv ? kInt16 : -1;
    case kWidth: case kXy: return conv ? kInt32 : -1;
    case kStrans: return conv ? kBitArray : -1;
    case kAngle: return conv ? kReal8 : -1;
    default: return -1;
  }
}

// Bytes of payload a handler reads as values; a record shorter than that
// would make it read the next record's bytes.
constexpr int NeededPayload(int type) {
  using namespace records;
  switch (type) {
    case kUnits: return 16;
    case kLayer: case kDatatype: case kPathType: case kStrans: return 2;
    case kColRow: case kWidth: return 4;
    case kAngle: return 8;
    default: return 0;
  }
}

inline int Payload(const stream::RecordHeader& h) { return h.length > 4 ? h.length - 4 : 0; }

// Consumes what a handler left of its record's payload.
inline void SkipRest(stream::StreamReader& r, const stream::RecordHeader& h, int consumed) {
  if (Payload(h) > consumed) stream::SkipPayload(r, h.length - consumed);
}

// The records that begin or end an element: they belong inside a named
// structure, and nowhere else.
constexpr bool ElementRecord(int type) {
  using namespace records;
  switch (type) {
    case kBoundary: case kPath: case kSref: case kAref: case kText: case kEndEl: case kNode: case kBox: return true;
    default: return false;
  }
}

// What ends the run at a record, if anything.
enum class RecordFault {
  kNone,
  kReaderFatal,         // the reader's condition: nulls, a record or data type it does not know
  kOutsideStructure,    // an element, placed name or ENDSTR between structures
  kWithoutName,         // a structure's records before its STRNAME
  kNotEnded,            // BGNSTR or STRNAME inside a structure: names it
  kCutOff,              // ENDLIB inside a structure: names it
  kDataTypeWrong,
  kRecordLengthWrong,
};

// Whether a record stands where the library's order puts it: structures
// follow one another whole (BGNSTR, STRNAME, its elements, ENDSTR), and
// between them stand only the library's own records. Steps the place on. A
// record out of place ends the run, since what it would place, name or end
// belongs to no structure, and a pass that took it would read a different
// library each time.
inline RecordFault StepPlace(Place& place, int type) {
  using namespace records;
  const bool element = type == kSname || ElementRecord(type);
  if (type != kEndLib && type != kBgnStr && type != kStrName && type != kEndStr && !element) return RecordFault::kNone;
  switch (place) {
    case Place::kOutside:
      if (type == kBgnStr) {
        place = Place::kBegun;
        return RecordFault::kNone;
      }
      return type == kEndLib ? RecordFault::kNone : RecordFault::kOutsideStructure;
    case Place::kBegun:
      if (type != kStrName) return RecordFault::kWithoutName;
      place = Place::kNamed;
      return RecordFault::kNone;
    case Place::kNamed:
      if (element) return RecordFault::kNone;
      if (type == kEndStr) {
        place = Place::kOutside;
        return RecordFault::kNone;
      }
      return type == kEndLib ? RecordFault::kCutOff : RecordFault::kNotEnded;
  }
  return RecordFault::kNone;
}

// The checks of a record whose header was just read, in their order.
inline RecordFault CheckRecord(const stream::StreamReader& r, const stream::RecordHeader& h, PassKind kind,
                               Place& place) {
  // The header is not a record: its payload is not touched.
  if (r.fatal) return RecordFault::kReaderFatal;
  const RecordFault placed = StepPlace(place, h.recordType);
  if (placed != RecordFault::kNone || h.recordType == records::kEndLib) return placed;
  const int required = RequiredDataType(h.recordType, kind);
  if (required < 0) return RecordFault::kNone;  // only skipped, or counted as what a drawing cannot hold
  if (h.dataType != required) return RecordFault::kDataTypeWrong;
  if (h.recordType == records::kHeader && h.length != 6) return RecordFault::kRecordLengthWrong;
  if (Payload(h) < NeededPayload(h.recordType)) return RecordFault::kRecordLengthWrong;
  return RecordFault::kNone;
}

// The message of a fault; `structName` is the structure open, for the two
// that name it.
console::Message RecordFaultMessage(RecordFault fault, const stream::StreamReader& r, std::string_view structName);

}  // namespace strmin
