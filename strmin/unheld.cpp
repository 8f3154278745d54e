#include "strmin/unheld.h"

namespace strmin {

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
