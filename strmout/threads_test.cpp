// Cells converted ahead on several threads change nothing that shows: over
// random drawings, with every kind of check message, damaged and missing
// cell files, rounding and refused values, the stream file, the screens, the
// printed report, standard error and the exit status of a run on N threads
// are those of the run on one; and an Esc during the conversion leaves a
// file that is the beginning of the whole one, in whole structures.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "strmout/strmout_test_support.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/stream_records.h"
#include "tests/testkit/temp_dir.h"

namespace {

using namespace strmout_test;
using testkit::FixtureCell;
using testkit::FixtureDrawing;
using testkit::FixturePath;
namespace gds = testkit::gds;

const std::string kStrmout = DRAV_TOOL_PATH;

int Between(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// A point list of every shape the checks tell apart: two points, a single
// one, more than 200, points repeated (a narrow range), a polygon closed or
// left open.
FixturePath RandomPath(std::mt19937& rng) {
  FixturePath p;
  p.layer = Between(rng, 1, 32);
  const int kind = Between(rng, 0, 9);
  p.width = kind < 4 ? 0 : (kind < 7 ? Between(rng, 1, 20) : -Between(rng, 1, 20));
  const int shape = Between(rng, 0, 9);
  const int n = shape == 0 ? 1 : (shape == 1 ? Between(rng, 201, 230) : Between(rng, 2, 24));
  const int range = shape == 2 ? 2 : 3000;
  for (int i = 0; i < n; ++i) p.points.push_back({Between(rng, -range, range), Between(rng, -range, range)});
  if (p.width == 0 && n > 2 && Between(rng, 0, 2) != 0) p.points.back() = p.points.front();
  return p;
}

FixtureCell RandomLeaf(std::mt19937& rng, const std::string& name, int farValues) {
  FixtureCell c;
  c.name = name;
  const int boxes = Between(rng, 0, 60);
  for (int k = 0; k < boxes; ++k) {
    // Now and then far out, where a large scale leaves 32 bits.
    const int far = Between(rng, 0, 99) < farValues ? 30000 : 2000;
    const int x = Between(rng, -far, far), y = Between(rng, -2000, 2000);
    const bool degenerate = Between(rng, 0, 19) == 0;
    c.boxes.push_back({Between(rng, 1, 32), x, y, degenerate ? x : x + Between(rng, 1, 500), y + Between(rng, 1, 500)});
  }
  const int paths = Between(rng, 0, 12);
  for (int k = 0; k < paths; ++k) c.paths.push_back(RandomPath(rng));
  return c;
}

// Leaf cells of rank 1, cells of rank 2 placing them and of rank 3 placing
// those, in a shuffled catalogue order.
FixtureDrawing RandomDrawing(std::mt19937& rng, int farValues) {
  FixtureDrawing d;
  d.form = "RANK=4\r\nBOX=300\r\nPATH=100\r\nVTX=6000\r\nCELL=100\r\n";
  const int leaves = Between(rng, 20, 40), mids = Between(rng, 3, 8), tops = Between(rng, 1, 3);
  for (int i = 0; i < leaves; ++i) d.cells.push_back(RandomLeaf(rng, "L" + std::to_string(i), farValues));
  for (int level = 2; level <= 3; ++level) {
    const int count = level == 2 ? mids : tops;
    const std::string below = level == 2 ? "L" : "M";
    const int belowCount = level == 2 ? leaves : mids;
    for (int i = 0; i < count; ++i) {
      FixtureCell c;
      c.name = (level == 2 ? "M" : "T") + std::to_string(i);
      c.rank = level;
      if (Between(rng, 0, 1) == 0) c.boxes.push_back({1, 0, 0, Between(rng, 1, 99), 5});
      const int refs = Between(rng, 1, 30);
      for (int k = 0; k < refs; ++k) {
        c.refs.push_back({below + std::to_string(Between(rng, 0, belowCount - 1)), Between(rng, 0, 7), false,
                          Between(rng, -9000, 9000), Between(rng, -9000, 9000)});
      }
      d.cells.push_back(std::move(c));
    }
  }
  std::shuffle(d.cells.begin(), d.cells.end(), rng);
  return d;
}

struct Outcome {
  int status = -1;
  std::string out, err, csf, report;
};

Outcome RunOnThreads(const FixtureDrawing& d, const Answers& answers, int threads,
                     const std::function<void(const testkit::TempDir&)>& damage) {
  testkit::TempDir dir;
  d.WriteTo(dir.path());
  if (damage) damage(dir);
  testkit::RunOptions options;
  options.env["DRAV_THREADS"] = std::to_string(threads);
  options.env["DRAV_PRINTER"] = dir / "REPORT.TXT";
  const Ran ran = RunStrmout(kStrmout, dir, answers.Text(), options);
  return {ran.result.exitStatus, ran.result.out, ran.result.err, ran.csf, testkit::ReadBytes(dir / "REPORT.TXT")};
}

TEST(StrmoutThreads, EveryThreadCountWritesAndShowsWhatOneThreadDoes) {
  struct Case {
    const char* name;
    std::vector<std::string> units;
    bool printing, pausing;
    int farValues;  // in 100 boxes
    std::function<void(const testkit::TempDir&)> damage;
  };
  const auto cutShort = [](const testkit::TempDir& dir) { std::filesystem::resize_file(dir / "L3.BPV", 100); };
  const auto refsMissing = [](const testkit::TempDir& dir) { std::filesystem::remove(dir / "M1.CEL"); };
  const auto geometryMissing = [](const testkit::TempDir& dir) { std::filesystem::remove(dir / "L7.BPV"); };
  const Case cases[] = {
      {"standard units, pausing", {"", ""}, false, true, 0, nullptr},
      {"a scale that rounds, printing", {"n", "um", "1000", "3"}, true, false, 0, nullptr},
      {"values beyond 32 bits", {"n", "mil", "100000", "1"}, false, true, 5, nullptr},
      {"a cell file cut short", {"", ""}, true, true, 0, cutShort},
      {"a .CEL file missing", {"", ""}, false, true, 0, refsMissing},
      {"a .BPV file missing", {"n", "um", "1000", "3"}, true, false, 0, geometryMissing},
  };
  std::mt19937 rng(22);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FixtureDrawing d = RandomDrawing(rng, c.farValues);
    Answers answers;
    answers.units = c.units;
    answers.print = c.printing ? "y" : "n";
    answers.pause = c.pausing ? "y" : "n";
    const Outcome one = RunOnThreads(d, answers, 1, c.damage);
    ASSERT_FALSE(one.csf.empty()) << one.err;
    for (int threads : {2, 3, 8}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      const Outcome many = RunOnThreads(d, answers, threads, c.damage);
      EXPECT_EQ(many.status, one.status);
      EXPECT_TRUE(many.csf == one.csf) << "the stream files differ";
      EXPECT_EQ(many.out, one.out);
      EXPECT_EQ(many.err, one.err);
      EXPECT_EQ(many.report, one.report);
    }
  }
}

// The records of a stream file up to its ENDLIB, and where that ends.
std::size_t DataLength(const std::string& csf) {
  std::size_t at = 0;
  for (const testkit::StreamRecord& r : testkit::SplitStreamRecords(csf)) {
    at += r.payload.size() + 4;
    if (r.type == gds::ENDLIB) return at;
  }
  return 0;
}

TEST(StrmoutThreads, AnEscDuringTheConversionLeavesTheBeginningOfTheWholeFile) {
  // Every leaf has a message and the run pauses for it: a screen per
  // structure, so that the Esc comes while cells are converted ahead.
  FixtureDrawing d;
  d.form = "RANK=2\r\nBOX=300\r\nPATH=10\r\nVTX=100\r\nCELL=10\r\n";
  for (int i = 0; i < 250; ++i) {
    FixtureCell c;
    c.name = "C" + std::to_string(i);
    for (int k = 0; k < 200; ++k) c.boxes.push_back({1 + k % 32, k, i, k + (k == 0 ? 0 : 3), i + 4});
    d.cells.push_back(std::move(c));
  }
  Answers answers;
  answers.pause = "y";
  const Outcome whole = RunOnThreads(d, answers, 1, nullptr);
  ASSERT_EQ(whole.status, 0) << whole.err;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    testkit::TempDir dir;
    d.WriteTo(dir.path());
    testkit::RunOptions options;
    options.env["DRAV_THREADS"] = std::to_string(threads);
    options.signalToSend = SIGINT;
    options.signalAfterOutput = "C20 ";
    const Ran ran = RunStrmout(kStrmout, dir, answers.Text(), options);
    if (ran.result.exitStatus == 0) GTEST_SKIP() << "the run ended before the Esc was taken";
    EXPECT_EQ(ran.result.exitStatus, 1);
    const std::size_t data = DataLength(ran.csf);
    ASSERT_GT(data, 4u) << "no ENDLIB";
    EXPECT_LT(data, DataLength(whole.csf));
    // Whole structures, as the file of the whole run has them, then ENDLIB.
    EXPECT_EQ(ran.csf.substr(0, data - 4), whole.csf.substr(0, data - 4));
    EXPECT_EQ(static_cast<unsigned char>(whole.csf[data - 2]), gds::BGNSTR) << "cut inside a structure";
    EXPECT_EQ(ran.csf.size(), static_cast<std::size_t>((data / 128 + 1 + 15) / 16 * 2048));
    EXPECT_EQ(ran.csf.find_first_not_of('\0', data), std::string::npos);
    EXPECT_NE(ran.result.out.find("Aborted with " + std::to_string(ran.csf.size()) + " bytes in CSF File!"),
              std::string::npos);
  }
}

}  // namespace
