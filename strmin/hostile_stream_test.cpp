// Hostile stream files through the built program: records out of their
// place in the library, structure names that come twice, gigabytes of
// nulls. Every such file ends, in a bounded number of hierarchy passes and
// at once, with its message and its exit status.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/testkit/stream_shapes.h"
#include "strmin/strmin_test_support.h"

namespace {

using namespace strmin_test;

// As RunStrmin, with a time limit far below what a looping run would take.
testkit::RunResult RunBounded(const testkit::TempDir& dir, const Answers& a, const std::string& threads = "1",
                              double seconds = 20) {
  testkit::RunOptions o;
  o.cwd = dir.path();
  o.input = AnswerText(a);
  o.env["SOURCE_DATE_EPOCH"] = kEpoch;
  o.env["DRAV_PRINTER"] = dir / "report.txt";
  o.env["DRAV_THREADS"] = threads;
  o.timeoutSeconds = seconds;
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
TEST(HostileStream, RecordsOutOfPlaceAreReadingErrorsOfTheFirstPass) {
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
TEST(HostileStream, TheFirstOfTwoStructuresOfOneNameIsKept) {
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

// The 128th null word ends the run, however long the file: none of the
// rest is read (a sparse file of 8 GiB takes no time to map unread).
TEST(HostileStream, AFileOfNullsEndsAtTheNullLimitWhateverItsSize) {
  for (const off_t size : {off_t{1} << 30, off_t{8} << 30}) {
    for (const char* vax : {"n", "y"}) {
      SCOPED_TRACE(std::to_string(size) + " bytes, VAX filter " + vax);
      StreamDir d("");
      ASSERT_EQ(::truncate((d.dir / "IN.CSF").c_str(), size), 0);
      Answers a;
      a.vax = vax;
      const testkit::RunResult r = RunBounded(d.dir, a, "1", 8);
      ASSERT_FALSE(r.timedOut);
      EXPECT_EQ(r.exitStatus, 1);
      EXPECT_EQ(r.err, "strmin: Fatal Error ... Too Many Nulls in CSF!\nstrmin: RL= 0 RT= 0 DT= 0\n"
                       "strmin: aborted, 0 PXF files made from IN.CSF in OUT\\, 2 warnings\n");
      EXPECT_EQ(d.Out(), "");
    }
  }
}

// A file under a structure's PXF name that is longer than any PXF file is
// not read: it is no PXF file, so not present, and the structure's file is
// made in its place.
TEST(HostileStream, AHugeFileUnderAPxfNameIsNotRead) {
  StreamDir d([] {
    testkit::StreamBuilder b;
    b.BeginStructure("LEAF").Boundary(1, 0, {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}}).EndStructure();
    return b.Finish();
  }());
  testkit::WriteBytes(d.dir / "OUT/LEAF.PXF", "");
  ASSERT_EQ(::truncate((d.dir / "OUT/LEAF.PXF").c_str(), off_t{1} << 30), 0);
  const testkit::RunResult r = RunBounded(d.dir, {}, "1", 8);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "strmin: 1 PXF file made from IN.CSF in OUT\\, 0 warnings\n");
  EXPECT_EQ(d.Pxf("LEAF").substr(0, d.Pxf("LEAF").find("=H")), Lines({"=B", " 1  0  0  1  1 "}));
}

}  // namespace
