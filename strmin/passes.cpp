#include "strmin/passes.h"

#include <array>
#include <cmath>

#include "console/frame.h"
#include "console/report_printer.h"
#include "platform/clock.h"
#include "platform/number_form.h"
#include "strmin/conversion.h"
#include "strmin/conversion_ahead.h"
#include "strmin/hierarchy.h"
#include "strmin/messages.h"
#include "strmin/screens.h"
#include "strmin/unheld.h"

namespace strmin {

namespace {

using stream::RecordHeader;
using stream::StreamReader;

// The records and data types by their names, for switching on a header's codes.
using stream::Code;
using RT = stream::RecordType;
using DT = stream::DataType;
constexpr int kHeader = Code(RT::kHeader), kLibName = Code(RT::kLibName), kUnits = Code(RT::kUnits),
              kEndLib = Code(RT::kEndLib), kBgnStr = Code(RT::kBgnStr), kStrName = Code(RT::kStrName),
              kEndStr = Code(RT::kEndStr), kBoundary = Code(RT::kBoundary), kPath = Code(RT::kPath),
              kSref = Code(RT::kSref), kAref = Code(RT::kAref), kText = Code(RT::kText), kLayer = Code(RT::kLayer),
              kDatatype = Code(RT::kDatatype), kWidth = Code(RT::kWidth), kXy = Code(RT::kXy),
              kEndEl = Code(RT::kEndEl), kSname = Code(RT::kSname), kColRow = Code(RT::kColRow),
              kNode = Code(RT::kNode), kStrans = Code(RT::kStrans), kAngle = Code(RT::kAngle),
              kPathType = Code(RT::kPathType), kBox = Code(RT::kBox);
constexpr int kNoData = Code(DT::kNoData), kBitArray = Code(DT::kBitArray), kInt16 = Code(DT::kInt16),
              kInt32 = Code(DT::kInt32), kReal8 = Code(DT::kReal8), kTextData = Code(DT::kText);

constexpr int kLibraryRow = 8, kUnitRow = 9, kPassRow = 6;

// The data type each handled record must carry, -1 for records without a
// handler in that kind of pass.
constexpr int RequiredDataType(int type, PassKind kind) {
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
  switch (type) {
    case kUnits: return 16;
    case kLayer: case kDatatype: case kPathType: case kStrans: return 2;
    case kColRow: case kWidth: return 4;
    case kAngle: return 8;
    default: return 0;
  }
}

int Payload(const RecordHeader& h) { return h.length > 4 ? h.length - 4 : 0; }

// Consumes what a handler left of its record's payload.
void SkipRest(StreamReader& r, const RecordHeader& h, int consumed) {
  if (Payload(h) > consumed) stream::SkipPayload(r, h.length - consumed);
}

void Fatal(StrminRun& run, const console::Message& m) {
  ShowPausedMessage(run, m);
  run.reading.fatal = true;
}

void ShowLocation(StrminRun& run, const StreamReader& r) {
  console::ShowProgressBar(*run.console, static_cast<double>(stream::BlocksRead(r)),
                           static_cast<double>(stream::FileLength(r)));
}

void StartReport(StrminRun& run) {
  console::Console& c = *run.console;
  console::PrintReportLine(c, "*** CSF to PXF Conversion Report  " + platform::DateText() + "  " +
                                  platform::TimeText() + " ***");
  console::PrintReportLine(c, "");
  console::PrintReportLine(c, "DOS File Name: " + run.params.streamFile);
  console::PrintReportLine(c, "Calma Library Name: " + run.reading.libraryName);
  console::PrintReportLine(c, "DRAV Units per Physical Unit: " + platform::PrintedSingle(UnitsSingle(run)));
}

void ReadUnits(StrminRun& run, StreamReader& r) {
  const double user = stream::ReadReal8(r);
  const double metres = stream::ReadReal8(r);
  if (!SetScale(run, user)) {
    Fatal(run, {"Fatal Error ... UNITS Record Unusable!", 15, 4});
    return;
  }
  if (run.reading.passNumber != 1) return;
  const double p = metres * 1e6 / user;
  console::Console& c = *run.console;
  console::PrintCentredLine(c, kUnitRow, 10,
                            "Physical Unit is" + platform::NumberTextSingle(static_cast<float>(p)) + "um");
  console::PrintReportLine(c, "Physical Unit: " + platform::PrintedSingle(static_cast<float>(p)) + "um");
  console::PrintReportLine(c, "");
}

// Handles one record whose data type was checked. True at ENDLIB.
bool Handle(StrminRun& run, StreamReader& r, const RecordHeader& h, PassKind kind) {
  const bool conv = kind == PassKind::kConversion;
  const int type = h.recordType;
  if (Payload(h) < NeededPayload(type)) {
    Fatal(run, RecordLengthWrongMessage());
    return false;
  }
  switch (type) {
    case kHeader:
      stream::SkipPayload(r, h.length);
      if (!conv)
        console::PrintCentredLine(*run.console, kPassRow, 11,
                                  "Constructing Hierarchy ... Pass" + platform::NumberText(run.reading.passNumber));
      return false;
    case kLibName: {
      std::string name = stream::ReadText(r, h.length);
      if (!conv && run.reading.passNumber == 1) {
        run.reading.libraryName = std::move(name);
        console::PrintCentredLine(*run.console, kLibraryRow, 10, "Calma Library Name is " + run.reading.libraryName);
        StartReport(run);
      }
      return false;
    }
    case kUnits:
      ReadUnits(run, r);
      SkipRest(r, h, 16);
      return false;
    case kEndLib:
      if (!conv) {
        ++run.reading.passNumber;
        console::BlinkMarker(*run.console);
      }
      return true;
    case kBgnStr:
      stream::SkipPayload(r, h.length);
      ShowLocation(run, r);
      return false;
    case kStrName: {
      const std::string name = stream::ReadText(r, h.length);
      run.reading.placeName = name;
      if (conv) {
        StartStructure(run, name);
      } else {
        HierarchyStructureName(run, name);
      }
      return false;
    }
    case kEndStr:
      SkipRest(r, h, 0);
      if (conv) {
        FinishStructure(run);
      } else {
        HierarchyStructureEnd(run);
      }
      ShowLocation(run, r);
      return false;
    case kSname: {
      const std::string name = stream::ReadText(r, h.length);
      if (conv) {
        SetRefName(run, name);
      } else {
        HierarchyPlacedName(run, name);
      }
      return false;
    }
    default: break;
  }
  // The element records of the conversion pass.
  if (run.structure.skipStructure) {
    stream::SkipPayload(r, h.length);
    return false;
  }
  HandleElementRecord(run, r, h);
  return false;
}

}  // namespace

void HandleElementRecord(StrminRun& run, StreamReader& r, const RecordHeader& h) {
  const int type = h.recordType;
  switch (type) {
    case kBoundary: case kPath: case kSref: case kAref:
      StartElement(run, type);
      StartUnheldElement(run);
      SkipRest(r, h, 0);
      break;
    case kEndEl:
      SkipRest(r, h, 0);
      NoteElementEnd(run);
      EndElement(run);
      break;
    case kLayer:
      SetLayer(run, stream::ReadInt16(r));
      SkipRest(r, h, 2);
      break;
    case kDatatype:
      SetDatatype(run, stream::ReadInt16(r));
      SkipRest(r, h, 2);
      break;
    case kPathType: {
      const int pathType = stream::ReadInt16(r);
      SetPathType(run, pathType);
      NotePathType(run, pathType);
      SkipRest(r, h, 2);
      break;
    }
    case kColRow: {
      const int columns = stream::ReadInt16(r);
      const int rows = stream::ReadInt16(r);
      SetColRow(run, columns, rows);
      SkipRest(r, h, 4);
      break;
    }
    case kWidth:
      SetWidth(run, stream::ReadInt32(r));
      SkipRest(r, h, 4);
      break;
    case kStrans:
      SetStrans(run, static_cast<std::uint16_t>(stream::ReadInt16(r)));
      SkipRest(r, h, 2);
      break;
    case kAngle: {
      const double angle = stream::ReadReal8(r);
      SetAngle(run, angle);
      NoteAngle(run, angle);
      SkipRest(r, h, 8);
      break;
    }
    case kXy: {
      std::int32_t xs[kMaxPoints], ys[kMaxPoints];
      const int whole = stream::ReadXy(r, h.length, kMaxPoints, xs, ys);
      SetPoints(run, xs, ys, whole);
      EndPoints(run, whole, Payload(h) % 8 != 0);
      break;
    }
    default:
      stream::SkipPayload(r, h.length);
      break;
  }
}

bool ConvertStructureAhead(StrminRun& run, StreamReader& r, std::size_t end) {
  for (;;) {
    const RecordHeader h = stream::ReadRecordHeader(r);
    const int type = h.recordType;
    // What a structure's records are not expected to hold is left to the
    // structure's own turn, where it is shown as it happens.
    if (r.fatal || type == kHeader || type == kLibName || type == kEndLib || type == kBgnStr || type == kStrName)
      return false;
    const int required = RequiredDataType(type, PassKind::kConversion);
    if (required < 0) {
      HandleUnheldRecord(run, r, h);
      continue;
    }
    if (h.dataType != required || Payload(h) < NeededPayload(type)) return false;
    if (type == kEndStr) {
      SkipRest(r, h, 0);
      return r.position == end && !run.speculation.spoiled;
    }
    if (type == kSname) {
      SetRefName(run, stream::ReadText(r, h.length));
    } else {
      HandleElementRecord(run, r, h);
    }
    if (run.speculation.spoiled || r.position >= end) return false;
  }
}

bool SetScale(StrminRun& run, double userUnitsPerCalma) {
  const double cpd = 1 / (userUnitsPerCalma * run.params.dravUnitsPerUnit);
  if (!std::isfinite(cpd) || cpd <= 0) return false;
  run.reading.userUnitsPerCalma = userUnitsPerCalma;
  run.reading.calmaPerDrav = cpd;
  return true;
}

namespace {

// The records a hierarchy pass does something with; every other record it
// only checks and skips.
constexpr bool UsedByHierarchy(int type) {
  switch (type) {
    case kHeader: case kLibName: case kUnits: case kEndLib: case kBgnStr: case kStrName: case kEndStr: case kSname:
      return true;
    default: return false;
  }
}

// The records that begin or end an element: they belong inside a named
// structure, and nowhere else.
constexpr bool ElementRecord(int type) {
  switch (type) {
    case kBoundary: case kPath: case kSref: case kAref: case kText: case kEndEl: case kNode: case kBox: return true;
    default: return false;
  }
}

// For each kind of pass and each record type, what SkipPlainRecords may
// pass over: kStop for records with a handler of their own, types beyond
// the last and ENDLIB, and outside a named structure the element records;
// kAnyDataType for records only skipped; else the data type the record must
// carry, with its NeededPayload, to be skipped.
constexpr std::int8_t kStop = -2, kAnyDataType = -1;
struct SkipRule {
  std::int8_t dataType = kStop;
  std::int8_t payload = 0;
};
using SkipRules = std::array<SkipRule, 256>;
constexpr SkipRules MakeSkipRules(PassKind kind, bool inNamedStructure) {
  SkipRules rules{};
  for (int type = 0; type <= stream::kLastRecordType; ++type) {
    if (UsedByHierarchy(type) || (!inNamedStructure && ElementRecord(type))) continue;
    const int required = RequiredDataType(type, kind);
    rules[static_cast<std::size_t>(type)] = {static_cast<std::int8_t>(required < 0 ? kAnyDataType : required),
                                             static_cast<std::int8_t>(NeededPayload(type))};
  }
  return rules;
}
constexpr SkipRules kHierarchySkips = MakeSkipRules(PassKind::kHierarchy, true);
constexpr SkipRules kConversionSkips = MakeSkipRules(PassKind::kConversion, true);
constexpr SkipRules kHierarchySkipsOutside = MakeSkipRules(PassKind::kHierarchy, false);
constexpr SkipRules kConversionSkipsOutside = MakeSkipRules(PassKind::kConversion, false);

// Skips, straight from the bytes, up to `most` records in a row that the
// pass would only check and pass over: sound headers of records without a
// handler in the pass (or in a structure not converted), whose data type
// and length are right. Returns how many.
unsigned SkipPlainRecords(StreamReader& r, PassKind kind, bool inNamedStructure, unsigned most) {
  const bool hierarchy = kind == PassKind::kHierarchy;
  const SkipRules& rules = inNamedStructure ? (hierarchy ? kHierarchySkips : kConversionSkips)
                                            : (hierarchy ? kHierarchySkipsOutside : kConversionSkipsOutside);
  const auto* bytes = reinterpret_cast<const unsigned char*>(r.data.data());
  const std::size_t size = r.data.size();
  std::size_t at = r.position;
  unsigned n = 0;
  while (n < most && at + 4 <= size) {
    const unsigned char* p = bytes + at;
    const int length = static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
    const SkipRule rule = rules[p[2]];
    const int dataType = p[3];
    if (length < 4 || rule.dataType == kStop || dataType > stream::kLastDataType) break;
    if (rule.dataType != kAnyDataType && (dataType != rule.dataType || length - 4 < rule.payload)) break;
    at += static_cast<std::size_t>(length);
    ++n;
  }
  r.position = at;
  return n;
}

// Whether a record stands where the library's order puts it: structures
// follow one another whole (BGNSTR, STRNAME, its elements, ENDSTR), and
// between them stand only the library's own records. Steps the place on; a
// record out of place is shown as a reading error (fatal set), since what it
// would place, name or end belongs to no structure, and a pass that took it
// would read a different library each time.
bool RecordInPlace(StrminRun& run, int type) {
  ReadingState& reading = run.reading;
  const bool element = type == kSname || ElementRecord(type);
  if (type != kEndLib && type != kBgnStr && type != kStrName && type != kEndStr && !element) return true;
  switch (reading.place) {
    case Place::kOutside:
      if (type == kBgnStr) {
        reading.place = Place::kBegun;
        return true;
      }
      if (type == kEndLib) return true;
      Fatal(run, RecordOutsideStructureMessage());
      return false;
    case Place::kBegun:
      if (type == kStrName) {
        reading.place = Place::kNamed;
        return true;
      }
      Fatal(run, StructureWithoutNameMessage());
      return false;
    case Place::kNamed:
      if (element) return true;
      if (type == kEndStr) {
        reading.place = Place::kOutside;
        return true;
      }
      // The abort line names the structure left open.
      run.lastLookedUp = reading.placeName;
      Fatal(run, type == kEndLib ? StructureCutOffMessage(reading.placeName) : StructureNotEndedMessage(reading.placeName));
      return false;
  }
  return true;
}

// At a STRNAME record: takes the structure over when it was converted ahead
// and used nothing it did not set itself. True when taken.
bool TakeAhead(StrminRun& run, StreamReader& r, const RecordHeader& h, std::size_t start, ConversionAhead& ahead) {
  if (h.recordType != kStrName || h.dataType != kTextData || run.reading.place != Place::kBegun) return false;
  ConvertedStructure* done = ahead.Take(start);
  if (done == nullptr || !done->usable) return false;
  if (done->speculation.assumedNoElement && run.element.elementKind != 0) return false;
  const std::string name = stream::ReadText(r, h.length);
  TakeConvertedStructure(run, name, *done);
  run.reading.place = Place::kOutside;  // its ENDSTR is read
  r.position = done->end;
  ShowLocation(run, r);
  return true;
}

}  // namespace

bool RunPass(StrminRun& run, StreamReader& r, PassKind kind, ConversionAhead* ahead) {
  console::Console& c = *run.console;
  stream::RewindStream(r);
  // A hierarchy pass after a whole first one reads the same bytes and finds
  // the same checks passed, so it visits only the records the first one saw
  // it use (the VAX filter aside, whose count runs over every byte).
  HierarchyReplay& replay = run.hierarchyReplay;
  const bool hierarchy = kind == PassKind::kHierarchy;
  const bool replaying = hierarchy && replay.complete && !r.vaxFilter;
  const bool recording = hierarchy && !replay.complete && !r.vaxFilter;
  if (recording) replay.starts.clear();
  std::size_t next = 0;
  // Every pass starts outside any structure: nothing of the last structure
  // of the pass before carries over to records ahead of the first BGNSTR.
  run.reading.place = Place::kOutside;
  run.reading.placeName.clear();
  run.hierarchy.processed = false;
  run.hierarchy.currentIndex = 0;
  // The counter panel is brought up to date every so many records, often
  // enough for the eye, and whenever the run stops to show something. Keys
  // are looked for at the end of every structure and of the library, and
  // every so many records between, since on a terminal each look is a call
  // to the system.
  constexpr unsigned kRecordsPerRefresh = 1024, kRecordsPerPoll = 256;
  unsigned records = 0, sincePoll = 0;
  for (;;) {
    if (replaying) {
      if (next == replay.starts.size()) return true;  // cannot happen: ENDLIB is among them
      r.position = replay.starts[next++];
    } else if (!r.vaxFilter && (hierarchy || run.structure.skipStructure)) {
      const unsigned skipped =
          SkipPlainRecords(r, kind, run.reading.place == Place::kNamed, kRecordsPerPoll - sincePoll);
      if (skipped > 0) {
        sincePoll += skipped;
        if (sincePoll == kRecordsPerPoll) {
          sincePoll = 0;
          console::PollKeys(c);
          if (c.frame.abortRequested) {
            ShowChangedCounters(run);
            return false;
          }
        }
        continue;
      }
    }
    const std::size_t start = r.position;
    const RecordHeader h = stream::ReadRecordHeader(r);
    if (recording && UsedByHierarchy(h.recordType)) replay.starts.push_back(start);
    bool end = false, structureEnd = false;
    if (r.fatal) {
      // The header is not a record: its payload is not touched.
      Fatal(run, FatalConditionMessage(r.condition));
    } else if (ahead != nullptr && TakeAhead(run, r, h, start, *ahead)) {
      // Its records up to its ENDSTR are done.
      structureEnd = true;
    } else {
      const int required = RequiredDataType(h.recordType, kind);
      structureEnd = h.recordType == kEndStr;
      if (!RecordInPlace(run, h.recordType)) {
        // fatal is set: the record header box follows
      } else if (h.recordType == kEndLib) {
        end = Handle(run, r, h, kind);
      } else if (required < 0) {
        // What the drawing cannot hold is counted in a structure converted.
        if (kind == PassKind::kConversion && !run.structure.skipStructure) {
          HandleUnheldRecord(run, r, h);
        } else {
          stream::SkipPayload(r, h.length);
        }
      } else if (h.dataType != required) {
        Fatal(run, DataTypeWrongMessage());
      } else if (h.recordType == kHeader && h.length != 6) {
        Fatal(run, RecordLengthWrongMessage());
      } else {
        end = Handle(run, r, h, kind);
      }
    }
    if (++records % kRecordsPerRefresh == 0) ShowChangedCounters(run);
    if (structureEnd || end || ++sincePoll == kRecordsPerPoll) {
      sincePoll = 0;
      console::PollKeys(c);
    }
    if (c.frame.abortRequested) {
      ShowChangedCounters(run);
      return false;
    }
    if (hierarchy && run.hierarchy.tableFull) return false;
    if (run.reading.fatal) {
      ShowPausedMessage(run, RecordHeaderMessage(h.length, h.recordType, h.dataType));
      return false;
    }
    if (end) {
      if (recording) replay.complete = true;
      ShowChangedCounters(run);
      return true;
    }
  }
}

}  // namespace strmin
