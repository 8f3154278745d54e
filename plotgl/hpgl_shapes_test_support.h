#pragma once
// Reads HP-GL instruction units (one per plot file line) back into shapes,
// so tests state what was drawn ("seg 0,-10 100,-10", "rect 0,0 9,0 ...",
// "poly 0,-10 0,10 ...") rather than every pen instruction.
#include <string>
#include <vector>

namespace testkit {

inline std::string PaPoint(const std::string& unit) {
  // "PAx,y;" -> "x,y"
  return unit.substr(2, unit.size() - 3);
}

inline std::vector<std::string> HpglShapes(const std::vector<std::string>& u) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (u[i] == "PD;" && i > 0 && i + 1 < u.size() && u[i - 1].rfind("PA", 0) == 0 &&
        u[i + 1].rfind("PA", 0) == 0) {
      std::string shape = "seg " + PaPoint(u[i - 1]);
      // A rectangle goes on with more PA units.
      std::size_t j = i + 1;
      while (j < u.size() && u[j].rfind("PA", 0) == 0) shape += " " + PaPoint(u[j++]);
      out.push_back(j - i - 1 > 1 ? "rect" + shape.substr(3) : shape);
      i = j - 1;
    } else if (u[i] == "PM0;" && i > 0 && i + 1 < u.size()) {
      std::string shape = "poly " + PaPoint(u[i - 1]) + " " + u[i + 1].substr(2);
      std::size_t j = i + 2;
      while (j < u.size() && u[j].rfind(",", 0) == 0) shape += " " + u[j++].substr(1);
      if (j >= u.size() || u[j] != ";PM2;") shape += " (open)";
      out.push_back(shape);
      i = j;
    }
  }
  return out;
}

}  // namespace testkit
