#pragma once
// What the stream export tests share: the dialogue's answers as standard
// input, runs of the built program in a drawing folder, and the stream
// records a drawing must become, encoded from the format rules.
#include <string>
#include <vector>

#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/stream_records.h"
#include "tests/testkit/temp_dir.h"

namespace strmout_test {

// One line per question, in the dialogue's order.
struct Answers {
  std::string name = "chip";
  std::string path;  // the drawing folder, as typed
  std::string stream = "OUT";
  // Standard units (Enter), DRAV units per unit (Enter); non-standard:
  // {"n", unit name, CALMA units, DRAV units}.
  std::vector<std::string> units = {"", ""};
  std::string layer;
  std::string datatype;
  std::vector<std::string> cells;  // an empty line follows
  std::string lesser;              // asked only when cells are named
  std::string print = "n";
  std::string pause = "n";

  std::string Text() const {
    std::string t = name + "\n" + path + "\n" + stream + "\n";
    for (const auto& u : units) t += u + "\n";
    t += layer + "\n" + datatype + "\n";
    for (const auto& c : cells) t += c + "\n";
    t += "\n";
    if (!cells.empty()) t += lesser + "\n";
    return t + print + "\n" + pause + "\n";
  }
};

struct Ran {
  testkit::RunResult result;
  std::vector<std::vector<std::string>> shots;
  std::string csf;  // the stream file after the run
  std::vector<testkit::StreamRecord> records;
  // Every snapshot line, joined, for looking up texts.
  std::string Screens() const {
    std::string s;
    for (const auto& shot : shots)
      for (const auto& line : shot) s += line + "\n";
    return s;
  }
  const std::vector<std::string>& Last() const { return shots.back(); }
};

// Runs `program` in `dir` with the answers on standard input at time 0.
Ran RunStrmout(const std::string& program, const testkit::TempDir& dir, const std::string& input,
               testkit::RunOptions options = {}, const std::string& csfName = "OUT.CSF");

// The library records before the first structure for a run at time 0
// (1970-01-01 00:00:00) with the standard units.
std::string LibraryStart(const std::string& libraryName);
std::string StructureStart(const std::string& name);
std::string Boundary(int layer, int datatype, const std::vector<std::pair<long, long>>& points);
std::string PathElement(int layer, int datatype, int pathType, long width,
                        const std::vector<std::pair<long, long>>& points);
std::string Reference(const std::string& name, bool reflected, int angle, long x, long y);
// ENDLIB and the zero bytes after it.
std::string LibraryEnd(const std::string& before);

// The five points of a box's boundary, scaled.
std::vector<std::pair<long, long>> BoxPoints(const testkit::FixtureBox& b, long scale);

}  // namespace strmout_test
