// Records out of their place in the library, and structure names that come
// twice: every such file ends, in a bounded number of hierarchy passes, with
// its message and its exit status, through the built program.
#include <gtest/gtest.h>

#include "tests/testkit/stream_shapes.h"
#include "tests/testkit/strmin_test_support.h"

namespace {

using namespace strmin_test;

// As RunStrmin, with a time limit far below what a looping run would take.
testkit::RunResult RunBounded(const testkit::TempDir& dir, const Answers& a, const std::string& threads = "1") {
  testkit::RunOptions o;
  o.cwd = dir.path();
  o.input = AnswerText(a);
  o.env["SOURCE_DATE_EPOCH"] = kEpoch;
  o.env["DRAV_PRINTER"] = dir / "report.txt";
  o.env["DRAV_THREADS"] = threads;
  o.timeoutSeconds = 20;
  return testkit::RunProgram(DRAV_TOOL_PATH, {}, o);
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Each shape is a reading error of the first hierarchy pass: its message,
// the record header box of the record out of place, the abort ending, no
// file, status 1; the same file always ends the same way.
TEST(MisplacedRecords, AreReadingErrorsOfTheFirstPass) {
  struct Expected {
    const char* shape;
    const char* message;
    const char* header;
    const char* workingOn;
  } cases[] = {
      {"no-endstr", "Fatal Error ... Structure TOP Cut Off by ENDLIB!", "RL= 4 RT= 4 DT= 0", "TOP"},
      {"sref-after-endstr", "Fatal Error ... Record Outside a Structure!", "RL= 4 RT= 10 DT= 0", "LEAF"},
      {"sref-before-strname", "Fatal Error ... Structure Without a Name!", "RL= 4 RT= 10 DT= 0", "LEAF"},
      {"second-strname", "Fatal Error ... Structure TOP Not Ended!", "RL= 10 RT= 6 DT= 6", "TOP"},
      {"sname-before-bgnstr", "Fatal Error ... Record Outside a Structure!", "RL= 8 RT= 18 DT= 6", ""},
  };
  const std::vector<testkit::StreamShape> shapes = testkit::MisplacedRecordShapes();
  ASSERT_EQ(shapes.size(), std::size(cases));
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const Expected& c = cases[i];
    ASSERT_EQ(shapes[i].name, c.shape);
    SCOPED_TRACE(c.shape);
    for (int again = 0; again < 2; ++again) {
      StreamDir d(shapes[i].bytes);
      Answers a;
      a.print = "y";
      const testkit::RunResult r = RunBounded(d.dir, a);
      ASSERT_FALSE(r.timedOut);
      EXPECT_EQ(r.exitStatus, 1) << r.err;
      EXPECT_EQ(r.err, std::string("strmin: ") + c.message + "\nstrmin: " + c.header +
                           "\nstrmin: aborted, 0 PXF files made from IN.CSF in OUT\\, 2 warnings\n");
      const auto m = r.out.find(c.message), h = r.out.find(c.header);
      ASSERT_NE(m, std::string::npos) << r.out;
      EXPECT_LT(m, h);
      EXPECT_NE(r.out.find(std::string("Aborted While Working on ") + c.workingOn + " ... 0 PXF Files Made"),
                std::string::npos)
          << r.out;
      EXPECT_EQ(Count(r.out, "Constructing Hierarchy ... Pass 2"), 0u);
      EXPECT_EQ(d.Out(), "");
    }
  }
}

// The later of two structures of one name is said and left out; the first
// is the file made, the count is of files made, and the run fails. With
// threads converting ahead the same comes out.
TEST(MisplacedRecords, TheFirstOfTwoStructuresOfOneNameIsKept) {
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    StreamDir d(testkit::DuplicateStructureStream());
    Answers a;
    a.print = "y";
    const testkit::RunResult r = RunBounded(d.dir, a, threads);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    const std::string text = "Structure LEAF Defined Twice ... First Kept!";
    EXPECT_EQ(r.err, "strmin: " + text + "\n" +
                         "strmin: 2 PXF files made from IN.CSF in OUT\\, structures defined twice, 1 warning\n");
    EXPECT_EQ(Count(r.out, text), 1u);
    EXPECT_NE(r.out.find("*** Finished with 2 PXF Files Made ***"), std::string::npos);
    EXPECT_NE(testkit::ReadBytes(d.dir / "report.txt").find(text + "\r\n"), std::string::npos);
    EXPECT_EQ(d.Out(), "LEAF.PXF TOP.PXF");
    const std::string leaf = d.Pxf("LEAF");
    EXPECT_EQ(leaf.substr(0, leaf.find("=H")), Lines({"=B", " 1  0  0  1  1 "}));
    EXPECT_NE(d.Pxf("TOP").find("=C\r\nLEAF\r\n"), std::string::npos);
  }
}

}  // namespace
