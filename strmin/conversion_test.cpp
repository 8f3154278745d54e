// The conversion pass through whole runs: placements, arrays, layers and
// datatypes, widths, limits, points, the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/number_form.h"
#include "stream/stream_reader.h"
#include "strmin/conversion.h"
#include "strmin/strmin_test_support.h"

namespace {

using namespace strmin_test;
using testkit::StreamBuilder;

// At 250 stream units to a DRAV unit this closed square becomes the box from (0, 0) to (1, 1),
// which the expected lines hold as " 0  0  1  1 ".
const testkit::StreamPoints kSquare = {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}};

// A number as PXF lines hold it: a blank or the minus sign, digits, a blank.
std::string N(int v) { return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v) + " "; }

// The records of a PXF file without its header.
std::string Records(const std::string& pxf) { return pxf.substr(0, pxf.find("=H\r\n")); }

TEST(ToDrav, LimitedThenRoundedHalfToEven) {
  struct Case {
    double value;
    int drav;
  } cases[] = {{10000000, 32767}, {-10000000, -32768}, {-625, -2}, {625, 2}, {875, 4}, {-875, -4},
               {250, 1},          {124, 0},            {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(strmin::ToDrav(c.value, 250), c.drav) << c.value;
  // A NaN compares false with both limits, so limiting cannot be relied on to catch it; the result
  // has to be 0.
  EXPECT_EQ(strmin::ToDrav(std::nan(""), 250), 0);
  // Every quarter and a little either side of every half, across the whole
  // range and beyond it, as the printed-number rounding gives them.
  for (int q = -4 * 33000; q <= 4 * 33000; ++q) {
    // The offset of 1e-9 is far wider than the spacing of doubles near 33000 (about 7e-12), so a
    // value just beside a half stays on its side through the multiplication and division by 250.
    // The quarters themselves go through exactly, so the ties are real ties.
    for (const double v : {q / 4.0, q / 4.0 - 1e-9, q / 4.0 + 1e-9}) {
      // The clamp has to stay inside the rounding: 32767.5 rounded first would be 32768, which a
      // 16-bit value cannot hold.
      const double expected = platform::RoundHalfEven(std::clamp(v, -32768.0, 32767.0));
      ASSERT_EQ(strmin::ToDrav(v * 250, 250), static_cast<int>(expected)) << v;
    }
  }
}

// One structure, TOP, converted on its own from the records `records` puts
// in it: every layer and datatype accepted, 250 CALMA units per DRAV unit,
// LEAF in the stream file and GHOST nowhere.
struct Top {
  strmin::StructureResult result;
  // A copy, because the writer the text comes from lives only as long as the call of ConvertTop.
  std::string text;
};
Top ConvertTop(const std::function<void(StreamBuilder&)>& records, const strmin::Carry& carry) {
  StreamBuilder b;
  b.BeginStructure("TOP");
  records(b);
  b.EndStructure();
  stream::StreamReader r;
  stream::OpenMemoryStream(r, b.Finish(), false);
  // The condition is tested after a whole record has been passed, so the payload of BGNSTR is
  // skipped too and the reader stands at the STRNAME record when the loop ends.
  for (stream::RecordHeader h; h.recordType != stream::Code(stream::RecordType::kBgnStr);) {
    h = stream::ReadRecordHeader(r);
    stream::SkipPayload(r, h.length);
  }
  // ConvertStructure starts at the record after STRNAME, and reading the name's text is what moves
  // the reader there.
  const stream::RecordHeader name = stream::ReadRecordHeader(r);
  EXPECT_EQ(stream::ReadText(r, name.length), "TOP");
  strmin::Selections selections;
  selections.layers.acceptAll = selections.datatypes.acceptAll = true;
  strmin::StructureTable table;
  // TOP has to be added first, since the conversion below is asked for table entry 1. GHOST is
  // left out on purpose, so that placing it gives the missing cell notice.
  for (const char* n : {"TOP", "LEAF"}) {
    const int k = strmin::AddStructure(table, n);
    table[k].dosName = n;
    table[k].inStream = true;
  }
  // The settings hold references to the selections and the table, so both must outlive the
  // conversion.
  const strmin::ConversionSettings settings{selections, table, 250, 4};
  strmin::KeepNotices sink;
  strmin::PxfFileText text;
  Top top{strmin::ConvertStructure(r, settings, 1, carry, sink, text), {}};
  top.text = text.View();
  return top;
}

// A structure's records in, its PXF records, notices and carry out: each
// notice with its report line and the counter panel it shows; a structure
// that uses what the ones before it left has read its carry.
TEST(ConvertStructure, RecordsInPxfLinesAndNoticesOut) {
  // In DRAV units the corners are (0, 2), (2, 0), (4, 2), (2, 4) and (0, 2) again. The sides are
  // not parallel to the axes, so the boundary is expected as a =P record of width 0 with five
  // points, not as a =B.
  const testkit::StreamPoints diamond = {{0, 500}, {500, 0}, {1000, 500}, {500, 1000}, {0, 500}};
  strmin::Carry pathBefore;  // a path of width 4 before, and a placement of LEAF begun at (3, 4)
  // Carry values are already in DRAV units. The path without WIDTH takes this 4 as it stands,
  // giving " 1  4  2 " for layer 1, width 4 and two points.
  pathBefore.element.pathWidth = 4;
  // This kind, with the name and point below, lets a lone ENDEL finish a placement the structure
  // never began: it writes LEAF with " 0  3  4  0 ".
  pathBefore.element.elementKind = 2;
  pathBefore.element.refName = "LEAF";
  pathBefore.element.points = {{3, 4}};
  using Fill = std::function<void(StreamBuilder&)>;
  struct Expected {
    std::string text;
    std::string report;  // empty: none printed
    // Empty when the notice must carry no panel, as for GHOST, whose notice comes before the panel
    // was drawn in this structure. The layer changed after a box shows 1, 0, 0, 0, because the box
    // was counted by then.
    std::optional<std::array<int, 4>> counters;
  };
  struct Case {
    const char* what;
    Fill records;
    // The cases that pass strmin::Carry{} bind a temporary here. It lives as long as the array
    // only because the array is initialised with braces; building a Case through a constructor
    // would leave the reference dangling.
    const strmin::Carry& carry;
    std::vector<std::string> lines;
    std::vector<Expected> notices;
    bool readCarry;
    strmin::StructureEnding ending = strmin::StructureEnding::kEnded;
  } cases[] = {
      {"a box and a diamond", [&](StreamBuilder& b) { b.Boundary(1, 0, kSquare).Boundary(2, 0, diamond); },
       strmin::Carry{}, {"=B", " 1  0  0  1  1 ", "=P", " 2  0  5 ", " 0  2  2  0  4  2  2  4  0  2 "}, {}, false},
      {"a layer changed after a box", [](StreamBuilder& b) { b.Boundary(1, 0, kSquare).Boundary(40, 0, kSquare); },
       strmin::Carry{}, {"=B", " 1  0  0  1  1 ", "=B", " 32  0  0  1  1 "},
       {{"Layer 40 Changed to Layer 32", "", std::array<int, 4>{1, 0, 0, 0}}}, false},
      {"a cell found nowhere", [](StreamBuilder& b) { b.Sref("GHOST", 250, 0).Sref("LEAF", 0, 0); },
       strmin::Carry{}, {"=C", "GHOST", " 0  1  0  0 ", "=C", "LEAF", " 0  0  0  0 "},
       {{"Cell GHOST Missing ...  Cells using it may be Faulty!", "Cell GHOST Missing ...  Cells using it may be Faulty!",
         std::nullopt}},
       false},
      {"an element of one point", [](StreamBuilder& b) { b.Boundary(1, 0, {{0, 0}}).Boundary(1, 0, kSquare); },
       strmin::Carry{}, {"=B", " 1  0  0  1  1 "},
       {{"Elements of one point in TOP ... 1 Dropped!", "Elements of one point in TOP ... 1 Dropped!",
         std::array<int, 4>{1, 0, 0, 0}}},
       false},
      {"a path without WIDTH", [](StreamBuilder& b) { b.Path(1, 0, -1, 0, {{0, 0}, {2500, 0}}); }, pathBefore,
       {"=P", " 1  4  2 ", " 0  0  10  0 "}, {}, true},
      {"an ENDEL first", [](StreamBuilder& b) { b.NoData(stream::RecordType::kEndEl); }, pathBefore,
       {"=C", "LEAF", " 0  3  4  0 "}, {}, true},
      {"a structure begun inside", [](StreamBuilder& b) { b.Boundary(1, 0, kSquare).BeginStructure("INNER"); },
       strmin::Carry{}, {"=B", " 1  0  0  1  1 "},
       {{"Fatal Error ... Structure TOP Not Ended!", "", std::array<int, 4>{1, 0, 0, 0}},
        {"RL= 28 RT= 5 DT= 2", "", std::array<int, 4>{1, 0, 0, 0}}},
       false, strmin::StructureEnding::kFatal},
  };
  for (const Case& c : cases) {
    const Top top = ConvertTop(c.records, c.carry);
    const strmin::StructureResult& r = top.result;
    EXPECT_EQ(r.ending, c.ending) << c.what;
    EXPECT_EQ(r.readCarry, c.readCarry) << c.what;
    // The header is added once a structure has ended, and Records cuts the text at that header, so
    // the lines are compared for ended structures only.
    if (c.ending == strmin::StructureEnding::kEnded) {
      EXPECT_EQ(Records(top.text), Lines(c.lines)) << c.what;
    }
    // An assertion, not an expectation: the loop below indexes the result's notices by the
    // expected count and would run past their end if there were fewer.
    ASSERT_EQ(r.notices.size(), c.notices.size()) << c.what;
    for (std::size_t i = 0; i < c.notices.size(); ++i) {
      const strmin::Notice& n = r.notices[i];
      EXPECT_EQ(n.message.text, c.notices[i].text) << c.what;
      // A notice without a report line and an expected empty string count as equal here.
      EXPECT_EQ(n.report.value_or(""), c.notices[i].report) << c.what;
      EXPECT_EQ(n.counters.has_value(), c.notices[i].counters.has_value()) << c.what;
      // Presence is compared just above; this guard keeps a mismatch there from dereferencing an
      // empty optional.
      if (n.counters && c.notices[i].counters) {
        EXPECT_EQ(n.counters->counts, *c.notices[i].counters) << c.what;
      }
    }
  }
  // The carry it leaves holds what it set, and only that.
  const strmin::StructureResult box = ConvertTop([](StreamBuilder& b) { b.Boundary(7, 0, kSquare); }, {}).result;
  EXPECT_EQ(box.carry.dravLayer, std::optional<std::int16_t>(7));
  EXPECT_EQ(box.carry.elementKind, std::optional<int>(0));
  // The structure holds no path and no placement, so these two stay empty. An empty field means
  // leave the old value alone, which is what the width and name checks after ApplyCarry rely on.
  EXPECT_FALSE(box.carry.pathWidth.has_value());
  EXPECT_FALSE(box.carry.refName.has_value());
  strmin::Carry after = pathBefore;
  // ApplyCarry is given an rvalue and box is const, so it gets a copy to consume.
  strmin::CarryUpdate update = box.carry;
  strmin::ApplyCarry(std::move(update), after);
  EXPECT_EQ(after.layer.dravLayer, 7);
  EXPECT_EQ(after.element.pathWidth, 4);
  EXPECT_EQ(after.element.refName, "LEAF");
  // The points are replaced as a whole: the five of the square stand in place of the single point
  // carried in, not after it.
  EXPECT_EQ(after.element.points.size(), 5U);
  // The first box replaces the starting extent of -10 to 10 instead of growing it. A structure
  // with only a placement, checked next, keeps that starting extent.
  EXPECT_EQ(box.extent, (std::array<std::int16_t, 4>{0, 0, 1, 1}));
  EXPECT_EQ(ConvertTop([](StreamBuilder& b) { b.Sref("LEAF", 0, 0); }, {}).result.extent,
            (std::array<std::int16_t, 4>{-10, -10, 10, 10}));
}

// The expected number is the count of quarter turns modulo 4, plus 4 when reflected. So 450
// degrees is one turn and gives 1, while -450 is the same as 270, three turns, and with reflection
// gives 7. An angle between quarter turns counts as no turn: 45 gives 0, or 4 reflected.
TEST(Conversion, PlacementsFromStransAndAngle) {
  struct Case {
    bool reflect;
    std::optional<double> angle;
    int placement;
  } cases[] = {{false, std::nullopt, 0}, {true, 90.0, 5}, {false, -90.0, 3}, {true, -90.0, 7},
               {false, 45.0, 0},         {true, 45.0, 4},  {false, 180.0, 2}, {true, 0.0, 4},
               {false, 450.0, 1},        {true, -450.0, 7}, {false, 360.0, 0}, {true, -180.0, 6}};
  StreamBuilder b;
  b.BeginStructure("LEAF").Boundary(1, 0, kSquare).EndStructure();
  b.BeginStructure("TOP");
  for (const Case& c : cases) b.Sref("LEAF", 250, -500, c.reflect, c.angle);
  b.EndStructure();
  StreamDir d(b.Finish());
  const HereResult r = RunHere(d.dir, {});
  // The two at 45 degrees are placed unturned, which fails the run.
  ASSERT_EQ(r.status, 1);
  EXPECT_EQ(Count(r.AllWaits(), "Placements at an angle not a Multiple of 90 in TOP ... 2 Not Turned!"), 1);
  std::string want;
  for (const Case& c : cases) want += Lines({"=C", "LEAF", " " + std::to_string(c.placement) + "  1 -2  0 "});
  EXPECT_EQ(Records(d.Pxf("TOP")), want);
  // Placements do not widen the extent.
  EXPECT_NE(d.Pxf("TOP").find(" 2 -10 -10  10  10 \r\n 0  0  0  12 \r\n"), std::string::npos);
}

TEST(Conversion, ArrayOfThreeColumnsAndTwoRows) {
  StreamBuilder b;
  b.BeginStructure("LEAF").Boundary(1, 0, kSquare).EndStructure();
  // Origin (1, 2), three columns 10 apart, two rows 5 apart, in DRAV units.
  b.BeginStructure("TOP").Aref("LEAF", 3, 2, {{250, 500}, {250 + 7500, 500}, {250, 500 + 2500}}).EndStructure();
  StreamDir d(b.Finish());
  ASSERT_EQ(RunHere(d.dir, {}).status, 0);
  // Columns are the outer loop: both rows of a column are written before the next column. The
  // steps come from the far points divided by the counts: 7500 / 250 / 3 = 10 across and 2500 /
  // 250 / 2 = 5 up, so the members run (1, 2), (1, 7), (11, 2) and so on.
  std::string want;
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < 2; ++i)
      want += Lines({"=C", "LEAF", N(0) + N(1 + 10 * a) + N(2 + 5 * i) + N(0)});
  EXPECT_EQ(Records(d.Pxf("TOP")), want);
}

TEST(Conversion, ArrayMembersBeyondTheRangeAreCountedNotPlaced) {
  StreamBuilder b;
  b.BeginStructure("LEAF").Boundary(1, 0, kSquare).EndStructure();
  // Steps of 6384 from 20000 (the points themselves are limited to 32767):
  // the member one column and one row on lies at 32768.
  b.BeginStructure("TOP").Aref("LEAF", 2, 2, {{5000000, 0}, {10000000, 0}, {10000000, 250000}}).EndStructure();
  StreamDir d(b.Finish());
  const HereResult r = RunHere(d.dir, {});
  // The points limited fail the run.
  ASSERT_EQ(r.status, 1);
  // The two are the x values of the second and third points, 10000000 / 250 = 40000 each.
  EXPECT_EQ(Count(r.AllWaits(), "Values Beyond 16-Bit Range in TOP ... 2 Limited!"), 1);
  // After limiting, both steps in x are (32767 - 20000) / 2 = 6383.5, rounded to 6384, and the row
  // step in y is 1000 / 2 = 500. The last member would lie at x = 20000 + 2 * 6384 = 32768, one
  // past the range, so three are written.
  EXPECT_EQ(Records(d.Pxf("TOP")), Lines({"=C", "LEAF", " 0  20000  0  0 ", "=C", "LEAF", " 0  26384  500  0 ", "=C",
                                          "LEAF", " 0  26384  0  0 "}));
  // The count in the header is 4 although three were written: the member left out is still
  // counted.
  EXPECT_NE(d.Pxf("TOP").find(" 0  0  0  4 \r\n"), std::string::npos);
  EXPECT_EQ(Count(r.AllWaits(), "Array Members Beyond 16-Bit Range in TOP ... Not Placed!"), 1);
}

TEST(Conversion, LayerAndDatatypeSelectionsAndEquates) {
  StreamBuilder b;
  b.BeginStructure("TOP")
      .Boundary(0, 1, kSquare)
      .Boundary(40, 1, kSquare)
      .Boundary(7, 2, kSquare)   // datatype 2 is not accepted
      .Boundary(7, 3, kSquare)
      .Text(7, "LABEL", 0, 0)    // skipped without a message
      .Sref("LEAF", 0, 0)        // selections do not apply to placements
      .EndStructure();
  // LEAF comes after TOP in the stream file, and placing it must still raise no missing cell
  // message.
  b.BeginStructure("LEAF").EndStructure();
  StreamDir d(b.Finish());
  Answers a;
  a.datatypes = "1 3";
  // Two equates for the same layer: the first one holds, so the boundary on layer 0 is written on
  // layer 5.
  a.equates = {"0=5", "0=7"};
  const HereResult r = RunHere(d.dir, a);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(Records(d.Pxf("TOP")), Lines({"=B", " 5  0  0  1  1 ", "=B", " 32  0  0  1  1 ", "=B",
                                          " 7  0  0  1  1 ", "=C", "LEAF", " 0  0  0  0 "}));
  EXPECT_EQ(Count(r.AllWaits(), "Layer 40 Changed to Layer 32"), 1);

  Answers only;
  // An open range from layer 5 upward drops the boundary on layer 0. With no datatype selection,
  // both boundaries on layer 7 are now written.
  only.layers = "5-";
  // A folder of its own, so the run does not meet the PXF files the first one left.
  StreamDir d2(b.Finish());
  ASSERT_EQ(RunHere(d2.dir, only).status, 0);
  EXPECT_EQ(Records(d2.Pxf("TOP")), Lines({"=B", " 32  0  0  1  1 ", "=B", " 7  0  0  1  1 ", "=B",
                                           " 7  0  0  1  1 ", "=C", "LEAF", " 0  0  0  0 "}));
}

// A BOX element is the rectangle (or, its points turned, the polygon) other
// tools draw: written as a boundary of the same points would be, its BOXTYPE
// taken as the datatype, whatever element came before it.
TEST(Conversion, BoxElementsAreWrittenAsBoundariesOfTheirPoints) {
  const testkit::StreamPoints turned = {{0, 0}, {250, 250}, {0, 500}, {-250, 250}, {0, 0}};
  // Builds the same library twice, differing only in whether its closed shapes are BOX or BOUNDARY
  // elements, so that the boundary run serves as the expected result.
  const auto library = [&](bool boxes) {
    StreamBuilder b;
    b.BeginStructure("TOP");
    const auto element = [&](int layer, int type, const testkit::StreamPoints& p) -> StreamBuilder& {
      return boxes ? b.Box(layer, type, p) : b.Boundary(layer, type, p);
    };
    element(1, 1, kSquare);
    b.Path(2, 1, 250, 0, {{0, 0}, {500, 0}});
    element(3, 1, kSquare);      // after a path
    element(4, 2, kSquare);      // type 2 is not accepted
    b.Text(5, "LABEL", 0, 0);
    element(40, 3, turned);      // after a text; layer 40 becomes 32
    b.Sref("LEAF", 0, 0);
    // The unit square with its closing point repeated. Six points do not make a =B record, so this
    // one is expected as a polygon.
    element(6, 3, {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}, {0, 0}});
    b.EndStructure();
    b.BeginStructure("LEAF").EndStructure();
    return b.Finish();
  };
  Answers a;
  a.datatypes = "1 3";
  StreamDir asBoundaries(library(false)), asBoxes(library(true));
  const HereResult expected = RunHere(asBoundaries.dir, a), got = RunHere(asBoxes.dir, a);
  ASSERT_EQ(expected.status, 0) << expected.AllWaits();
  EXPECT_EQ(got.status, expected.status);
  EXPECT_EQ(got.AllWaits(), expected.AllWaits());
  EXPECT_EQ(asBoxes.Pxf("TOP"), asBoundaries.Pxf("TOP"));
  // The =B records are the squares on layers 1 and 3. The three =P records are the path, the
  // turned square and the six-point square; the element of type 2 is in neither count.
  EXPECT_EQ(Count(Records(asBoxes.Pxf("TOP")), "=B"), 2) << asBoxes.Pxf("TOP");
  EXPECT_EQ(Count(Records(asBoxes.Pxf("TOP")), "=P"), 3) << asBoxes.Pxf("TOP");
}

