// Stream files of the shapes that fuzzing the hierarchy passes found
// repeating for ever, beyond the misplaced records of hostile_stream_test:
// a structure opened inside another, and a file of nothing but a name, a
// placement and ENDLIB (the fuzzer's own smallest input, 23 bytes). Each is
// a reading error of the first pass now: its message, the record header
// box, the abort ending, no file, status 1.
#include <gtest/gtest.h>

#include "tests/testkit/stream_records.h"
#include "strmin/strmin_test_support.h"

namespace {

using namespace strmin_test;
using namespace testkit::gds;

const testkit::StreamPoints kBox = {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}};

// TOP places LEAF, and LEAF begins before TOP has ended.
std::string StructureInsideAStructure() {
  testkit::StreamBuilder b;
  b.BeginStructure("TOP").Sref("LEAF", 0, 0);
  b.BeginStructure("LEAF").Boundary(1, 0, kBox).EndStructure();
  return b.Finish();
}

// The minimized finding: STRNAME (a name of two odd bytes), two null words,
// SNAME "S27", ENDEL, an ENDLIB whose length says 2.
std::string NameAndPlacementAlone() {
  return std::string("\x00\x06\x06\x06\x0e\x02", 6) + std::string(4, '\0') +
         testkit::StreamRec(SNAME, 6, "S27" + std::string(1, '\0')) + testkit::NoDataRec(ENDEL) +
         std::string("\x00\x02\x04", 3);
}

TEST(FuzzedShapes, EndInTheFirstPassWithTheirReadingError) {
  struct Case {
    const char* shape;
    std::string bytes;
    const char* message;
    const char* header;
  } cases[] = {
      {"structure inside a structure", StructureInsideAStructure(), "Fatal Error ... Structure TOP Not Ended!",
       "RL= 28 RT= 5 DT= 2"},
      {"name and placement alone", NameAndPlacementAlone(), "Fatal Error ... Record Outside a Structure!",
       "RL= 6 RT= 6 DT= 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    StreamDir d(c.bytes);
    testkit::RunOptions o;
    o.cwd = d.dir.path();
    o.input = AnswerText({});
    o.env["SOURCE_DATE_EPOCH"] = kEpoch;
    o.env["DRAV_PRINTER"] = d.dir / "printer-not-chosen.txt";
    o.timeoutSeconds = 20;  // far beyond a run that ends, far below one that loops
    const testkit::RunResult r = testkit::RunProgram(DRAV_TOOL_PATH, {}, o);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_EQ(r.err, std::string("strmin: ") + c.message + "\nstrmin: " + c.header +
                         "\nstrmin: aborted, 0 PXF files made from IN.CSF in OUT\\, 2 warnings\n");
    EXPECT_EQ(r.out.find("Constructing Hierarchy ... Pass 2"), std::string::npos);
    EXPECT_EQ(d.Out(), "");
  }
}

}  // namespace
