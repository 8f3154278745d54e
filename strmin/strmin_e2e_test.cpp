// The whole program in batch mode on stream files the tests write.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "tests/testkit/signal_at_question.h"
#include "strmin/strmin_test_support.h"

namespace {

using namespace strmin_test;
using testkit::StreamBuilder;

TEST(StrminRun, BoxesPolygonsAndPathsOfOneStructure) {
  StreamBuilder b;
  b.BeginStructure("TOP")
      .Boundary(1, 0, {{0, 0}, {2500, 0}, {2500, 1250}, {0, 1250}, {0, 0}})
      .Boundary(2, 0, {{2500, 1250}, {2500, 0}, {0, 0}, {0, 1250}, {2500, 1250}})
      .Boundary(3, 0, {{0, 500}, {500, 0}, {1000, 500}, {500, 1000}, {0, 500}})
      .Path(4, 0, 1000, 2, {{0, 0}, {2500, 0}})
      .Path(5, 0, 250, 0, {{0, 0}, {0, 2500}})
      .EndStructure();
  StreamDir d(b.Finish());
  const auto r = RunStrmin(d.dir, {});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(d.Pxf("TOP"), Lines({"=B", " 1  0  0  10  5 ", "=B", " 2  0  0  10  5 ", "=P", " 3  0  5 ",
                                 " 0  2  2  0  4  2  2  4  0  2 ", "=P", " 4 -4  2 ", " 0  0  10  0 ", "=P",
                                 " 5  1  2 ", " 0  0  0  10 "}) +
                              Header("TOP", " 1 -2 -2  12  10 ", " 2  3  9  0 "));
  EXPECT_NE(r.out.find("*** Finished with 1 PXF Files Made ***"), std::string::npos);
}

// A signal at any question of the dialogue, a line input or one with a
// default, is never an answer: the run ends as Esc ends it, status 1, no
// file made, and the "y" typed afterwards is not taken either.
TEST(StrminRun, ASignalAtEveryQuestionEndsTheRunAsEscDoes) {
  StreamBuilder b;
  b.BeginStructure("TOP").Boundary(1, 0, {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}}).EndStructure();
  StreamDir d(b.Finish());
  // The answers before each question: OUT, IN, units, filter, datatypes,
  // layers, the first equate, the first structure, replace, print.
  const std::string answers[] = {"OUT\n", "IN\n", "\n", "\n", "\n", "\n", "\n", "\n", "\n", "\n"};
  std::string before;
  for (int question = 0; question < 10; ++question) {
    const int sig = question % 2 == 0 ? SIGINT : SIGTERM;
    SCOPED_TRACE("question " + std::to_string(question + 1) + ", signal " + std::to_string(sig));
    testkit::SignalAtQuestion how;
    how.cwd = d.dir.path();
    how.env["SOURCE_DATE_EPOCH"] = kEpoch;
    how.env["DRAV_PRINTER"] = d.dir / "printer.txt";
    how.signal = sig;
    how.typedBefore = before;
    const testkit::SignalledRun r = testkit::RunWithSignalAtQuestion(DRAV_TOOL_PATH, {}, how);
    ASSERT_TRUE(r.signalled) << r.out << r.err;
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(testkit::ListFolder(d.dir / "OUT"), "");
    EXPECT_NE(r.out.rfind("Aborted While Working on  ... 0 PXF Files Made"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, question < 2 ? "strmin: aborted, 0 PXF files made, 0 warnings\n"
                                  : "strmin: aborted, 0 PXF files made from IN.CSF in OUT\\, 0 warnings\n");
    before += answers[question];
  }
}

// A placed structure that is neither in the stream file nor already a PXF
// file in the destination: the placing file is written with the warning, and
// the run fails, for the set cannot be read into a drawing whole.
TEST(StrminRun, APlacedStructureFoundNowhereFailsTheRun) {
  StreamBuilder b;
  b.BeginStructure("TOP").Sref("GHOST", 0, 0).Boundary(1, 0, {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}}).EndStructure();
  StreamDir d(b.Finish());
  const auto r = RunStrmin(d.dir, {});
  EXPECT_EQ(r.exitStatus, 1) << r.err;
  EXPECT_EQ(r.err, "strmin: Cell GHOST Missing ...  Cells using it may be Faulty!\n"
                   "strmin: 1 PXF file made from IN.CSF in OUT\\, placed cells missing, 1 warning\n");
  EXPECT_EQ(d.Out(), "TOP.PXF");
  // Present in the destination, it is no longer missing.
  std::filesystem::rename(d.dir / "OUT/TOP.PXF", d.dir / "OUT/GHOST.PXF");
  const auto again = RunStrmin(d.dir, {});
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_EQ(again.err, "strmin: 1 PXF file made from IN.CSF in OUT\\, 0 warnings\n");
}