TEST(Conversion, PathWidthsAndEnds) {
  StreamBuilder b;
  b.BeginStructure("TOP")
      .Path(1, 0, 1000, 2, {{0, 0}, {2500, 0}})   // extended ends: negative width
      .Path(1, 0, -1, -1, {{0, 0}, {0, 2500}})    // no WIDTH: the last one of the pass
      .Path(1, 0, 500, 1, {{0, 0}, {250, 250}})
      .Boundary(1, 0, {{0, 0}})                  // one point: nothing
      .EndStructure();
  StreamDir d(b.Finish());
  // The round ends and the point dropped fail the run, with their messages.
  const HereResult r = RunHere(d.dir, {});
  ASSERT_EQ(r.status, 1);
  EXPECT_EQ(Count(r.AllWaits(), "Paths with round or custom path ends in TOP ... 1 Made Flush!"), 1);
  EXPECT_EQ(Count(r.AllWaits(), "Elements of one point in TOP ... 1 Dropped!"), 1);
  // The negative sign for extended ends belongs to its own path: the second path takes over width
  // 4, not -4. The extent is that of the points, 0 to 10, widened by half the width of 4, hence -2
  // to 12. The header counts 3 paths and 6 vertices, without the dropped point.
  EXPECT_EQ(d.Pxf("TOP"), Lines({"=P", " 1 -4  2 ", " 0  0  10  0 ", "=P", " 1  4  2 ", " 0  0  0  10 ", "=P",
                                 " 1  2  2 ", " 0  0  1  1 "}) +
                              Header("TOP", " 1 -2 -2  12  12 ", " 0  3  6  0 "));
}

