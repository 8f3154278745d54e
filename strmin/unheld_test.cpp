// What a drawing cannot hold is said: one warning per kind and structure
// with its count, on the screen, standard error and the report; the line
// that ends the run adds them up; lost geometry fails the run, texts and
// nodes do not.
#include <gtest/gtest.h>

#include "stream/real8.h"
#include "tests/testkit/stream_records.h"
#include "strmin/strmin_test_support.h"

namespace {

using namespace strmin_test;
using stream::RecordType;
using testkit::StreamBuilder;

// The first point is repeated at the end to close the outline.
const testkit::StreamPoints kSquare = {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}};

std::string Real8(double v) {
  const stream::Real8Bytes b = stream::EncodeReal8(v);
  return std::string(b.begin(), b.end());
}

// One record from its payload.
StreamBuilder& Rec(StreamBuilder& b, int type, int dataType, const std::string& payload = "") {
  // The length counts the 4 header bytes as well as the payload, so an 8-byte real makes a record
  // of 12.
  return b.Raw(static_cast<int>(payload.size()) + 4, type, dataType, payload);
}

// A placement of LEAF at (250, 0) with the transformation records given
// (STRANS first when reflected).
StreamBuilder& Placement(StreamBuilder& b, std::optional<double> mag, std::optional<double> angle,
                         bool reflect = false, int columns = 0) {
  Rec(b, columns > 0 ? 11 : 10, 0);
  Rec(b, 18, 6, testkit::PaddedText("LEAF"));
  // A magnification or angle also brings this record in, with 0 as its value when nothing is
  // reflected.
  if (reflect || mag || angle) Rec(b, 26, 1, testkit::BigInt16({reflect ? 0x8000 : 0}));
  if (mag) Rec(b, 27, 5, Real8(*mag));
  // The test is for presence, not value, so an angle of 0.0 is still written.
  if (angle) Rec(b, 28, 5, Real8(*angle));
  if (columns > 0) {
    Rec(b, 19, 2, testkit::BigInt16({columns, 1}));
    // An array gives three points: its origin, the origin moved by 2500 for each column, and the
    // origin moved up 250 for the single row. With 3 columns the second point is at x = 250 + 7500
    // = 7750.
    Rec(b, 16, 3, testkit::BigInt32({250, 0, 250 + 2500 * columns, 0, 250, 250}));
  } else {
    Rec(b, 16, 3, testkit::BigInt32({250, 0}));
  }
  return Rec(b, 17, 0);
}

// A path of two points, 1000 CALMA units wide, with the end records given.
StreamBuilder& EndsPath(StreamBuilder& b, int pathType, std::optional<int> begin = {}, std::optional<int> end = {}) {
  Rec(b, 9, 0);
  Rec(b, 13, 2, testkit::BigInt16({1}));
  Rec(b, 14, 2, testkit::BigInt16({0}));
  // A negative pathType leaves the record out altogether, which is different from writing type 0.
  if (pathType >= 0) Rec(b, 33, 2, testkit::BigInt16({pathType}));
  Rec(b, 15, 3, testkit::BigInt32({1000}));
  // An extension of 0 is written too; only an absent one is left out.
  if (begin) Rec(b, 48, 3, testkit::BigInt32({*begin}));
  if (end) Rec(b, 49, 3, testkit::BigInt32({*end}));
  Rec(b, 16, 3, testkit::BigInt32({0, 0, 2500, 0}));
  return Rec(b, 17, 0);
}

// A NODE element, which no peer writes.
StreamBuilder& Node(StreamBuilder& b) {
  Rec(b, 21, 0);
  Rec(b, 13, 2, testkit::BigInt16({2}));
  Rec(b, 42, 2, testkit::BigInt16({0}));
  Rec(b, 16, 3, testkit::BigInt32({0, 0, 250, 0}));
  return Rec(b, 17, 0);
}

