// Peer check of the stream files: KLayout and gdspy read what the program
// writes without an error or a warning, and find in each structure the
// drawing's boxes, polygons, paths and references, scaled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "celldb/records.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/peer_program.h"
#include "tests/testkit/run_program.h"
#include "strmout/strmout_test_support.h"
#include "tests/testkit/temp_dir.h"

namespace {

using testkit::FixtureCell;
using testkit::FixtureDrawing;

// Both paths start from names the build has to define, so the tests do not depend on the directory
// they are started in.
const std::string kStrmout = DRAV_TOOL_PATH;
const std::string kPeers = std::string(DRAV_SOURCE_DIR) + "/tests/peers/";

// Three ranks of cells that between them use polygons, both kinds of path end and all eight
// orientations. A path's second value is its width: 0 makes a polygon, above 0 a path with flush
// ends, below 0 one with extended ends.
FixtureDrawing PeerDrawing() {
  FixtureDrawing d;
  FixtureCell leaf, mid, top;
  leaf.name = "LEAF";
  // The box on layer 32 is the one that moves to layer 0 in the second case.
  leaf.boxes = {{1, 0, 0, 10, 5}, {32, -8, -8, -2, 3}};
  leaf.paths = {{2, 0, {{0, 0}, {12, 0}, {12, 7}, {5, 11}, {0, 6}, {0, 0}}},  // a closed pentagon
                {3, 4, {{0, 0}, {0, 20}, {15, 20}}},                       // flush ends
                {4, -6, {{-5, -5}, {30, -5}}}};                            // extended ends
  mid.name = "MID";
  mid.rank = 2;
  mid.boxes = {{5, -20, -20, 40, 40}};
  // One reference for each orientation 0 to 7, each at its own offset (k = 3 lies at 90, -21), so
  // a mix-up of two orientations shows in the dump.
  for (int k = 0; k < 8; ++k) mid.refs.push_back({"LEAF", k, false, 30 * k, -7 * k});
  top.name = "TOP";
  top.rank = 3;
  top.paths = {{6, 2, {{-100, 0}, {100, 0}, {100, 80}}}};
  top.refs = {{"MID", 0, false, 0, 0}, {"MID", 6, false, 300, 300}, {"LEAF", 3, false, -50, 60}};
  // TOP stands first although it places the other two, so the drawing's order is neither by rank
  // nor by name.
  d.cells = {top, leaf, mid};
  return d;
}

std::string Point(long x, long y) { return std::to_string(x) + "," + std::to_string(y); }

// What the peers must read: the dump format of tests/peers/*_stream_dump.py.
std::string ExpectedDump(const FixtureDrawing& d, long s, int datatype, int relocated, const std::string& dbu) {
  // Structures are listed by name, which makes the text independent of their order in the stream.
  std::vector<std::string> names;
  for (const auto& c : d.cells) names.push_back(c.name);
  std::sort(names.begin(), names.end());
  std::string out = "dbu " + dbu + "\n";
  // A `relocated` of 0 changes nothing, since layer 0 would map to 0 anyway.
  const auto layer = [&](int l) { return std::to_string(l == relocated ? 0 : l); };
  for (const std::string& name : names) {
    // IndexOf counts from 1, the vector from 0.
    const FixtureCell& c = d.cells[static_cast<std::size_t>(d.IndexOf(name) - 1)];
    std::vector<std::string> body;
    for (const auto& b : c.boxes) {
      // The set sorts the corners and merges equal ones, so neither the starting corner nor the
      // direction matters. The box 0,0 to 10,5 on layer 1 at scale 250 gives "G 1 0 0,0 0,1250
      // 2500,0 2500,1250".
      std::set<std::pair<long, long>> pts = {{b.x1 * s, b.y1 * s}, {b.x2 * s, b.y1 * s}, {b.x2 * s, b.y2 * s},
                                             {b.x1 * s, b.y2 * s}};
      std::string line = "G " + layer(b.layer) + " " + std::to_string(datatype);
      for (const auto& [x, y] : pts) line += " " + Point(x, y);
      body.push_back(line);
    }
    for (const auto& p : c.paths) {
      std::string line;
      // A path of width 0 is expected as a polygon. The repeated closing point falls together with
      // the first in the set, so the pentagon's six points give five corners.
      if (p.width == 0) {
        std::set<std::pair<long, long>> pts;
        for (const auto& [x, y] : p.points) pts.insert({x * s, y * s});
        line = "G " + layer(p.layer) + " " + std::to_string(datatype);
        for (const auto& [x, y] : pts) line += " " + Point(x, y);
      } else {
        // The sign of the width only selects the ends: -6 at scale 250 is expected as "1500
        // extended". The points keep their order here, because it determines the path's course.
        line = "P " + layer(p.layer) + " " + std::to_string(datatype) + " " + std::to_string(std::abs(p.width) * s) +
               (p.width > 0 ? " flush" : " extended");
        for (const auto& [x, y] : p.points) line += " " + Point(x * s, y * s);
      }
      body.push_back(line);
    }
    for (const auto& r : c.refs) {
      // Orientations from 4 up set the mirror flag, and the remainder by 4 counts quarter turns.
      // Orientation 6 of MID at 300,300 and scale 250 gives "R MID 1 180 75000 75000".
      body.push_back("R " + r.cell + " " + (r.orientation >= 4 ? "1" : "0") + " " +
                     std::to_string(90 * (r.orientation % 4)) + " " + std::to_string(r.dx * s) + " " +
                     std::to_string(r.dy * s));
    }
    // Elements are compared in text order, so the order in which they were written is not tested.
    std::sort(body.begin(), body.end());
    out += "S " + name + "\n";
    for (const auto& line : body) out += line + "\n";
  }
  return out;
}

// One set of dialogue answers with the results it must lead to. `scale` is in CALMA units per DRAV
// unit; `dbu` is kept as text because it is compared as part of the dump.
struct PeerCase {
  const char* name;
  strmout_test::Answers answers;
  long scale;
  int datatype;
  int relocated;
  std::string dbu;
};

std::vector<PeerCase> Cases() {
  strmout_test::Answers standard;
  strmout_test::Answers mil;
  // 1000 CALMA units and 2 DRAV units per mil give 1000 / 2 = 500, and 25.4 um / 1000 gives the
  // 0.0254 expected as dbu.
  mil.units = {"n", "mil", "1000", "2"};  // 500 CALMA units per DRAV unit, one of 25.4 nm
  mil.layer = "32";
  mil.datatype = "7";
  return {{"standard units", standard, 250, 0, 0, "0.001"}, {"mils, layer 32 as 0, datatype 7", mil, 500, 7, 32, "0.0254"}};
}

std::string Read(const std::string& path) { return testkit::ReadBytes(path); }

// The peer drawing written to OUT.CSF in `dir` with the case's answers.
FixtureDrawing WriteStream(const testkit::TempDir& dir, const PeerCase& c) {
  FixtureDrawing d = PeerDrawing();
  d.WriteTo(dir.path());
  const strmout_test::Ran ran = strmout_test::RunStrmout(kStrmout, dir, c.answers.Text());
  // An ASSERT needs a function returning void, so this one records the failure and goes on;
  // callers have to check HasFailure before they use OUT.CSF.
  EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  return d;
}

TEST(StreamPeers, KLayoutReadsWhatTheDrawingHolds) {
  const std::optional<std::string> klayout = testkit::FindOnPath("klayout");
  // A missing peer skips the test unless PeersRequired holds; then it is a failure, so a setup
  // that counts on the peers cannot pass without them.
  if (!klayout) {
    if (testkit::PeersRequired()) FAIL() << "klayout is not installed";
    GTEST_SKIP() << "klayout is not installed";
  }
  for (const PeerCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so a dump left by the case before cannot be taken for this
    // one's.
    testkit::TempDir dir;
    const FixtureDrawing d = WriteStream(dir, c);
    if (HasFailure()) return;
    testkit::RunOptions options;
    options.cwd = dir.path();
    // -b runs KLayout without its window, -r names the script, and each -rd sets a variable the
    // script can read.
    const testkit::RunResult peer = testkit::RunProgram(
        *klayout, {"-b", "-r", kPeers + "klayout_stream_dump.py", "-rd", "stream=" + (dir / "OUT.CSF"), "-rd",
                   "result=" + (dir / "klayout.txt")},
        options);
    // Without a successful exit there is no dump worth comparing, so the test stops here.
    ASSERT_EQ(peer.exitStatus, 0) << peer.err << peer.out;
    // KLayout writes its warnings to standard output.
    EXPECT_EQ(peer.out + peer.err, "");
    EXPECT_EQ(Read(dir / "klayout.txt"), ExpectedDump(d, c.scale, c.datatype, c.relocated, c.dbu));
  }
}

TEST(StreamPeers, GdspyReadsWhatTheDrawingHolds) {
  const std::string python = "/usr/bin/python3";
  testkit::RunOptions probe;
  probe.cwd = "/";
  // Existence is tested first, so the probe is not started without an interpreter. It imports
  // gdspy with warnings silenced and judges by the exit status alone.
  const bool present = testkit::Exists(python) &&
                       testkit::RunProgram(python, {"-c", "import warnings; warnings.simplefilter('ignore'); import gdspy"},
                                           probe).exitStatus == 0;
  if (!present) {
    if (testkit::PeersRequired()) FAIL() << "python3-gdspy is not installed";
    GTEST_SKIP() << "python3-gdspy is not installed";
  }
  for (const PeerCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir;
    const FixtureDrawing d = WriteStream(dir, c);
    if (HasFailure()) return;
    testkit::RunOptions options;
    options.cwd = dir.path();
    const testkit::RunResult peer = testkit::RunProgram(
        python, {kPeers + "gdspy_stream_dump.py", dir / "OUT.CSF", dir / "gdspy.txt"}, options);
    ASSERT_EQ(peer.exitStatus, 0) << peer.err << peer.out;
    EXPECT_EQ(peer.err, "");
    EXPECT_EQ(Read(dir / "gdspy.txt"), ExpectedDump(d, c.scale, c.datatype, c.relocated, c.dbu));
  }
}

// The elements the checks report are written all the same; both peers must
// read them alike. KLayout says of the one-point path that other tools may
// read it differently, and nothing else.
TEST(StreamPeers, BothReadTheElementsTheChecksReportAlike) {
  const std::optional<std::string> klayout = testkit::FindOnPath("klayout");
  if (!klayout || !testkit::Exists("/usr/bin/python3")) {
    if (testkit::PeersRequired()) FAIL() << "klayout or python3 is not installed";
    GTEST_SKIP() << "klayout or python3 is not installed";
  }
  testkit::TempDir dir;
  FixtureDrawing d;
  FixtureCell c;
  c.name = "CHECKS";
  // x is 4 on both sides, so the box has no width.
  c.boxes = {{3, 4, 6, 4, 10}};  // degenerate
  testkit::FixturePath longPath{2, 2, {}};
  // 250 points pass the 200 of the vertex check; y alternates between 0 and 3, so no two
  // neighbours coincide.
  for (int i = 0; i < 250; ++i) longPath.points.push_back({i, (i % 2) * 3});
  c.paths = {{1, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},  // open
             {1, 2, {{6, 8}, {6, 8}, {20, 8}}},             // coincident vertices
             longPath,
             {4, 2, {{-3, 5}}}};  // a single point
  d.cells = {c};
  d.WriteTo(dir.path());
  const strmout_test::Ran ran = strmout_test::RunStrmout(kStrmout, dir, strmout_test::Answers{}.Text());
  ASSERT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  testkit::RunOptions options;
  options.cwd = dir.path();
  const testkit::RunResult k = testkit::RunProgram(
      *klayout, {"-b", "-r", kPeers + "klayout_stream_dump.py", "-rd", "stream=" + (dir / "OUT.CSF"), "-rd",
                 "result=" + (dir / "klayout.txt")},
      options);
  ASSERT_EQ(k.exitStatus, 0) << k.err;
  std::string rest = k.out + k.err;
  const std::string expectedWarning = "Warning: PATH with less than two points encountered";
  const std::size_t at = rest.find(expectedWarning);
  ASSERT_NE(at, std::string::npos) << rest;
  // Removes the one expected warning up to the end of its line; a second one would stay and fail
  // the test. If no newline follows, npos + 1 is 0, the count wraps to a huge value and erase
  // clears the rest.
  rest.erase(at, rest.find('\n', at) + 1 - at);
  EXPECT_EQ(rest, "");
  const testkit::RunResult g = testkit::RunProgram(
      "/usr/bin/python3", {kPeers + "gdspy_stream_dump.py", dir / "OUT.CSF", dir / "gdspy.txt"}, options);
  ASSERT_EQ(g.exitStatus, 0) << g.err;
  EXPECT_EQ(g.err, "");
  // The two dumps are compared with each other instead of with ExpectedDump: what counts here is
  // that both readers agree.
  const std::string dump = Read(dir / "klayout.txt");
  EXPECT_EQ(Read(dir / "gdspy.txt"), dump);
  // The open polygon keeps its four corners.
  EXPECT_NE(dump.find("G 1 0 0,0 0,2500 2500,0 2500,2500\n"), std::string::npos) << dump;
}

}  // namespace