TEST(Conversion, PolygonVerticesFiveToALine) {
  testkit::StreamPoints star;
  // A zigzag whose last point differs from its first: the boundary is written with the seven
  // points given, and no closing point is added.
  for (int i = 0; i < 7; ++i) star.push_back({250.0 * i, 250.0 * (i % 2)});
  StreamBuilder b;
  b.BeginStructure("TOP").Boundary(2, 0, star).EndStructure();
  StreamDir d(b.Finish());
  ASSERT_EQ(RunHere(d.dir, {}).status, 0);
  EXPECT_EQ(Records(d.Pxf("TOP")), Lines({"=P", " 2  0  7 ", " 0  0  1  1  2  0  3  1  4  0 ", " 5  1  6  0 "}));
}

TEST(Conversion, LimitsWarnOnceAndTheHeaderCountsTheElementThatReachedThem) {
  StreamBuilder b;
  b.BeginStructure("TOP");
  // Two more than the 4679 boxes that get written. The next one reaches the limit, is counted and
  // gives the warning; the last is dropped silently, which shows that the warning is not repeated.
  for (int i = 0; i < 4681; ++i) b.Boundary(1, 0, kSquare);
  for (int i = 0; i < 4096; ++i) b.Sref("LEAF", 0, 0);
  b.EndStructure();
  b.BeginStructure("LEAF").EndStructure();
  // More than a billion members, so the expansion has to stop at the cell limit and not merely
  // skip writing, or the run would not finish in reasonable time.
  b.BeginStructure("ARRAYS").Aref("LEAF", 32767, 32767, {{0, 0}, {250, 0}, {0, 250}}).EndStructure();
  StreamDir d(b.Finish());
  Answers a;
  a.print = "y";
  const std::string printer = d.dir / "report.txt";
  const auto r = RunStrmin(d.dir, a, printer);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::string top = d.Pxf("TOP");
  EXPECT_EQ(Count(top, "=B\r\n"), 4679);
  EXPECT_EQ(Count(top, "=C\r\n"), 4094);
  EXPECT_NE(top.find(" 2  0  0  1  1 \r\n 4680  0  0  4095 \r\n"), std::string::npos);
  EXPECT_EQ(Count(r.out, "Warning ... Box Limit Reached!"), 1);
  // One for TOP and one for ARRAYS: the warning is given once per structure, not once per run.
  EXPECT_EQ(Count(r.out, "Warning ... Cell Limit Reached!"), 2);
  // A huge array ends at the limit.
  EXPECT_EQ(Count(d.Pxf("ARRAYS"), "=C\r\n"), 4094);
  const std::string report = testkit::ReadBytes(printer);
  EXPECT_NE(report.find("   TOP        2 \r\n           Box Limit Reached!\r\n           Cell Limit Reached!\r\n"
                        "                        4680      0         0         4095 \r\n"),
            std::string::npos)
      << report;
}

