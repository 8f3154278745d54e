// Nothing changes without a word: values that scaling to CALMA units rounds
// are counted in one warning with the units that keep them, and a run with
// not one structure to write leaves the old stream file whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strmout/scaled_values.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/stream_records.h"
#include "strmout/strmout_test_support.h"
#include "tests/testkit/temp_dir.h"

namespace {

using namespace strmout_test;
using testkit::FixtureCell;
using testkit::FixtureDrawing;
namespace gds = testkit::gds;

const std::string kStrmout = DRAV_TOOL_PATH;

bool Has(const std::string& haystack, const std::string& needle) { return haystack.find(needle) != std::string::npos; }

TEST(ScaledValues, ExactUnitsAreTheFirstWholeMultipleOfTheGridStepAtLeastThoseChosen) {
  struct Case {
    std::vector<int> values;
    double calma, drav;
    double exact;
  } cases[] = {
      {{2001, 1001, 0}, 1000, 2000, 2000},  // 0.5 nm: one CALMA unit to a DRAV unit
      {{2002, 1000}, 1000, 2000, 1000},     // every value even: 1000 keeps them
      {{3, 7}, 1000, 3, 1002},              // thirds of a micrometre
      {{1}, 1000, 2.5, 1000},               // 2.5 units: 1000 is 400 of them
      {{1}, 1000, 4000, 4000},
      {{}, 1000, 2000, 0},                  // no value seen
      {{10, -30, 20, 50}, 1000, 3, 1002},   // every value on 10: one to 3 * 10 / 10
      {{12, 36, -60, 24}, 1000, 3000, 1000},// on 12: 250 CALMA units to the step
      {{12, 36, 6, 3}, 1000, 3000, 1000},   // finer as values come: 3
      {{0, 0}, 1000, 2000, 0},
  };
  for (const Case& c : cases) {
    strmout::ScaledValues s;
    std::int32_t out = 0;
    for (const int v : c.values) strmout::ScaleCounted(s, c.calma / c.drav, v, static_cast<float>(c.calma / c.drav), out);
    EXPECT_EQ(strmout::ExactCalmaUnits(s, c.calma, c.drav), c.exact) << c.drav;
  }
  // Only a product that is not whole counts, judged by the exact scale and
  // not its 32-bit real: 3 at 1000/3 is 1000 exactly.
  strmout::ScaledValues s;
  std::int32_t out = 0;
  strmout::ScaleCounted(s, 1000.0 / 3, 3, static_cast<float>(1000.0 / 3), out);
  EXPECT_EQ(out, 1000);
  EXPECT_EQ(s.rounded, 0);
  strmout::ScaleCounted(s, 1000.0 / 3, 1, static_cast<float>(1000.0 / 3), out);
  EXPECT_EQ(s.rounded, 1);
}

// A drawing of 2000 DRAV units per micrometre (an SRAM library's 0.5 nm
// grid): standard units round every odd value.
FixtureDrawing HalfNanometreDrawing() {
  FixtureCell c;
  c.name = "SRAM";
  c.boxes = {{1, 0, 0, 2001, 1001}};
  c.paths = {{2, 3, {{0, 0}, {4000, 0}}}};
  FixtureDrawing d;
  d.consts = "3.10\r\n 2000 \r\nUM\r\n";
  d.cells = {c};
  return d;
}

TEST(ScaledValuesRun, RoundedValuesAreCountedInOneWarningWithTheUnitsThatKeepThem) {
  testkit::TempDir dir;
  HalfNanometreDrawing().WriteTo(dir.path());
  const Ran ran = RunStrmout(kStrmout, dir, Answers{}.Text());
  EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  const std::string warning = "3 Values Rounded ... Exact at 2000 CALMA Units per Unit!";
  EXPECT_TRUE(Has(ran.result.err, "strmout: " + warning + " (written with .5 CALMA units per DRAV unit)\n"))
      << ran.result.err;
  EXPECT_TRUE(Has(ran.result.err, " bytes) from ., 3 values rounded, 1 warning\n")) << ran.result.err;
  // In the message panel's first row, above the ending.
  const std::vector<std::string>& last = ran.Last();
  EXPECT_TRUE(Has(last.at(12), warning)) << ran.Screens();
  EXPECT_TRUE(Has(last.at(15), "*** Finished with")) << ran.Screens();

  // At 2000 CALMA units per micrometre every value is kept, and nothing is said.
  testkit::TempDir exact;
  HalfNanometreDrawing().WriteTo(exact.path());
  Answers a;
  a.units = {"n", "um", "2000", ""};
  const Ran kept = RunStrmout(kStrmout, exact, a.Text());
  EXPECT_EQ(kept.result.exitStatus, 0);
  EXPECT_FALSE(Has(kept.result.err, "Rounded")) << kept.result.err;
  std::vector<std::int64_t> xy;
  for (const testkit::StreamRecord& r : kept.records)
    if (r.type == gds::XY && xy.empty())
      for (std::size_t i = 0; i + 4 <= r.payload.size(); i += 4)
        xy.push_back(static_cast<std::int32_t>((static_cast<std::uint8_t>(r.payload[i]) << 24) |
                                               (static_cast<std::uint8_t>(r.payload[i + 1]) << 16) |
                                               (static_cast<std::uint8_t>(r.payload[i + 2]) << 8) |
                                               static_cast<std::uint8_t>(r.payload[i + 3])));
  EXPECT_EQ(xy, (std::vector<std::int64_t>{0, 0, 2001, 0, 2001, 1001, 0, 1001, 0, 0}));
}

// Not one structure to write: the old file stays, byte for byte.
TEST(ScaledValuesRun, NoStructureToWriteLeavesTheOldFileWhole) {
  FixtureCell inv;
  inv.name = "INV";
  inv.boxes = {{1, 0, 0, 10, 5}};
  FixtureDrawing cells;
  cells.cells = {inv};
  FixtureDrawing none;
  Answers missing;
  missing.cells = {"NOPE", "GONE"};
  struct Case {
    const char* what;
    const FixtureDrawing& drawing;
    Answers answers;
    std::vector<std::string> err;
  } cases[] = {
      {"every named cell missing", cells, missing,
       {"strmout: Cell NOPE is not in the Drawing ... Not Converted!\n",
        "strmout: Cell GONE is not in the Drawing ... Not Converted!\n",
        "strmout: no stream file written: not one structure to write to OUT.CSF, not in the drawing: NOPE GONE, "}},
      {"an empty drawing", none, {}, {"strmout: no stream file written: not one structure to write to OUT.CSF, 1 warning\n"}},
  };
  const std::string old(10240, '\x55');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir;
    c.drawing.WriteTo(dir.path());
    testkit::WriteBytes(dir / "OUT.CSF", old);
    const Ran ran = RunStrmout(kStrmout, dir, c.answers.Text());
    EXPECT_EQ(ran.result.exitStatus, 1);
    EXPECT_EQ(ran.csf, old);
    EXPECT_TRUE(Has(ran.Last().at(16), "No Cell to Convert ... No CSF File Written!")) << ran.Screens();
    EXPECT_TRUE(Has(ran.result.err, "strmout: No Cell to Convert ... No CSF File Written!\n")) << ran.result.err;
    for (const std::string& line : c.err) EXPECT_TRUE(Has(ran.result.err, line)) << ran.result.err;
    EXPECT_EQ(testkit::ListFolder(dir.path()).find(".~"), std::string::npos) << "no temporary is left";
  }
}

}  // namespace
