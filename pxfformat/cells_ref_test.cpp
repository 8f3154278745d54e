#include "pxfformat/cells_ref.h"

#include <gtest/gtest.h>

#include "tests/testkit/temp_dir.h"

namespace pxfformat {
namespace {

std::string Names(const std::vector<CellsRefEntry>& entries) {
  std::string s;
  for (const auto& e : entries) s += e.name + "/" + std::to_string(e.rank) + " ";
  return s;
}

TEST(CellsRef, ReadsNamesAndRanksOfPairs) {
  const CellsRefRead r = ParseCellsRef(" 2 \r\nTOP\r\n 32771  0  0  1  1  0  0  0  3 \r\nA\r\n\t1 5 5\r\n");
  EXPECT_EQ(r.status, CellsRefStatus::kRead);
  // 32771 AND 15 is 3; a tab before the number is skipped.
  EXPECT_EQ(Names(r.entries), "TOP/3 A/1 ");
}

TEST(CellsRef, CountProblems) {
  struct Case {
    const char* text;
    CellsRefStatus status;
  } cases[] = {
      {"", CellsRefStatus::kNoCount},
      {" 0 \r\nA\r\n 1 \r\n", CellsRefStatus::kNoCount},
      {"junk\r\nA\r\n 1 \r\n", CellsRefStatus::kNoCount},
      // Three said, four complete pairs: all four read, then the count is wrong.
      {" 3 \r\nA\r\n 1 \r\nB\r\n 1 \r\nC\r\n 1 \r\nD\r\n 1 \r\n", CellsRefStatus::kWrongCount},
      // A pair with an empty line is skipped and not counted.
      {" 2 \r\nA\r\n 1 \r\n\r\n 1 \r\n", CellsRefStatus::kWrongCount},
      // A name on the last line ends the list unused.
      {" 1 \r\nA\r\n 1 \r\nB", CellsRefStatus::kRead},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCellsRef(c.text).status, c.status) << c.text;
}

TEST(CellsRef, MoreThanTheListHoldsIsRefusedWhole) {
  std::string text = " 257 \r\n";
  for (int i = 0; i < 257; ++i) text += "C" + std::to_string(i) + "\r\n 1 \r\n";
  const CellsRefRead r = ParseCellsRef(text);
  EXPECT_EQ(r.status, CellsRefStatus::kTooMany);
  EXPECT_TRUE(r.entries.empty());
  // 256 is still a list.
  std::string full = " 256 \r\n";
  for (int i = 0; i < 256; ++i) full += "C" + std::to_string(i) + "\r\n 1 \r\n";
  EXPECT_EQ(ParseCellsRef(full).entries.size(), 256u);
}

TEST(CellsRef, IncorrectEntries) {
  for (const char* bad : {"../X", "A/B", "A\\B", "..", "CON", "LPT1", "NINECHARS", " A"}) {
    EXPECT_FALSE(IsCorrectEntry({bad, 1})) << bad;
  }
  EXPECT_FALSE(IsCorrectEntry({"A", 0}));
  EXPECT_TRUE(IsCorrectEntry({"A", 15}));
}

TEST(CellsRef, SortsByRankThenCharacterCodeKeepingEqualEntries) {
  std::vector<CellsRefEntry> e = {{"TOP", 3}, {"A", 1}, {"B", 2}, {"CC", 1}, {"AB", 1}, {"a", 1}, {"A", 1}};
  SortByRank(e);
  EXPECT_EQ(Names(e), "A/1 A/1 AB/1 CC/1 a/1 B/2 TOP/3 ");
}

// CELLS.REF is written in the layout of CELLS.DBD, touched bits cleared, and
// reads back as the names and ranks of the catalogue.
TEST(CellsRef, WrittenFromTheCatalogueAndReadBack) {
  celldb::Catalogue cat;
  cat.count = 2;
  cat.SetName(1, "INV");
  cat.slots[1].rankWord = static_cast<std::int16_t>(1 | celldb::kTouchedBit);
  cat.slots[1].outline[0] = -5;
  cat.slots[1].boxCount = 2;
  cat.SetName(2, "TOP");
  cat.slots[2].rankWord = 2 | 0x0030;
  cat.slots[2].refCount = 1;
  testkit::TempDir dir;
  WriteCellsRef(dir.path() + "/", cat);
  const std::string text = testkit::ReadBytes(dir / "CELLS.REF");
  EXPECT_EQ(text, " 2 \r\nINV\r\n 1 -5  0  0  0  2  0  0  0 \r\nTOP\r\n 50  0  0  0  0  0  0  0  1 \r\n");
  EXPECT_FALSE(cat.slots[1].Touched());
  const CellsRefRead back = ParseCellsRef(text);
  EXPECT_EQ(back.status, CellsRefStatus::kRead);
  EXPECT_EQ(Names(back.entries), "INV/1 TOP/2 ");
}

}  // namespace
}  // namespace pxfformat