TEST(Conversion, PathLimitWarnsOnceAndDropsTheRest) {
  StreamBuilder b;
  b.BeginStructure("TOP");
  for (int i = 0; i < 4097; ++i) b.Path(1, 0, 250, 0, {{0, 0}, {250, 0}});
  b.EndStructure();
  StreamDir d(b.Finish());
  const HereResult r = RunHere(d.dir, {});
  ASSERT_EQ(r.status, 0);
  const std::string top = d.Pxf("TOP");
  EXPECT_EQ(Count(top, "=P\r\n"), 4094);
  // The path that reached the limit is counted, but its vertices are not: 4094 written paths of
  // two points make 8188.
  EXPECT_NE(top.find(" 0  4095  8188  0 \r\n"), std::string::npos);
  EXPECT_EQ(Count(r.AllWaits(), "Warning ... Poly/Path Limit Reached!"), 1);
}

TEST(Conversion, VertexLimitKeepsThePointsBeforeIt) {
  testkit::StreamPoints line;
  // 200 points stay just under the 201 an element may keep, so it is the structure's vertex limit
  // that cuts the last path.
  for (int i = 0; i < 200; ++i) line.push_back({250.0 * (i % 50), 250.0 * (i / 50)});
  StreamBuilder b;
  b.BeginStructure("TOP");
  for (int i = 0; i < 164; ++i) b.Path(1, 0, 250, 0, line);  // 32800 vertices
  b.EndStructure();
  StreamDir d(b.Finish());
  const HereResult r = RunHere(d.dir, {});
  ASSERT_EQ(r.status, 0);
  const std::string top = d.Pxf("TOP");
  EXPECT_EQ(Count(top, "=P\r\n"), 164);
  // 163 paths of 200, then 165 of the last before the 32766th.
  EXPECT_NE(top.find("=P\r\n 1  1  165 \r\n"), std::string::npos);
  // 163 * 200 + 165 = 32765 vertices are written, and the header counts one more, the vertex that
  // reached the limit.
  EXPECT_NE(top.find(" 0  164  32766  0 \r\n"), std::string::npos);
  EXPECT_EQ(Count(r.AllWaits(), "Warning ... Vertex Limit Reached!"), 1);
}

