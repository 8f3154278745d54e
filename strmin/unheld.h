#pragma once
// What a drawing cannot hold, counted so that nothing is lost without a
// word: placements at an angle other than a quarter turn or magnified,
// elements of one point, paths with round or custom ends, texts and nodes.
// Counted per structure as it is converted, said once per kind at the
// structure's end (screen, standard error, report), and added up for the line
// that ends the run. The first four change geometry, so they fail the run;
// texts and nodes only appear in that line.
#include <array>
#include <cstdint>
#include <string>

namespace strmin {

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

// True when the run lost or moved geometry (the status is then 1).
bool UnheldGeometryLost(const UnheldCounts& totals);

}  // namespace strmin
