// Nothing changes without a word: values limited to 16 bits or rounded to
// the DRAV grid, layer and datatype answers that accept nothing, and the
// context standard error adds to the screen's words.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "strmin/conversion.h"
#include "strmin/value_checks.h"
#include "strmin/strmin_test_support.h"

namespace {

using namespace strmin_test;
using testkit::StreamBuilder;

TEST(ValueChecks, ToDravCountsWhatItLimitsAndRounds) {
  struct Case {
    std::int32_t value;
    double calmaPerDrav;
    std::int16_t drav;
    long long limited, rounded;
  } cases[] = {
      {1000, 250, 4, 0, 0},
      {1001, 250, 4, 0, 1},        // 4.004
      {625, 250, 2, 0, 1},         // 2.5, halves to even
      {-625, 250, -2, 0, 1},
      {8191750, 250, 32767, 0, 0}, // the last one in range
      {8191800, 250, 32767, 1, 0}, // 32767.2: limited before it is rounded
      {8191875, 250, 32767, 1, 0},
      {-8192000, 250, -32768, 0, 0},
      {-8192125, 250, -32768, 1, 0},
      {55750, 1, 32767, 1, 0},     // a sky130 coordinate at 1000 per micrometre
      {2147483647, 0.001, 32767, 1, 0},
      {-2147483647 - 1, 1, -32768, 1, 0},
      {1001, 1.0000000000000002, 1001, 0, 0},  // a scale a hair off 1 rounds nothing
  };
  for (const Case& c : cases) {
    strmin::ValueChecks checks;
    EXPECT_EQ(strmin::ToDravChecked(c.value, c.calmaPerDrav, checks), c.drav) << c.value;
    EXPECT_EQ(checks.limited, c.limited) << c.value;
    EXPECT_EQ(checks.rounded, c.rounded) << c.value;
    // And the value is ToDrav's.
    EXPECT_EQ(strmin::ToDrav(c.value, c.calmaPerDrav), c.drav) << c.value;
  }
}

// The points of an XY record are converted side by side, straight from its
// bytes: every value and every count as ToDravCounting gives them one by
// one, at the limits, at the halves and anywhere between, at any scale.
TEST(ValueChecks, PointsOfAnXyRecordAreConvertedAsEachValueAlone) {
  std::vector<std::int32_t> values = {0,       1,       -1,      124,     125,      625,         -625,
                                      875,     -875,    1001,    8191750, 8191800,  8191875,     -8192000,
                                      -8192125, 55750,  10000000, -10000000, 2147483647, -2147483647 - 1};
  std::mt19937 random(22);
  for (int i = 0; i < 4000; ++i) {
    values.push_back(static_cast<std::int32_t>(random()));
    values.push_back(static_cast<std::int32_t>(random() % 20000000) - 10000000);
    values.push_back(static_cast<std::int32_t>(random() % 2001) * 125 - 125000);  // halves at 250
  }
  if (values.size() % 2 != 0) values.push_back(7);
  std::string bytes;
  for (const std::int32_t v : values) {
    const auto u = static_cast<std::uint32_t>(v);
    for (const int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<char>((u >> shift) & 0xFF));
  }
  // Runs of points of both parities: pairs of points may go side by side.
  for (const std::size_t n : {values.size() / 2, values.size() / 2 - 1, std::size_t{1}, std::size_t{3}}) {
    for (const double scale : {250.0, 1.0, 0.001, 1.0000000000000002, 2.5, 0.3, 1e-7, 40.96, 1e9}) {
      std::vector<strmin::Point> points(n);
      long long limited = 3, rounded = 5;  // added to, not set
      strmin::PointsToDrav(reinterpret_cast<const unsigned char*>(bytes.data()), n, scale, points.data(), limited,
                           rounded);
      long long oneLimited = 3, oneRounded = 5;
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(points[i].x, strmin::ToDravCounting(values[2 * i], scale, oneLimited, oneRounded))
            << values[2 * i] << " at " << scale;
        ASSERT_EQ(points[i].y, strmin::ToDravCounting(values[2 * i + 1], scale, oneLimited, oneRounded))
            << values[2 * i + 1] << " at " << scale;
      }
      EXPECT_EQ(limited, oneLimited) << scale;
      EXPECT_EQ(rounded, oneRounded) << scale;
    }
  }
}

