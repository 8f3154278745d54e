#include "strmin/unheld.h"

#include <cmath>

#include "stream/stream_reader.h"
#include "strmin/messages.h"
#include "strmin/screens.h"
#include "strmin/strmin_run.h"

namespace strmin {

namespace {

using stream::Code;
using RT = stream::RecordType;
constexpr int kText = Code(RT::kText), kNode = Code(RT::kNode), kMag = Code(RT::kMag), kBgnExtn = Code(RT::kBgnExtn),
              kEndExtn = Code(RT::kEndExtn);
constexpr int kReal8 = Code(stream::DataType::kReal8), kInt32 = Code(stream::DataType::kInt32);

enum WrittenBits : unsigned {
  kAngleWritten = 1 << 0,
  kMagnificationWritten = 1 << 1,
  kPathTypeWritten = 1 << 2,
  kBeginWritten = 1 << 3,
  kEndWritten = 1 << 4,
  kAllWritten = (1 << 5) - 1,
};

int Payload(const stream::RecordHeader& h) { return h.length > 4 ? h.length - 4 : 0; }

// Ends a PATHTYPE 0 or 2 path has, or a PATHTYPE 4 path without extensions
// (flush): the only ones a drawing's path ends can be.
bool EndsHeld(const UnheldElement& e) {
  if (e.pathType == 0 || e.pathType == 2) return true;
  return e.pathType == 4 && e.beginExtension == 0 && e.endExtension == 0;
}

}  // namespace

void StartUnheldElement(StrminRun& run) {
  run.element.unheld = UnheldElement{};
  run.element.unheld.written = kAllWritten;
}

void NoteAngle(StrminRun& run, double angle) {
  UnheldElement& e = run.element.unheld;
  // Quarter turns are what an orientation code holds; NaN is none.
  const double rest = std::fmod(angle, 90.0);
  e.angle = !(rest == 0);
  e.written |= kAngleWritten;
}

void NotePathType(StrminRun& run, int pathType) {
  run.element.unheld.pathType = pathType;
  run.element.unheld.written |= kPathTypeWritten;
}

void HandleUnheldRecord(StrminRun& run, stream::StreamReader& r, const stream::RecordHeader& h) {
  UnheldElement& e = run.element.unheld;
  int consumed = 0;
  switch (h.recordType) {
    case kText: ++run.structure.unheld[kUnheldTexts]; break;
    case kNode: ++run.structure.unheld[kUnheldNodes]; break;
    case kMag:
      // A MAG the reader cannot take as a value is skipped, as before.
      if (h.dataType == kReal8 && Payload(h) >= 8) {
        const double mag = stream::ReadReal8(r);
        consumed = 8;
        e.magnification = !(mag == 1);
        e.written |= kMagnificationWritten;
      }
      break;
    case kBgnExtn:
    case kEndExtn:
      if (h.dataType == kInt32 && Payload(h) >= 4) {
        const std::int32_t extension = stream::ReadInt32(r);
        consumed = 4;
        if (h.recordType == kBgnExtn) {
          e.beginExtension = extension;
          e.written |= kBeginWritten;
        } else {
          e.endExtension = extension;
          e.written |= kEndWritten;
        }
      }
      break;
    default: break;
  }
  if (Payload(h) > consumed) stream::SkipPayload(r, h.length - consumed);
}

void NoteElementEnd(StrminRun& run) {
  const ElementState& el = run.element;
  UnheldCounts& counts = run.structure.unheld;
  switch (el.elementKind) {
    case 1:
      // What the layer and datatype selections drop is the operator's choice.
      if (run.layer.layerRejected || run.layer.datatypeRejected) return;
      if (el.points.size() == 1) {
        ++counts[kUnheldOnePoint];
      } else if (el.isPath && !EndsHeld(el.unheld)) {
        ++counts[kUnheldPathEnds];
      }
      break;
    case 2:
    case 3:
      if (el.unheld.angle) ++counts[kUnheldAngle];
      if (el.unheld.magnification) ++counts[kUnheldMagnification];
      break;
    default: break;
  }
}

void SayUnheld(StrminRun& run) {
  UnheldCounts& counts = run.structure.unheld;
  const std::string& name = run.table[run.structure.tableIndex].structName;
  for (int k = 0; k < kUnheldKinds; ++k) {
    const long n = counts[static_cast<std::size_t>(k)];
    run.results.unheld[static_cast<std::size_t>(k)] += n;
    if (n == 0 || k >= kUnheldTexts) continue;
    const console::Message m = UnheldMessage(k, name, n);
    ShowPausedMessage(run, m);
    PrintStructureWarning(run, m.text);
  }
  counts = {};
}

void TakeUnheldElement(UnheldElement& into, const UnheldElement& from) {
  const unsigned set = from.written;
  if (set & kAngleWritten) into.angle = from.angle;
  if (set & kMagnificationWritten) into.magnification = from.magnification;
  if (set & kPathTypeWritten) into.pathType = from.pathType;
  if (set & kBeginWritten) into.beginExtension = from.beginExtension;
  if (set & kEndWritten) into.endExtension = from.endExtension;
}

bool UnheldGeometryLost(const UnheldCounts& totals) {
  for (int k = 0; k < kUnheldTexts; ++k)
    if (totals[static_cast<std::size_t>(k)] != 0) return true;
  return false;
}

std::string UnheldSummaryWords(const UnheldCounts& t) {
  auto counted = [](long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string words;
  if (t[kUnheldAngle] != 0)
    words += ", " + counted(t[kUnheldAngle], "placement", "placements") + " at an angle not turned";
  if (t[kUnheldMagnification] != 0)
    words += ", " + counted(t[kUnheldMagnification], "magnification", "magnifications") + " not applied";
  if (t[kUnheldOnePoint] != 0)
    words += ", " + counted(t[kUnheldOnePoint], "element", "elements") + " of one point dropped";
  if (t[kUnheldPathEnds] != 0)
    words += ", path ends of " + counted(t[kUnheldPathEnds], "path", "paths") + " made flush";
  const long texts = t[kUnheldTexts], nodes = t[kUnheldNodes];
  if (texts != 0 || nodes != 0) {
    words += ", ";
    if (texts != 0) words += counted(texts, "text", "texts");
    if (texts != 0 && nodes != 0) words += " and ";
    if (nodes != 0) words += counted(nodes, "node", "nodes");
    words += " not kept";
  }
  return words;
}

}  // namespace strmin
