// The dialogue screens, their defaults and the endings, in-process.
#include <gtest/gtest.h>

#include "strmin/strmin_test_support.h"

namespace {

using namespace strmin_test;
using testkit::StreamBuilder;

const testkit::StreamPoints kSquare = {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}};

std::string Row(const std::string& snapshot, int row) {
  std::size_t p = 0;
  for (int i = 1; i < row; ++i) p = snapshot.find('\n', p) + 1;
  return snapshot.substr(p, snapshot.find('\n', p) - p);
}

TEST(Dialogue, QuestionsInOrderWhereTheyStand) {
  StreamBuilder b;
  b.BeginStructure("TOP").Boundary(1, 0, kSquare).EndStructure();
  StreamDir d(b.Finish());
  Answers a;
  a.equates = {"1=2"};
  a.structures = {"top"};
  const HereResult r = RunHere(d.dir, a);
  ASSERT_EQ(r.status, 0);
  // The screen after each typed answer: the row of the question and its text.
  struct Expect {
    int row;
    std::string text;
  } want[] = {
      {8, "\"Disk\\Path\" of PXF Files to be Made? " + d.dir / "OUT"},
      {10, "\"Disk\\Path\\NAME\" of CSF File (Omit \".CSF\")? " + d.dir / "IN"},
      {9, "DRAV Units per Physical Unit ( 4)? "},
      {9, "Use VAX 2048 Filter (y or n) (n)? "},
      {10, "Datatypes to Accept (-)? "},
      {10, "Layers to Accept (-)? "},
      {10, "CALMA Layer=DRAV Layer? 1=2"},
      {11, "CALMA Layer=DRAV Layer? "},
      {11, "Structure Name? top"},
      {12, "Structure Name? "},
      {13, "Replace Any PXF Files Already Present (y or n) (n)? "},
      {9, "Print Report on Line Printer (y or n) (n)? "},
  };
  ASSERT_EQ(r.answered.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const std::string row = Row(r.answered[i], want[i].row);
    EXPECT_EQ(row.substr(0, 11), "░░░  ") << i;  // text from column 6
    EXPECT_NE(row.find(want[i].text), std::string::npos) << i << ": " << row;
  }
  EXPECT_NE(Row(r.answered[0], 5).find("Limits Set:"), std::string::npos);
  EXPECT_NE(Row(r.answered[0], 6).find(" 4680 Boxes, 4095 Paths, 32766 Vtx, 4095 Cells, 15 Ranks, 1000 Struct."),
            std::string::npos);
  EXPECT_NE(Row(r.answered[0], 1).find("*** CALMA Stream to DRAV PXF Format Converter  Version 3.5 ***"),
            std::string::npos);
}

TEST(Dialogue, EnterEverywhereTakesTheDefaults) {
  StreamBuilder b;
  b.BeginStructure("TOP").Boundary(63, 63, kSquare).EndStructure();
  b.BeginStructure("KEPT").Boundary(1, 0, kSquare).EndStructure();
  StreamDir d(b.Finish());
  const std::string kept = Header("KEPT", " 1  0  0  1  1 ", " 0  0  0  0 ");
  testkit::WriteBytes(d.dir / "OUT/KEPT.PXF", kept);
  Answers a;
  a.dest = "";  // the current folder
  a.stream = "in";
  const auto r = RunStrmin(d.dir, a, d.dir / "printed.txt");
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(testkit::ReadBytes(d.dir / "TOP.PXF"),
            Lines({"=B", " 32  0  0  1  1 "}) + Header("TOP", " 1  0  0  1  1 ", " 1  0  0  0 "));
  EXPECT_EQ(testkit::ReadBytes(d.dir / "OUT/KEPT.PXF"), kept);
  EXPECT_TRUE(testkit::Exists(d.dir / "KEPT.PXF"));  // not present here, so made
  EXPECT_FALSE(testkit::Exists(d.dir / "printed.txt"));
}

TEST(Dialogue, EmptyStreamNameAndUnitsOfZeroAreAskedAgain) {
  StreamBuilder b;
  b.BeginStructure("TOP").Boundary(1, 0, kSquare).EndStructure();
  StreamDir d(b.Finish());
  testkit::RunOptions o;
  o.cwd = d.dir.path();
  o.env["SOURCE_DATE_EPOCH"] = kEpoch;
  o.input = "OUT\n\n  \nin\n0\n-3\n8\n\n\n\n\n\n\n\n";
  const auto r = testkit::RunProgram(DRAV_TOOL_PATH, {}, o);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(Count(r.out, "DRAV Units per Physical Unit Must be Above 0!"), 2);
  EXPECT_NE(d.Pxf("TOP").find("=B\r\n 1  0  0  2  2 \r\n=H\r\nTOP\r\n3.5\r\n3.5\r\n 8 \r\n"), std::string::npos);

  // With nothing left to read, a refused answer ends the run.
  for (const char* input : {"OUT\n", "OUT\nIN\n0\n"}) {
    o.input = input;
    const auto ended = testkit::RunProgram(DRAV_TOOL_PATH, {}, o);
    EXPECT_EQ(ended.exitStatus, 1) << input;
    EXPECT_FALSE(ended.timedOut);
    EXPECT_NE(ended.err.find("No answer left on standard input"), std::string::npos) << ended.err;
  }
}

TEST(Dialogue, EscDuringTheConversionKeepsTheFilesFinished) {
  StreamBuilder b;
  for (const char* name : {"FIRST", "SECOND", "THIRD"}) b.BeginStructure(name).Boundary(1, 0, kSquare).EndStructure();
  const std::string csf = b.Finish();
  // Every pass looks for keys at the end of each structure and of the
  // library (and every 256 records, more than this file has). The two
  // hierarchy passes look 4 times each, the listing waits once, then the
  // conversion looks as FIRST ends and as SECOND ends, when the Esc arrives.
  std::deque<int> keys(4 + 4 + 1 + 1, 'x');
  keys.push_back(platform::kKeyEscape);
  StreamDir d(csf);
  const HereResult r = RunHere(d.dir, {}, keys);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(d.Out(), "FIRST.PXF SECOND.PXF");
  EXPECT_NE(r.waits.back().find("Aborted While Working on SECOND ... 2 PXF Files Made"), std::string::npos)
      << r.waits.back();
}

}  // namespace
