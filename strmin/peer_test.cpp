// Peer checks: stream files written by KLayout and by gdspy import with the
// geometry KLayout reads from them, scaled to DRAV units.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/peer_program.h"
#include "strmin/strmin_test_support.h"

namespace {

using namespace strmin_test;

// Every PXF file of a folder as the dump the comparison script reads.
std::string DumpPxfFiles(const std::string& folder) {
  std::string dump;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    if (path.extension() != ".PXF") continue;
    std::istringstream in(testkit::ReadBytes(path.string()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    dump += "CELL " + path.stem().string() + "\n";
    auto numbers = [](const std::string& text) {
      std::istringstream words(text);
      std::vector<long> v;
      for (long n; words >> n;) v.push_back(n);
      return v;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == "=B") {
        std::string rec = "B";
        for (long n : numbers(lines[++i])) rec += " " + std::to_string(n);
        dump += rec + "\n";
      } else if (lines[i] == "=P") {
        const std::vector<long> head = numbers(lines[++i]);
        std::string rec = "P " + std::to_string(head[0]) + " " + std::to_string(head[1]);
        long points = 0;
        while (points < head[2]) {
          const std::vector<long> pairs = numbers(lines[++i]);
          for (long n : pairs) rec += " " + std::to_string(n);
          points += static_cast<long>(pairs.size()) / 2;
        }
        dump += rec + "\n";
      } else if (lines[i] == "=C") {
        const std::string name = lines[++i];
        const std::vector<long> v = numbers(lines[++i]);
        dump += "C " + name + " " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
      } else if (lines[i] == "=H") {
        i += 9;
      }
    }
  }
  return dump;
}

std::optional<std::string> Peer(const std::string& program) {
  std::optional<std::string> path = testkit::FindOnPath(program);
  if (!path && testkit::PeersRequired()) ADD_FAILURE() << program << " is not installed";
  return path;
}

testkit::RunResult RunKLayout(const std::string& klayout, const std::string& script,
                              const std::vector<std::string>& defines, const testkit::TempDir& work) {
  std::vector<std::string> args = {"-b", "-r", std::string(DRAV_SOURCE_DIR) + "/tests/peers/" + script};
  for (const auto& d : defines) {
    args.push_back("-rd");
    args.push_back(d);
  }
  testkit::RunOptions o;
  o.cwd = work.path();
  o.timeoutSeconds = 300;
  o.env["HOME"] = work.path();  // KLayout keeps its settings there
  return testkit::RunProgram(klayout, args, o);
}

// Imports IN.CSF of `d` and has KLayout compare it with the PXF files.
void ImportAndCompare(const StreamDir& d, const std::string& klayout, int cells) {
  const auto run = RunStrmin(d.dir, {});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // Only what a drawing holds: no warning, the summary line alone.
  EXPECT_EQ(Count(run.err, "\n"), 1) << run.err;
  EXPECT_NE(run.err.find(", 0 warnings\n"), std::string::npos) << run.err;
  testkit::WriteBytes(d.dir / "dump.txt", DumpPxfFiles(d.dir / "OUT"));
  const auto peer = RunKLayout(klayout, "strmin_compare.py",
                               {"gds=" + (d.dir / "IN.CSF"), "dump=" + (d.dir / "dump.txt"), "scale=250",
                                "result=" + (d.dir / "result.txt")},
                               d.dir);
  ASSERT_EQ(peer.exitStatus, 0) << peer.err << peer.out;
  EXPECT_EQ(testkit::ReadBytes(d.dir / "result.txt"), "checked " + std::to_string(cells) + " cells\n");
}

TEST(StreamPeers, KLayoutLibraryOfThreeHundredCells) {
  const auto klayout = Peer("klayout");
  if (!klayout) GTEST_SKIP() << "klayout is not installed";
  testkit::TempDir work;
  const auto made = RunKLayout(*klayout, "strmin_klayout_library.py", {"out=" + (work / "lib.gds"), "cells=300"}, work);
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  StreamDir d(testkit::ReadBytes(work / "lib.gds"));
  ImportAndCompare(d, *klayout, 300);
}

// Runs a gdspy script of tests/peers writing `out`; false (after the
// failure or the skip is noted) when gdspy is not installed.
bool RunGdspy(const std::string& script, const std::string& out, const testkit::TempDir& work) {
  testkit::RunOptions o;
  o.cwd = work.path();
  const auto made = testkit::RunProgram("/usr/bin/python3", {std::string(DRAV_SOURCE_DIR) + "/tests/peers/" + script, out}, o);
  if (made.exitStatus != 0 && made.err.find("No module named 'gdspy'") != std::string::npos) {
    if (testkit::PeersRequired()) ADD_FAILURE() << "python3-gdspy is not installed";
    return false;
  }
  EXPECT_EQ(made.exitStatus, 0) << made.err;
  return made.exitStatus == 0;
}

TEST(StreamPeers, GdspyLibraryWithLabelsArraysAndMagnification) {
  const auto klayout = Peer("klayout");
  if (!klayout) GTEST_SKIP() << "klayout is not installed";
  testkit::TempDir work;
  if (!RunGdspy("strmin_gdspy_library.py", work / "lib.gds", work)) GTEST_SKIP() << "python3-gdspy is not installed";
  StreamDir d(testkit::ReadBytes(work / "lib.gds"));
  ImportAndCompare(d, *klayout, 3);
}

// Files of KLayout and gdspy holding placements at angles that are not
// quarter turns and with magnifications, paths of one point and with round
// or custom ends, and texts: each kind is said for its structure with its
// count, the summary line adds them up, and the lost geometry fails the run.
TEST(StreamPeers, WhatADrawingCannotHoldIsSaid) {
  const std::string made = "strmin: 5 PXF files made from IN.CSF in OUT\\";
  struct Case {
    const char* peer;
    const char* script;
    std::string err;
  } cases[] = {
      {"klayout", "strmin_unheld_klayout.py",
       "strmin: Elements of one point in ENDS ... 1 Dropped!\n"
       "strmin: Paths with round or custom path ends in ENDS ... 2 Made Flush!\n"
       "strmin: Placements with a magnification not 1 in SCALED ... 1 Not Magnified!\n"
       "strmin: Placements at an angle not a Multiple of 90 in TURNED ... 2 Not Turned!\n" +
           made +
           ", 2 placements at an angle not turned, 1 magnification not applied, 1 element of one point dropped, "
           "path ends of 2 paths made flush, 3 texts not kept, 4 warnings\n"},
      {"gdspy", "strmin_unheld_gdspy.py",
       "strmin: Placements at an angle not a Multiple of 90 in TURNED ... 3 Not Turned!\n"
       "strmin: Placements with a magnification not 1 in SCALED ... 2 Not Magnified!\n"
       "strmin: Paths with round or custom path ends in ENDS ... 2 Made Flush!\n"
       "strmin: 4 Values Rounded ... Exact at 1000 DRAV Units per Unit! (read with 4 DRAV units per physical unit)\n" +
           made + ", 4 values rounded, 3 placements at an angle not turned, 2 magnifications not applied, path ends "
                  "of 2 paths made flush, 2 texts not kept, 4 warnings\n"},
  };
  for (const Case& c : cases) {
    testkit::TempDir work;
    const std::string gds = work / "lib.gds";
    if (std::string(c.peer) == "klayout") {
      const auto klayout = Peer("klayout");
      if (!klayout) continue;
      const auto k = RunKLayout(*klayout, c.script, {"out=" + gds}, work);
      ASSERT_EQ(k.exitStatus, 0) << k.err;
    } else if (!RunGdspy(c.script, gds, work)) {
      continue;
    }
    StreamDir d(testkit::ReadBytes(gds));
    const auto run = RunStrmin(d.dir, {});
    EXPECT_EQ(run.exitStatus, 1) << c.peer;
    EXPECT_EQ(run.err, c.err) << c.peer;
    // What was not held was written as the drawing can: unturned, at size 1.
    EXPECT_NE(d.Pxf("TURNED").find("=C\r\nLEAF\r\n 0  0  0  0 \r\n"), std::string::npos) << c.peer;
    EXPECT_NE(d.Pxf("SCALED").find("=C\r\nLEAF\r\n 0  0  0  0 \r\n"), std::string::npos) << c.peer;
  }
}

#if defined(DRAV_STRMOUT_PATH) && defined(DRAV_PXF_PATH)

// The whole round trip of a KLayout file: strmin, `pxf }` into a new
// drawing, strmout back, and KLayout's XOR of every cell with the original.
// A file of what a drawing holds comes back the same, with no warning of
// strmin's; one of what it cannot hold differs exactly in the cells that
// strmin named, and strmin's status says so.
TEST(StreamPeers, RoundTripLosesOnlyWhatWasSaid) {
  const auto klayout = Peer("klayout");
  if (!klayout) GTEST_SKIP() << "klayout is not installed";
  // BOX elements, which KLayout reads as boxes, written by hand: KLayout
  // itself writes boxes as boundaries.
  const int u = 250;
  testkit::StreamBuilder boxes;
  boxes.BeginStructure("LEAF")
      .Box(1, 0, {{0, 0}, {10 * u, 0}, {10 * u, 4 * u}, {0, 4 * u}, {0, 0}})
      .Box(2, 7, {{-4 * u, 2 * u}, {-4 * u, 9 * u}, {3 * u, 9 * u}, {3 * u, 2 * u}, {-4 * u, 2 * u}})
      .Boundary(2, 0, {{0, 0}, {12 * u, 0}, {16 * u, 8 * u}, {2 * u, 6 * u}, {0, 0}})
      .EndStructure();
  boxes.BeginStructure("TOP").Sref("LEAF", 20 * u, 0, true, 90.0).Box(3, 1, {{0, 0}, {u, 0}, {u, u}, {0, u}, {0, 0}});
  boxes.EndStructure();
  struct Case {
    const char* script;  // none: the file below
    std::vector<std::string> tops;
    int status;
    const char* xor_;
  } cases[] = {
      {"strmin_held_klayout.py", {"TOP"}, 0, "checked 3 cells\n"},
      {"strmin_unheld_klayout.py",
       {"TURNED", "SCALED", "ENDS", "LABELS"},
       1,
       "checked 5 cells\nENDS: layer 1 differs\nSCALED: placements differ\nTURNED: placements differ\n"},
      {nullptr, {"TOP"}, 0, "checked 2 cells\n"},
  };
  const std::string boxLibrary = boxes.Finish();
  for (const Case& c : cases) {
    testkit::TempDir work;
    if (c.script != nullptr) {
      const auto made = RunKLayout(*klayout, c.script, {"out=" + (work / "in.gds")}, work);
      ASSERT_EQ(made.exitStatus, 0) << made.err;
    } else {
      testkit::WriteBytes(work / "in.gds", boxLibrary);
    }
    StreamDir d(testkit::ReadBytes(work / "in.gds"));
    const std::string back = d.dir / "BACK";
    std::filesystem::create_directories(back);
    const testkit::FixtureDrawing empty;
    testkit::WriteBytes(back + "/FORM.DBD", empty.form);
    testkit::WriteBytes(back + "/CONSTS.DBD", empty.consts);

    const auto in = RunStrmin(d.dir, {});
    EXPECT_EQ(in.exitStatus, c.status) << (c.script != nullptr ? c.script : "BOX elements") << in.err;
    if (c.status == 0) {
      EXPECT_EQ(Count(in.err, "\n"), 1) << in.err;
    }
    std::vector<std::string> args = {"}", "OUT", "BACK"};
    args.insert(args.end(), c.tops.begin(), c.tops.end());
    const auto import = RunTool(DRAV_PXF_PATH, args, d.dir.path(), "");
    ASSERT_EQ(import.exitStatus, 0) << import.err;
    const auto out = RunTool(DRAV_STRMOUT_PATH, {}, back, "back\n\nOUT\n\n\n\n\n\nn\nn\n");
    ASSERT_EQ(out.exitStatus, 0) << out.err;
    testkit::WriteBytes(work / "out.gds", testkit::ReadBytes(back + "/OUT.CSF"));
    const auto compared = RunKLayout(*klayout, "strmin_round_trip_xor.py",
                                     {"a=" + (work / "in.gds"), "b=" + (work / "out.gds"), "result=" + (work / "xor.txt")},
                                     work);
    ASSERT_EQ(compared.exitStatus, 0) << compared.err;
    EXPECT_EQ(testkit::ReadBytes(work / "xor.txt"), c.xor_) << (c.script != nullptr ? c.script : "BOX elements");
  }
}

#endif

}  // namespace
