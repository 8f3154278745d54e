/*
 * Tests the geometry counts, relying on those kinds coming before kUnheldTexts.
 */
#include "strmin/unheld.h"

namespace strmin {

bool UnheldGeometryLost(const UnheldCounts& totals) {
  for (int k = 0; k < kUnheldTexts; ++k)
    if (totals[static_cast<std::size_t>(k)] != 0) return true;
  return false;
}

}  // namespace strmin