TEST(Conversion, TooManyPointsKeepsTheFirst201AndTheNextRecordIsRead) {
  testkit::StreamPoints many;
  for (int i = 0; i < 300; ++i) many.push_back({250.0 * i, 0});
  StreamBuilder b;
  b.BeginStructure("TOP").Path(1, 0, 0, 0, many).Boundary(2, 0, kSquare).EndStructure();
  StreamDir d(b.Finish());
  const HereResult r = RunHere(d.dir, {});
  ASSERT_EQ(r.status, 0);
  const std::string top = d.Pxf("TOP");
  EXPECT_NE(top.find("=P\r\n 1  0  201 \r\n"), std::string::npos);
  // Points 0 to 200 are kept, and at five to a line the last stands alone. The box right after it
  // shows that the unused rest of the XY payload was skipped; otherwise the next record header
  // would be read out of point data.
  EXPECT_NE(top.find(" 200  0 \r\n=B\r\n 2  0  0  1  1 \r\n"), std::string::npos);
  EXPECT_NE(r.AllWaits().find("Too Many Points in TOP ... First 201 Kept!"), std::string::npos);
}

TEST(Conversion, ReportOfAWholeRun) {
  StreamBuilder b("REPLIB");
  b.BeginStructure("INVERTER_A").Boundary(1, 0, kSquare).Path(2, 0, 250, 0, {{0, 0}, {250, 0}}).EndStructure();
  b.BeginStructure("TOP").Sref("INVERTER_A", 0, 0).EndStructure();
  StreamDir d(b.Finish());
  Answers a;
  a.print = "y";
  const std::string printer = d.dir / "report.txt";
  const auto r = RunStrmin(d.dir, a, printer);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // The whole report is compared byte for byte, including the date, so it needs a fixed clock. The
  // cell name VERTER_A is the last eight characters of INVERTER_A.
  EXPECT_EQ(testkit::ReadBytes(printer),
            Lines({"*** CSF to PXF Conversion Report  03-14-1995  12:00:00 ***",
                   "",
                   "DOS File Name: IN.CSF",
                   "Calma Library Name: REPLIB",
                   "DRAV Units per Physical Unit:  4 ",
                   "Physical Unit:  1 um",
                   "",
                   "",
                   " 2 Cells in New Cell Collection",
                   "",
                   "Cell     Rank   CSF   PXF    Structure Name",
                   "VERTER_A  1      Y     N     INVERTER_A",
                   "TOP       2      Y     N     TOP",
                   "",
                   "",
                   "",
                   "PXF Files:",
                   "",
                   "   Cell      Rank      Boxes     Paths     Vtx       Cells",
                   "   VERTER_A   1         1         1         2         0 ",
                   "   TOP        2         0         0         0         1 ",
                   "",
                   "",
                   "*** Finished with 2 PXF Files Made ***",
                   ""}));
}

}  // namespace

namespace {

TEST(Conversion, APrinterThatIsNotReadyStopsTheReportNotTheRun) {
  StreamBuilder b;
  b.BeginStructure("TOP").Boundary(1, 0, kSquare).EndStructure();
  StreamDir d(b.Finish());
  Answers a;
  a.print = "y";
  // The folder does not exist, so the printer file cannot be opened.
  const auto r = RunStrmin(d.dir, a, d.dir / "no/such/folder/printer");
  EXPECT_EQ(r.exitStatus, 1);
  // The message comes once, not again for the report lines that follow. The exit status is 1, yet
  // the PXF file is written and the closing count is still shown.
  EXPECT_EQ(Count(r.err, "strmin: LP Not Ready ... Correct and Hit any Key!"), 1) << r.err;
  EXPECT_FALSE(d.Pxf("TOP").empty());
  EXPECT_NE(r.out.find("*** Finished with 1 PXF Files Made ***"), std::string::npos);
}

}  // namespace