TEST(ValueChecks, ExactUnitsAreOneDravUnitToTheGridOfTheValues) {
  struct Case {
    std::int64_t grid;
    double userUnit;
    double exact;
  } cases[] = {
      {1, 0.001, 1000},          // a 1 nm grid
      {1, 0.0005, 2000},         // 0.5 nm
      {10, 0.001, 100},          // every value on 10 nm
      {250, 0.001, 4},           // on the 0.25 um of the default
      {3, 1.0 / 3000, 1000},     // 1 um in thirds: thirds of 3
      {2, 0.001, 500},
      {1, 0.0254, 5000},         // 127 DRAV units to a CALMA unit of 0.0254
      {1, 0.0031415926535, 0},   // no small multiple of 318.31 is whole
      {1 << 30, 0.001, 0},       // 2^30 nm: no whole units within 2^24
      {0, 0.001, 0},             // no value seen
  };
  for (const Case& c : cases) EXPECT_EQ(strmin::ExactDravUnits(c.grid, c.userUnit), c.exact) << c.grid;
}

TEST(ValueChecks, TheGridOfAFileIsThatOfItsCoordinatesAndWidths) {
  const testkit::StreamPoints square = {{0, 0}, {1010, 0}, {1010, 500}, {0, 500}, {0, 0}};
  struct Case {
    const char* what;
    std::string bytes;
    std::int64_t grid;
  } cases[] = {
      {"10 nm", StreamBuilder().BeginStructure("A").Boundary(1, 0, square).EndStructure().Finish(), 10},
      {"a width off it", StreamBuilder().BeginStructure("A").Boundary(1, 0, square).Path(2, 0, 1005, 0, {{0, 0}, {20, 0}})
           .EndStructure().Finish(), 5},
      {"negative values", StreamBuilder().BeginStructure("A").Sref("B", -4000, -6000).EndStructure().Finish(), 2000},
      {"no element", StreamBuilder().BeginStructure("A").EndStructure().Finish(), 0},
      {"cut inside the XY record", StreamBuilder().BeginStructure("A").Boundary(1, 0, square).Finish().substr(0, 130), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(strmin::GridOfValues(c.bytes), c.grid) << c.what;
}

std::string Records(const std::string& pxf) { return pxf.substr(0, pxf.find("=H\r\n")); }

const testkit::StreamPoints kOffGrid = {{0, 0}, {1001, 0}, {1001, 503}, {0, 503}, {0, 0}};

std::string NanometreFile(double userUnit = 0.001, double metres = 1e-9) {
  StreamBuilder b("NMLIB", userUnit, metres);
  b.BeginStructure("LEAF").Boundary(1, 0, kOffGrid).EndStructure();
  b.BeginStructure("TOP").Path(2, 0, 1001, 0, {{0, 0}, {2000, 0}}).Sref("LEAF", 3000, 4000).EndStructure();
  return b.Finish();
}

// Each case: the file, the answers, then the status and standard error.
TEST(ValueChecksRun, LimitedAndRoundedValuesAreCountedAndSaid) {
  StreamBuilder wide;
  // 55.75 um and -40 um read at 1000 units per micrometre: three values
  // beyond the 16-bit range; the other structure fits.
  wide.BeginStructure("FITS").Boundary(1, 0, {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}, {0, 0}}).EndStructure();
  wide.BeginStructure("WIDE")
      .Boundary(1, 0, {{0, 0}, {55750, 0}, {55750, 2000}, {0, 2000}, {0, 0}})
      .Path(2, 0, 500, 0, {{-40000, 0}, {0, 0}})
      .EndStructure();
  const std::string summary = "strmin: 2 PXF files made from IN.CSF in OUT\\";
  struct Case {
    const char* what;
    std::string csf;
    std::string units;
    int status;
    std::string err;
  } cases[] = {
      {"a 1 nm grid read at 4", NanometreFile(), "",
       0,
       "strmin: 5 Values Rounded ... Exact at 1000 DRAV Units per Unit! (read with 4 DRAV units per "
       "physical unit)\n" +
           summary + ", 5 values rounded, 1 warning\n"},
      {"a 0.5 nm grid read at 4", NanometreFile(0.0005, 5e-10), "",
       0,
       "strmin: 5 Values Rounded ... Exact at 2000 DRAV Units per Unit! (read with 4 DRAV units per "
       "physical unit)\n" +
           summary + ", 5 values rounded, 1 warning\n"},
      {"a 0.5 nm grid read at 1000", NanometreFile(0.0005, 5e-10), "1000",
       0,
       "strmin: 5 Values Rounded ... Exact at 2000 DRAV Units per Unit! (read with 1000 DRAV units "
       "per physical unit)\n" +
           summary + ", 5 values rounded, 1 warning\n"},
      {"a 1 nm grid read at 1000", NanometreFile(), "1000", 0, summary + ", 0 warnings\n"},
      {"a 1 nm grid read at 2000", NanometreFile(), "2000", 0, summary + ", 0 warnings\n"},
      {"past 16 bits at 1000", wide.Finish(), "1000",
       1,
       "strmin: Values Beyond 16-Bit Range in WIDE ... 3 Limited!\n" + summary +
           ", 3 values limited to 16 bits, 1 warning\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamDir d(c.csf);
    Answers a;
    a.units = c.units;
    const testkit::RunResult r = RunStrmin(d.dir, a);
    EXPECT_EQ(r.exitStatus, c.status);
    EXPECT_EQ(r.err, c.err);
  }
  // The limited values stand at the end of the range; the screen names the
  // structure once, after its elements.
  StreamDir d(wide.Finish());
  Answers a;
  a.units = "1000";
  a.print = "y";
  const testkit::RunResult r = RunStrmin(d.dir, a, d.dir / "report.txt");
  EXPECT_NE(d.Pxf("WIDE").find("=B\r\n 1  0  0  32767  2000 \r\n"), std::string::npos) << d.Pxf("WIDE");
  EXPECT_NE(d.Pxf("WIDE").find(" 2  500  2 \r\n-32768  0  0  0 \r\n"), std::string::npos) << d.Pxf("WIDE");
  EXPECT_EQ(Count(r.out, "│ Values Beyond 16-Bit Range in WIDE ... 3 Limited! │"), 1) << r.out;
  const std::string report = testkit::ReadBytes(d.dir / "report.txt");
  EXPECT_NE(report.find("WIDE"), std::string::npos);
  EXPECT_NE(report.find("\n           Values Beyond 16-Bit Range in WIDE ... 3 Limited!"), std::string::npos) << report;
}

// Values of an element that is not written at all change nothing in the
// drawing, and are not counted.
TEST(ValueChecksRun, ValuesOfElementsNotWrittenAreNotCounted) {
  StreamBuilder b;
  b.BeginStructure("TOP")
      .Boundary(1, 0, {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}, {0, 0}})
      .Boundary(2, 0, kOffGrid)            // a layer not accepted
      .Boundary(1, 5, {{0, 0}, {9000001, 0}, {9000001, 3}, {0, 3}, {0, 0}})  // a datatype not accepted
      .EndStructure();
  StreamDir d(b.Finish());
  Answers a;
  a.layers = "1";
  a.datatypes = "0";
  const testkit::RunResult r = RunStrmin(d.dir, a);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err.find("Rounded"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Limited"), std::string::npos) << r.err;
}

// The warning goes to the message panel, once for the run, before the end.
TEST(ValueChecksRun, TheRoundingWarningIsShownOnceBeforeTheEnd) {
  StreamDir d(NanometreFile());
  Answers a;
  a.print = "y";
  const testkit::RunResult r = RunStrmin(d.dir, a, d.dir / "report.txt");
  EXPECT_EQ(r.exitStatus, 0);
  const std::string warning = "5 Values Rounded ... Exact at 1000 DRAV Units per Unit!";
  EXPECT_EQ(Count(r.out, "│ " + warning + " │"), 1) << r.out;
  EXPECT_LT(r.out.find(warning), r.out.find("*** Finished with 2 PXF Files Made ***"));
  const std::string report = testkit::ReadBytes(d.dir / "report.txt");
  EXPECT_NE(report.find(warning + "\r\n"), std::string::npos) << report;
  EXPECT_LT(report.find(warning), report.find("*** Finished with"));
}

TEST(ValueChecksRun, AnAnswerAcceptingNoLayerOrDatatypeIsAskedAgain) {
  StreamBuilder b;
  b.BeginStructure("TOP")
      .Boundary(1, 0, {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}})
      .Boundary(2, 0, {{0, 0}, {500, 0}, {500, 500}, {0, 500}, {0, 0}})
      .EndStructure();
  const std::string csf = b.Finish();
  struct Case {
    const char* what;
    std::string datatypes, layers;
    std::string message;
  } cases[] = {
      {"layer 68", "", "68\n2", "No Layer Accepted ... Layers are 0 to 63! (answer 68)"},
      {"layers 64-70", "", "64-70\n2", "No Layer Accepted ... Layers are 0 to 63! (answer 64-70)"},
      {"datatype 70-80", "70-80\n0", "2", "No Datatype Accepted ... Datatypes are 0 to 63! (answer 70-80)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamDir d(csf);
    Answers a;
    a.datatypes = c.datatypes;
    a.layers = c.layers;
    const testkit::RunResult r = RunStrmin(d.dir, a);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(Count(r.err, "strmin: " + c.message + "\n"), 1) << r.err;
    // Right after the answer, then the question again.
    const std::string screen = c.message.substr(0, c.message.find(" (answer"));
    const std::size_t shown = r.out.find("│ " + screen + " │");
    ASSERT_NE(shown, std::string::npos) << r.out;
    const std::string question = c.datatypes.empty() ? "Layers to Accept (-)? " : "Datatypes to Accept (-)? ";
    EXPECT_NE(r.out.find(question, shown), std::string::npos);
    // Only layer 2 was accepted the second time.
    EXPECT_EQ(Records(d.Pxf("TOP")), Lines({"=B", " 2  0  0  2  2 "}));
  }
  // Without an answer left the run ends, status 1, nothing made.
  StreamDir d(csf);
  testkit::RunOptions o;
  o.cwd = d.dir.path();
  o.input = "OUT\nIN\n\n\n\n68\n";
  o.env["SOURCE_DATE_EPOCH"] = kEpoch;
  const testkit::RunResult r = testkit::RunProgram(DRAV_TOOL_PATH, {}, o);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find("strmin: No Layer Accepted ... Layers are 0 to 63! (answer 68)\n"
                       "strmin: No answer left on standard input for: Layers to Accept\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(d.Out(), "");
}

// Standard error says what the screen's words leave out.
TEST(ValueChecksRun, StandardErrorNamesThePathAndTheReservedName) {
  StreamBuilder b;
  b.BeginStructure("B").Boundary(1, 0, {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}}).EndStructure();
  const std::string reserved = b.Finish();
  StreamBuilder c;
  c.BeginStructure("A.B").Boundary(1, 0, {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}}).EndStructure();
  const std::string dotted = c.Finish();
  StreamBuilder g;
  g.BeginStructure("GOOD").Boundary(1, 0, {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}}).EndStructure();
  const std::string good = g.Finish();
  struct Case {
    const char* what;
    const std::string& csf;
    std::string dest, stream;
    std::string line;
  } cases[] = {
      {"reserved name", reserved, "OUT", "IN",
       "strmin: Fatal Error ... Illegal DOS Character in Rename!  B -> B (reserved name)\n"},
      {"illegal character", dotted, "OUT", "IN", "strmin: Fatal Error ... Illegal DOS Character in Rename!  A.B -> A.B\n"},
      {"no such folder", good, "NOSUCH", "IN", "strmin: Path is Incorrect! (NOSUCH\\: no such directory)\n"},
      {"no such stream file", good, "OUT", "MISSING", "strmin: Fatal Error ... CSF File Missing! (MISSING.CSF)\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    StreamDir d(k.csf);
    Answers a;
    a.dest = k.dest;
    a.stream = k.stream;
    const testkit::RunResult r = RunStrmin(d.dir, a);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err.rfind(k.line, 0), 0u) << r.err;
  }
}

}  // namespace