// LEAF, then TOP holding what `top` adds after a box.
std::string WithTop(const std::function<void(StreamBuilder&)>& top) {
  // LEAF comes first so that the placements in TOP have a structure to refer to.
  StreamBuilder b;
  b.BeginStructure("LEAF").Boundary(1, 0, kSquare).EndStructure();
  b.BeginStructure("TOP").Boundary(1, 0, kSquare);
  top(b);
  b.EndStructure();
  return b.Finish();
}

// Converts one small stream per case and compares the exit status and the whole of standard error,
// so an extra or missing warning fails as surely as a wrong count. The summary line comes last and
// is built from `made` plus the totals of the case. The warnings are then looked for again on the
// screen, framed, along with their pauses.
TEST(Unheld, EachKindIsSaidOncePerStructureWithItsCount) {
  const std::string made = "strmin: 2 PXF files made from IN.CSF in OUT\\";
  Answers datatypeZero;
  datatypeZero.datatypes = "0";
  struct Case {
    const char* what;
    std::string csf;
    Answers answers;
    std::string err;  // whole standard error
    int status;
  } cases[] = {
      {"placements at 45, 5.73 and 135 degrees, an array among them, and ones at 90, -90, 450",
       WithTop([](StreamBuilder& b) {
         // The first three count, the array as one placement despite its 3 columns. 90, -90 and
         // 450 are all multiples of 90 and add nothing, which leaves 3.
         Placement(b, {}, 45.0);
         Placement(b, {}, 5.73, true);
         Placement(b, {}, 135.0, false, 3);
         Placement(b, {}, 90.0);
         Placement(b, 1.0, -90.0, true);
         Placement(b, {}, 450.0);
       }),
       {},
       "strmin: Placements at an angle not a Multiple of 90 in TOP ... 3 Not Turned!\n" + made +
           ", 3 placements at an angle not turned, 1 warning\n",
       1},
      {"magnifications 2 and 0.5, and 1",
       WithTop([](StreamBuilder& b) {
         Placement(b, 2.0, {});
         // The array of 2 columns again counts once, and its angle of 0 raises no angle warning.
         Placement(b, 0.5, 0.0, false, 2);
         Placement(b, 1.0, 180.0);
       }),
       {},
       "strmin: Placements with a magnification not 1 in TOP ... 2 Not Magnified!\n" + made +
           ", 2 magnifications not applied, 1 warning\n",
       1},
      {"a placement both turned and magnified counts as both",
       WithTop([](StreamBuilder& b) { Placement(b, 3.0, 30.0); }),
       {},
       "strmin: Placements at an angle not a Multiple of 90 in TOP ... 1 Not Turned!\n"
       "strmin: Placements with a magnification not 1 in TOP ... 1 Not Magnified!\n" +
           made + ", 1 placement at an angle not turned, 1 magnification not applied, 2 warnings\n",
       1},
      {"a boundary and a round-ended path of one point; one of a datatype not accepted",
       WithTop([](StreamBuilder& b) {
         // The path is counted as dropped only, so its round ends bring no second warning. The
         // boundary of datatype 7 is refused by the answer "0" and is not counted, hence 2.
         b.Boundary(1, 0, {{0, 0}});
         b.Path(1, 0, 129, 1, {{500, 500}});
         b.Boundary(1, 7, {{0, 0}});
       }),
       datatypeZero,
       "strmin: Elements of one point in TOP ... 2 Dropped!\n" + made +
           ", 2 elements of one point dropped, 1 warning\n",
       1},
      {"round ends, custom extensions, a custom type without them, and flush and extended ends",
       WithTop([](StreamBuilder& b) {
         // Three count: type 1, and type 4 with 250 and 750 or with 0 and 500, where one nonzero
         // extension is enough. Type 4 with both at 0 or with none is not counted, nor are types
         // 0, 2 and the absent one.
         EndsPath(b, 1);
         EndsPath(b, 4, 250, 750);
         EndsPath(b, 4, 0, 500);
         EndsPath(b, 4, 0, 0);
         EndsPath(b, 4);
         EndsPath(b, 0);
         EndsPath(b, 2);
         EndsPath(b, -1);
       }),
       {},
       "strmin: Paths with round or custom path ends in TOP ... 3 Made Flush!\n" + made +
           ", path ends of 3 paths made flush, 1 warning\n",
       1},
      {"texts, one turned and magnified, and a node: counted, no warning, the run good",
       WithTop([](StreamBuilder& b) {
         b.Text(1, "A", 0, 0);
         // This text is written record by record to give it a magnification of 2 and an angle of
         // 45; neither may be counted, as those kinds are about placements.
         Rec(b, 12, 0);
         Rec(b, 13, 2, testkit::BigInt16({1}));
         Rec(b, 22, 2, testkit::BigInt16({0}));
         Rec(b, 26, 1, testkit::BigInt16({0}));
         Rec(b, 27, 5, Real8(2));
         Rec(b, 28, 5, Real8(45));
         Rec(b, 16, 3, testkit::BigInt32({0, 0}));
         Rec(b, 25, 6, testkit::PaddedText("B"));
         Rec(b, 17, 0);
         Node(b);
         Placement(b, {}, 0.0);
       }),
       {},
       made + ", 2 texts and 1 node not kept, 0 warnings\n",
       0},
  };
  for (const Case& c : cases) {
    StreamDir d(c.csf);
    const auto r = RunStrmin(d.dir, c.answers);
    EXPECT_EQ(r.exitStatus, c.status) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    // The screen shows each warning framed, with the pause of every warning.
    const std::size_t lines = static_cast<std::size_t>(Count(c.err, "\n")) - 1;
    // The last line of standard error is the summary, which has no frame, so `lines` leaves it
    // out. Each warning's text starts 8 characters in, after "strmin: ".
    for (std::size_t at = 0, n = 0; n < lines; ++n) {
      const std::size_t end = c.err.find('\n', at);
      const std::string text = c.err.substr(at + 8, end - at - 8);
      EXPECT_NE(r.out.find("│ " + text + " │"), std::string::npos) << c.what << text;
      at = end + 1;
    }
    // The listing's pause, and one more for each warning.
    EXPECT_EQ(Count(r.out, "Paused ... Hit any Key to Continue"), 1 + static_cast<int>(lines)) << c.what;
    // TOP is written in every case, even where the status is 1: lost geometry fails the run
    // without withholding the file.
    EXPECT_NE(d.Pxf("TOP"), "") << c.what;
  }
}

}  // namespace

