#include "strmin/passes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "console/frame.h"
#include "console/keys.h"
#include "console/report_printer.h"
#include "platform/clock.h"
#include "platform/number_form.h"
#include "strmin/conversion_turn.h"
#include "strmin/hierarchy.h"
#include "strmin/messages.h"
#include "strmin/screens.h"

namespace strmin {

namespace {

using stream::RecordHeader;
using stream::StreamReader;
using namespace records;

constexpr int kLibraryRow = 8, kUnitRow = 9, kPassRow = 6;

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
  console::PrintReportLine(c, ReportTitleLine(platform::DateText(), platform::TimeText()));
  console::PrintReportLine(c, "");
  console::PrintReportLine(c, std::string(kReportStreamFile) + run.params.streamFile);
  console::PrintReportLine(c, std::string(kReportLibraryName) + run.reading.libraryName);
  console::PrintReportLine(c, std::string(kReportDravUnits) + platform::PrintedSingle(UnitsSingle(run)));
}

void ReadUnits(StrminRun& run, StreamReader& r) {
  const double user = stream::ReadReal8(r);
  const double metres = stream::ReadReal8(r);
  if (!SetScale(run, user)) {
    Fatal(run, UnitsUnusableMessage());
    return;
  }
  if (run.reading.passNumber != 1) return;
  const double p = metres * 1e6 / user;
  console::Console& c = *run.console;
  console::PrintCentredLine(c, kUnitRow, 10, PhysicalUnitLine(static_cast<float>(p)));
  console::PrintReportLine(c, ReportPhysicalUnitLine(static_cast<float>(p)));
  console::PrintReportLine(c, "");
}

// Handles one record that passed its checks, but a STRNAME of the
// conversion pass. True at ENDLIB.
bool Handle(StrminRun& run, StreamReader& r, const RecordHeader& h, PassKind kind) {
  const bool conv = kind == PassKind::kConversion;
  const int type = h.recordType;
  switch (type) {
    case kHeader:
      stream::SkipPayload(r, h.length);
      if (!conv)
        console::PrintCentredLine(*run.console, kPassRow, 11,
                                  ConstructingHierarchyLine(run.reading.passNumber));
      return false;
    case kLibName: {
      std::string name = stream::ReadText(r, h.length);
      if (!conv && run.reading.passNumber == 1) {
        run.reading.libraryName = std::move(name);
        console::PrintCentredLine(*run.console, kLibraryRow, 10, LibraryNameLine(run.reading.libraryName));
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
      // A hierarchy pass's: the conversion pass starts its structures itself.
      const std::string name = stream::ReadText(r, h.length);
      run.reading.placeName = name;
      HierarchyStructureName(run, name);
      return false;
    }
    case kEndStr:
      SkipRest(r, h, 0);
      if (!conv) HierarchyStructureEnd(run);
      ShowLocation(run, r);
      return false;
    case kSname: {
      const std::string name = stream::ReadText(r, h.length);
      if (!conv) HierarchyPlacedName(run, name);
      return false;
    }
    default:
      // The element records of a structure the conversion pass does not convert.
      stream::SkipPayload(r, h.length);
      return false;
  }
}

}  // namespace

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

// Most of a stream file is boundaries of one form: BOUNDARY, LAYER,
// DATATYPE, XY and ENDEL, each header exactly as the conversion wants it.
// Every pass would skip those five records one by one inside a named
// structure; here they are known at once by their headers, so that the walk
// through the file waits for one length read an element rather than five.
// `p` has 24 bytes at least, `left` from p on.
constexpr std::uint64_t Bytes8(std::uint64_t bigEndian) {
  // The eight bytes as a little-endian load of them gives them.
  std::uint64_t v = 0;
  for (int k = 0; k < 8; ++k) v |= ((bigEndian >> (8 * (7 - k))) & 0xFF) << (8 * k);
  return v;
}
inline int XyLengthAt(const unsigned char* p) { return static_cast<std::int16_t>((p[16] << 8) | p[17]); }
inline std::size_t BoundaryElementBytes(const unsigned char* p) { return 16 + static_cast<std::size_t>(XyLengthAt(p)) + 4; }
inline bool BoundaryElementAt(const unsigned char* p, std::size_t left) {
  // BOUNDARY (4 bytes), LAYER and DATATYPE (6 bytes each, values any).
  constexpr std::uint64_t kFirst = Bytes8(0x0004'0800'0006'0D02), kSecond = Bytes8(0x0000'0006'0E02'0000);
  constexpr std::uint64_t kSecondMask = Bytes8(0x0000'FFFF'FFFF'0000);
  std::uint64_t first = 0, second = 0;
  std::memcpy(&first, p, 8);
  std::memcpy(&second, p + 8, 8);
  if (first != kFirst || (second & kSecondMask) != kSecond || p[18] != kXy || p[19] != kInt32) return false;
  // XY of any length a record may have, then ENDEL, whose header is in the file.
  const int xy = XyLengthAt(p);
  if (xy < 4 || 16 + static_cast<std::size_t>(xy) + 4 > left) return false;
  const unsigned char* end = p + 16 + xy;
  return end[0] == 0 && end[1] == 4 && end[2] == kEndEl && end[3] == kNoData;
}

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
    if (inNamedStructure && n + 5 <= most && at + 24 <= size && BoundaryElementAt(p, size - at)) {
      at += BoundaryElementBytes(p);
      n += 5;
      continue;
    }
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
  // Keys are looked for at the end of every structure and of the library,
  // and every so many records between, since on a terminal each look is a
  // call to the system. The structures converted take their own records.
  unsigned sincePoll = 0;
  for (;;) {
    if (replaying) {
      if (next == replay.starts.size()) return true;  // cannot happen: ENDLIB is among them
      r.position = replay.starts[next++];
    } else if (!r.vaxFilter) {
      const unsigned skipped =
          SkipPlainRecords(r, kind, run.reading.place == Place::kNamed, kRecordsPerPoll - sincePoll);
      if (skipped > 0) {
        sincePoll += skipped;
        if (sincePoll == kRecordsPerPoll) {
          sincePoll = 0;
          console::PollKeys(c);
          if (c.frame.abortRequested) return false;
        }
        continue;
      }
    }
    const std::size_t start = r.position;
    const RecordHeader h = stream::ReadRecordHeader(r);
    if (recording && UsedByHierarchy(h.recordType)) replay.starts.push_back(start);
    bool end = false, structureEnd = false;
    const RecordFault fault = CheckRecord(r, h, kind, run.reading.place);
    if (fault != RecordFault::kNone) {
      // The abort line names the structure left open.
      if (fault == RecordFault::kNotEnded || fault == RecordFault::kCutOff) run.lastLookedUp = run.reading.placeName;
      Fatal(run, RecordFaultMessage(fault, r, run.reading.placeName));
    } else if (h.recordType == kEndLib) {
      end = Handle(run, r, h, kind);
    } else if (RequiredDataType(h.recordType, kind) < 0) {
      stream::SkipPayload(r, h.length);
    } else if (kind == PassKind::kConversion && h.recordType == kStrName) {
      const std::string name = stream::ReadText(r, h.length);
      run.reading.placeName = name;
      const int k = StartStructure(run, name);
      if (k != 0) {
        // The STRNAME's own look at the keys, as after any record.
        if (++sincePoll == kRecordsPerPoll) {
          sincePoll = 0;
          console::PollKeys(c);
        }
        if (c.frame.abortRequested) return false;
        const StructureEnding ending = ConvertInTurn(run, r, k, start, ahead, sincePoll);
        if (ending == StructureEnding::kFatal) run.reading.fatal = true;
        if (ending != StructureEnding::kEnded) return false;
        // Its records up to its ENDSTR are done.
        run.reading.place = Place::kOutside;
        ShowLocation(run, r);
        structureEnd = true;
      }
    } else {
      structureEnd = h.recordType == kEndStr;
      end = Handle(run, r, h, kind);
    }
    if (structureEnd || end || ++sincePoll == kRecordsPerPoll) {
      sincePoll = 0;
      console::PollKeys(c);
    }
    if (c.frame.abortRequested) return false;
    if (hierarchy && run.hierarchy.tableFull) return false;
    if (run.reading.fatal) {
      ShowPausedMessage(run, RecordHeaderMessage(h.length, h.recordType, h.dataType));
      return false;
    }
    if (end) {
      if (recording) replay.complete = true;
      return true;
    }
  }
}

}  // namespace strmin
