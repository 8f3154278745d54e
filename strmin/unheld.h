#pragma once
// What a drawing cannot hold, counted so that nothing is lost without a
// word: placements at an angle other than a quarter turn or magnified,
// elements of one point, paths with round or custom ends, texts and nodes.
// Counted per structure, said once per kind at the structure's end (screen,
// standard error, report), and added up for the line that ends the run. The
// first four change geometry, so they fail the run; texts and nodes only
// appear in that line.
#include <array>
#include <cstdint>
#include <string>

namespace stream {
struct StreamReader;
struct RecordHeader;
}  // namespace stream

namespace strmin {

struct StrminRun;

enum UnheldKind {
  kUnheldAngle = 0,          // placed unturned
  kUnheldMagnification = 1,  // placed at size 1
  kUnheldOnePoint = 2,       // dropped
  kUnheldPathEnds = 3,       // written with flush ends
  kUnheldTexts = 4,
  kUnheldNodes = 5,
  kUnheldKinds = 6,
};
using UnheldCounts = std::array<long, kUnheldKinds>;

// What the element being read holds that the drawing cannot. Each field is
// set from its records and cleared when an element begins; `written` has a
// bit for each field a structure set since it started, so that a structure
// converted ahead of its turn passes on only what it set itself.
struct UnheldElement {
  bool angle = false;          // an ANGLE the placement cannot be turned to
  bool magnification = false;  // a MAG other than 1
  int pathType = 0;
  std::int32_t beginExtension = 0, endExtension = 0;
  unsigned written = 0;
};

// At BOUNDARY, PATH, SREF and AREF.
void StartUnheldElement(StrminRun& run);
// At ANGLE (the value as read) and PATHTYPE.
void NoteAngle(StrminRun& run, double angle);
void NotePathType(StrminRun& run, int pathType);
// A record of a structure being converted that has no handler of its own:
// TEXT and NODE are counted, MAG, BGNEXTN and ENDEXTN read. Consumes the
// record's payload whatever it is.
void HandleUnheldRecord(StrminRun& run, stream::StreamReader& r, const stream::RecordHeader& h);
// At ENDEL, before the element is written: counts what it loses.
void NoteElementEnd(StrminRun& run);

// At the structure's end (not while converting ahead): one warning per kind
// of geometry lost, and the structure's counts added to the run's.
void SayUnheld(StrminRun& run);

// The element state a structure converted ahead of its turn left, where it
// set it.
void TakeUnheldElement(UnheldElement& into, const UnheldElement& from);

// True when the run lost or moved geometry (the status is then 1).
bool UnheldGeometryLost(const UnheldCounts& totals);

}  // namespace strmin