namespace {

// Prints the report to a file and checks where the warnings stand in it. The text in TOP must add
// no warning line, since the expected passage runs unbroken from the structure's line to its
// counts.
TEST(Unheld, TheReportListsTheWarningsUnderTheirStructure) {
  StreamDir d(WithTop([](StreamBuilder& b) {
    Placement(b, {}, 45.0);
    EndsPath(b, 1);
    b.Text(1, "A", 0, 0);
  }));
  Answers a;
  a.print = "y";
  const auto r = RunStrmin(d.dir, a, d.dir / "report.txt");
  EXPECT_EQ(r.exitStatus, 1);
  const std::string report = testkit::ReadBytes(d.dir / "report.txt");
  // The structure's line, its warnings from column 12, then its counts.
  const std::string twelve(11, ' ');
  // The counts are boxes, paths, vertices and placements: the square, the path, the path's two
  // points and the one placement, which is counted although it was not turned.
  EXPECT_NE(report.find("   TOP        2 \r\n" + twelve +
                        "Placements at an angle not a Multiple of 90 in TOP ... 1 Not Turned!\r\n" + twelve +
                        "Paths with round or custom path ends in TOP ... 1 Made Flush!\r\n" + std::string(23, ' ') +
                        " 1         1         2         1 \r\n"),
            std::string::npos)
      << report;
  // The warning may appear only under its structure and not a second time elsewhere in the report.
  EXPECT_EQ(Count(report, "Not Turned!"), 1);
}

}  // namespace