// A structure named in the dialogue that the stream file does not hold is
// said, on screen, on standard error and in the report, and fails the run;
// the others named are made.
TEST(StrminRun, AStructureAskedForThatIsNotInTheStreamFileIsSaidAndFailsTheRun) {
  StreamBuilder b;
  b.BeginStructure("INV").Boundary(1, 0, {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}}).EndStructure();
  b.BeginStructure("TOP").Sref("INV", 0, 0).EndStructure();
  StreamDir d(b.Finish());
  Answers a;
  a.structures = {"inverter", "inv"};
  a.print = "y";
  const auto r = RunStrmin(d.dir, a, d.dir / "report.txt");
  EXPECT_EQ(r.exitStatus, 1) << r.err;
  const std::string text = "Structure INVERTER Not in CSF File ... No PXF File Made!";
  EXPECT_EQ(r.err, "strmin: " + text + "\n" +
                       "strmin: 1 PXF file made from IN.CSF in OUT\\, structures asked for not found, 1 warning\n");
  EXPECT_NE(r.out.find(text), std::string::npos);
  EXPECT_NE(testkit::ReadBytes(d.dir / "report.txt").find(text + "\r\n"), std::string::npos);
  EXPECT_EQ(d.Out(), "INV.PXF");
}

}  // namespace

namespace {

using namespace strmin_test;
using testkit::StreamBuilder;

// The dialogue asks for the name without ".CSF"; a file from another system
// is named ringo.gds. The name typed is read as it stands when there is no
// such file with ".CSF", and the one with ".CSF" wins when both are there.
TEST(StrminRun, AStreamFileIsReadByTheNameTypedWhenNoCsfFileHasIt) {
  StreamBuilder one, two;
  one.BeginStructure("ONE").Boundary(1, 0, {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}}).EndStructure();
  two.BeginStructure("TWO").Boundary(1, 0, {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}}).EndStructure();
  StreamDir d(one.Finish());
  std::filesystem::create_directories(d.dir / "lib");
  testkit::WriteBytes(d.dir / "lib/cells.gds2", two.Finish());
  testkit::WriteBytes(d.dir / "ringo.gds", testkit::ReadBytes(d.dir / "IN.CSF"));
  struct Case {
    std::string typed;
    std::string made;
    std::string from;
  } cases[] = {
      {"ringo.gds", "ONE.PXF", "ringo.gds"},
      {"lib/cells.gds2", "TWO.PXF", "lib/cells.gds2"},
      {"in", "ONE.PXF", "IN.CSF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::filesystem::remove_all(d.dir / "OUT");
    std::filesystem::create_directory(d.dir / "OUT");
    Answers a;
    a.stream = c.typed;
    const auto r = RunStrmin(d.dir, a);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(d.Out(), c.made);
    EXPECT_EQ(r.err, "strmin: 1 PXF file made from " + c.from + " in OUT\\, 0 warnings\n");
  }
  // ringo.gds.CSF, when there is one, is the file the prompt asks for.
  testkit::WriteBytes(d.dir / "RINGO.GDS.CSF", testkit::ReadBytes(d.dir / "lib/cells.gds2"));
  std::filesystem::remove_all(d.dir / "OUT");
  std::filesystem::create_directory(d.dir / "OUT");
  Answers a;
  a.stream = "ringo.gds";
  const auto r = RunStrmin(d.dir, a);
  EXPECT_EQ(d.Out(), "TWO.PXF") << r.err;
  // Neither: the missing file, as before.
  Answers none;
  none.stream = "nothing.gds";
  const auto missing = RunStrmin(d.dir, none);
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_NE(missing.out.find("Fatal Error ... CSF File Missing!"), std::string::npos);
}

// A structure whose DOS name would be a device's, in any letter case, is a
// naming failure: the run makes no file that the transfer tool would refuse.
// Standard error says it is the name, not a character.
TEST(StrminRun, DeviceNamesInAnyLetterCaseAreNamingFailures) {
  const char* names[] = {"con", "Aux", "nul", "PRN", "COM1", "lpt9", "CLOCK$"};
  StreamBuilder b;
  for (const char* name : names)
    b.BeginStructure(name).Boundary(1, 0, {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}}).EndStructure();
  b.BeginStructure("TOP").Sref("con", 0, 0).EndStructure();
  StreamDir d(b.Finish());
  const auto r = RunStrmin(d.dir, {});
  EXPECT_EQ(r.exitStatus, 1) << r.err;
  std::string expected;
  for (const char* name : names)
    expected += std::string("strmin: Fatal Error ... Illegal DOS Character in Rename!  ") + name + " -> " + name +
                " (reserved name)\n";
  EXPECT_EQ(r.err, expected + "strmin: aborted, 0 PXF files made from IN.CSF in OUT\\, 7 warnings\n");
  EXPECT_EQ(d.Out(), "");
}

}  // namespace
