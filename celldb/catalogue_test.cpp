/*
 * Takes the catalogue through its whole round: text is parsed into slots, searched by name,
 * formatted and written back. TwoCells builds one small drawing, the testkit encodes it, and
 * ExpectTwoCells checks the resulting slots, so parsing and file reading are held to one expected
 * result. The refusal and prefix tests require count 0 after a catalogue that did not load. The
 * FindCell tests change count and names between lookups, because the private name index has to
 * follow both.
 */
#include "celldb/catalogue.h"

#include <gtest/gtest.h>

#include <cctype>

#include <random>

#include "platform/run_time_error.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/temp_dir.h"

namespace celldb {
namespace {

// The counts ExpectTwoCells looks for come from these lists: INV has 2 boxes, 1 path of 3 points
// and no references, TOP has one reference. A change here must be matched there and in the literal
// texts of SplitOrJoinedDifferentlyReadsTheSame.
testkit::FixtureDrawing TwoCells() {
  testkit::FixtureDrawing d;
  testkit::FixtureCell a;
  a.name = "INV";
  a.outline = {-5, 0, 40, 30};
  a.boxes = {{1, 0, 0, 10, 10}, {2, -5, 0, 40, 30}};
  a.paths = {{3, 4, {{0, 0}, {10, 0}, {10, 10}}}};
  testkit::FixtureCell b;
  b.name = "TOP";
  b.rank = 2;
  b.outline = {-100, -200, 300, 400};
  b.refs = {{"INV", 1, false, 50, 60}};
  d.cells = {a, b};
  return d;
}

void ExpectTwoCells(const Catalogue& cat) {
  ASSERT_EQ(cat.count, 2);
  const CatalogueEntry& a = cat.slots[1];
  EXPECT_EQ(a.name, "INV");
  EXPECT_EQ(a.rankWord, 1);
  EXPECT_EQ(a.outline[0], -5);
  EXPECT_EQ(a.outline[3], 30);
  EXPECT_EQ(a.boxCount, 2);
  EXPECT_EQ(a.pathCount, 1);
  EXPECT_EQ(a.vertexCount, 3);
  EXPECT_EQ(a.refCount, 0);
  const CatalogueEntry& b = cat.slots[2];
  EXPECT_EQ(b.name, "TOP");
  EXPECT_EQ(b.Rank(), 2);
  EXPECT_EQ(b.outline[1], -200);
  EXPECT_EQ(b.outline[2], 300);
  EXPECT_EQ(b.refCount, 1);
}

TEST(CatalogueRead, FixtureCatalogueLoads) {
  Catalogue cat;
  auto r = ParseCatalogue(testkit::EncodeCatalogue(TwoCells()), cat);
  EXPECT_EQ(r.status, CatalogueStatus::kLoaded);
  ExpectTwoCells(cat);
}

// Readers take items, not lines: every one of these is the same catalogue.
TEST(CatalogueRead, SplitOrJoinedDifferentlyReadsTheSame) {
  // The second text gives each value its own line; the third mixes commas, bare LF and empty lines
  // and has no closing line end; the fourth joins a name to its values with a comma.
  const char* texts[] = {
      " 2 \r\nINV\r\n 1  -5  0  40  30  2  1  3  0 \r\nTOP\r\n 2 -100 -200  300  400  0  0  0  1 \r\n",
      "2\r\nINV\r\n1\r\n-5\r\n0\r\n40\r\n30\r\n2\r\n1\r\n3\r\n0\r\nTOP\r\n2\r\n-100\r\n-200\r\n300\r\n400\r\n0\r\n0\r\n0\r\n1\r\n",
      "2\nINV\n1,-5,0,40,30\n2,1,3,0\n\n\nTOP\n   2 -100 -200\n300 400 0 0 0 1",
      " 2 \r\n  INV  \r\n 1  -5  0  40  30  2  1  3  0 \r\nTOP,2 -100 -200  300  400  0  0  0  1 \r\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Catalogue cat;
    EXPECT_EQ(ParseCatalogue(text, cat).status, CatalogueStatus::kLoaded);
    ExpectTwoCells(cat);
  }
}

TEST(CatalogueRead, CountZeroIsAnEmptyCatalogue) {
  Catalogue cat;
  // A count left from earlier use must give way to the 0 that is read.
  cat.count = 3;
  EXPECT_EQ(ParseCatalogue(" 0 \r\n", cat).status, CatalogueStatus::kLoaded);
  EXPECT_EQ(cat.count, 0);
  EXPECT_EQ(cat.FindCell("INV"), 0);
}

struct RefusedCase {
  const char* label;
  std::string text;
  CatalogueProblem problem;
  std::string cellName;
};

TEST(CatalogueRead, HostileCataloguesAreRefusedWhole) {
  // All 256 entries are well formed, so the count, one above kMaxCatalogueCells, is the only
  // ground for refusal.
  std::string many = " 256 \r\n";
  for (int i = 1; i <= 256; ++i) many += "C" + std::to_string(i) + "\r\n 1  -1  -1  1  1  0  0  0  0 \r\n";
  const std::string tail = "\r\n 1  -1  -1  1  1  0  0  0  0 \r\n";
  constexpr CatalogueProblem kBadName = CatalogueProblem::kBadName;
  // The last member stays empty when the count itself is refused; otherwise it is the name as
  // read, in its own letter case. In "empty" the comma closes an item with nothing in it, and in
  // "valueRange" 40000 is above 32767, the largest 16-bit value.
  const RefusedCase cases[] = {
      {"count256", many, CatalogueProblem::kTooManyCells, ""},
      {"negativeCount", "-1 \r\n", CatalogueProblem::kBadCount, ""},
      {"nineChars", " 1 \r\nABCDEFGHI" + tail, kBadName, "ABCDEFGHI"},
      {"parent", " 1 \r\n..\\..\\X" + tail, kBadName, "..\\..\\X"},
      {"slash", " 1 \r\nA/B" + tail, kBadName, "A/B"},
      {"drive", " 1 \r\nC:X" + tail, kBadName, "C:X"},
      {"dot", " 1 \r\nA.B" + tail, kBadName, "A.B"},
      {"blank", " 1 \r\nA B" + tail, kBadName, "A B"},
      {"control", " 1 \r\nA\tB" + tail, kBadName, "A\tB"},
      {"wildcard", " 1 \r\nA*" + tail, kBadName, "A*"},
      {"device", " 1 \r\ncon" + tail, kBadName, "con"},
      {"port", " 1 \r\nCOM1" + tail, kBadName, "COM1"},
      {"printer", " 1 \r\nLpt9" + tail, kBadName, "Lpt9"},
      {"empty", " 1 \r\n, 1  -1  -1  1  1  0  0  0  0 \r\n", kBadName, ""},
      {"valueRange", " 1 \r\nA\r\n 1  -1  -1  40000  1  0  0  0  0 \r\n", CatalogueProblem::kValueOutOfRange, "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Catalogue cat;
    // The catalogue starts with a cell in it, so count 0 and the failed search for OLD show that a
    // refusal empties it instead of keeping the earlier contents.
    cat.count = 1;
    cat.SetName(1, "OLD");
    CatalogueRead r = ParseCatalogue(c.text, cat);
    EXPECT_EQ(r.status, CatalogueStatus::kRefused);
    EXPECT_EQ(r.problem, c.problem);
    EXPECT_EQ(r.cellName, c.cellName);
    EXPECT_EQ(cat.count, 0);
    EXPECT_EQ(cat.FindCell("OLD"), 0);
  }
}

TEST(CellNames, DosStemsAreAcceptedOthersNot) {
  // COM10, CONX and LPT0 lie just beside the reserved device names. The last name has codes above
  // 127, which are negative where char is signed and must not pass for codes of 32 or below.
  for (const char* ok : {"A", "INV2", "ABCDEFGH", "a_b-c", "X$", "COM", "COM10", "CONX", "LPT0", "\x80\xE1"}) {
    EXPECT_TRUE(IsValidCellName(ok)) << ok;
  }
  for (const char* bad : {"", "ABCDEFGHI", "A B", "A\\B", "A/B", "..", "A:", "A?", "A\"", "A<", "A>", "A|",
                          "A+", "A=", "A;", "A[", "A]", "A,", "PRN", "aux", "Nul", "COM9", "lpt1", "CLOCK$"}) {
    EXPECT_FALSE(IsValidCellName(bad)) << bad;
  }
}

TEST(CatalogueRead, EveryPrefixLoadsOrFailsCleanly) {
  std::string text = testkit::EncodeCatalogue(TwoCells());
  // n runs from size - 1 down to 0: the whole text is left out, the empty one is included.
  for (std::size_t n = text.size(); n-- > 0;) {
    Catalogue cat;
    try {
      CatalogueRead r = ParseCatalogue(std::string_view(text).substr(0, n), cat);
      if (r.status != CatalogueStatus::kLoaded) {
        EXPECT_EQ(cat.count, 0);
      }
      // A cut that takes away only the closing line end can still load, so loading is accepted as
      // long as no more cells appear than the full text has.
      EXPECT_LE(cat.count, 2);
    } catch (const platform::RunTimeError& e) {
      EXPECT_EQ(e.code, platform::kInputPastEnd) << n;
      EXPECT_EQ(cat.count, 0);
    }
  }
}

TEST(CatalogueFile, MissingLoadedAndWrittenBack) {
  testkit::TempDir dir;
  // ReadCatalogue puts the file name straight behind dir, so the separator has to be part of it.
  const std::string prefix = dir.path() + "/";
  Catalogue cat;
  EXPECT_EQ(ReadCatalogue(prefix, cat).status, CatalogueStatus::kMissing);
  testkit::WriteBytes(dir / "cells.dbd", testkit::EncodeCatalogue(TwoCells()));  // found whatever its case
  EXPECT_EQ(ReadCatalogue(prefix, cat).status, CatalogueStatus::kLoaded);
  ExpectTwoCells(cat);
}

// Five lines for two cells, touched cleared in memory and on disk, negative
// values keeping their one blank.
TEST(CatalogueWrite, LayoutAndTouchedCleared) {
  Catalogue cat;
  cat.count = 2;
  cat.SetName(1, "INV");
  // As a 16-bit number this is -32767; the file must show 1, because the touched bit is cleared
  // before the word is written.
  cat.slots[1].rankWord = static_cast<std::int16_t>(1 | kTouchedBit);
  std::int16_t o1[4] = {-5, 0, 40, 30};
  std::copy(o1, o1 + 4, cat.slots[1].outline);
  cat.slots[1].boxCount = 2;
  cat.slots[1].pathCount = 1;
  cat.slots[1].vertexCount = 3;
  cat.SetName(2, "TOP");
  // 2 | 0x0030 is 50. Rank() gives 2 for it, but the file carries the whole word.
  cat.slots[2].rankWord = static_cast<std::int16_t>(2 | 0x0030);  // bits 4-14 are carried
  std::int16_t o2[4] = {-32768, -1, 1, 32767};
  std::copy(o2, o2 + 4, cat.slots[2].outline);
  cat.slots[2].refCount = 1;
  // A number has a sign place in front, blank or minus, and one blank behind: 0 and 40 are two
  // blanks apart, -32768 and -1 only one.
  const std::string expected =
      " 2 \r\n"
      "INV\r\n"
      " 1 -5  0  40  30  2  1  3  0 \r\n"
      "TOP\r\n"
      " 50 -32768 -1  1  32767  0  0  0  1 \r\n";
  testkit::TempDir dir;
  WriteCatalogue(dir.path() + "/", cat);
  EXPECT_EQ(testkit::ReadBytes(dir / "CELLS.DBD"), expected);
  EXPECT_FALSE(cat.slots[1].Touched());
  EXPECT_EQ(cat.slots[1].rankWord, 1);
  // The same tables written again give the same bytes, and read back the same.
  WriteCatalogue(dir.path() + "/", cat);
  EXPECT_EQ(testkit::ReadBytes(dir / "CELLS.DBD"), expected);
  Catalogue back;
  ASSERT_EQ(ReadCatalogue(dir.path() + "/", back).status, CatalogueStatus::kLoaded);
  EXPECT_EQ(FormatCatalogue(back), expected);
}

TEST(FindCell, DuplicateNamesGiveLastOrFirst) {
  Catalogue cat;
  cat.count = 4;
  cat.SetName(1, "A");
  cat.SetName(2, "B");
  cat.SetName(3, "A");
  cat.SetName(4, "a");
  // Slot 4 is later but differs in case, and an exact match wins over it.
  EXPECT_EQ(cat.FindCell("A"), 3);
  EXPECT_EQ(cat.FindCell("A", FindRule::kFirstEqual), 1);
  EXPECT_EQ(cat.FindCell("a"), 4);
  EXPECT_EQ(cat.FindCell("B", FindRule::kFirstEqual), 2);
  EXPECT_EQ(cat.FindCell("A "), 0);  // length counts
  EXPECT_EQ(cat.FindCell("C"), 0);
  // With no exact match, a name that differs only in case is the same cell.
  EXPECT_EQ(cat.FindCell("b"), 2);
  // A cell appended later with an equal name becomes the one found.
  cat.count = 5;
  cat.SetName(5, "B");
  EXPECT_EQ(cat.FindCell("B"), 5);
  EXPECT_EQ(cat.FindCell("B", FindRule::kFirstEqual), 2);
  cat.count = 2;  // slots past count do not count
  // Slot 3 still holds an A, but with count 2 only slot 1 is within reach.
  EXPECT_EQ(cat.FindCell("A"), 1);
  cat.SetName(1, "Z");
  EXPECT_EQ(cat.FindCell("A"), 0);
  EXPECT_EQ(cat.FindCell("Z"), 1);
}

// The name index must give what a linear search of slots 1 to count gives:
// an exact match, else one without regard to case.
TEST(FindCell, AgreesWithLinearSearch) {
  std::mt19937 rng(7);
  Catalogue cat;
  // Five names over up to 255 slots give many duplicates. B and b, like C and c, compete for the
  // exact match, while A has no lower-case twin.
  const char* names[] = {"A", "B", "C", "b", "c"};
  for (int step = 0; step < 2000; ++step) {
    // Action 3, or an action whose condition fails, changes nothing, so lookups also run against
    // an unchanged catalogue.
    int action = std::uniform_int_distribution<int>(0, 3)(rng);
    if (action == 0 && cat.count < 255) {
      ++cat.count;
      cat.SetName(cat.count, names[rng() % 5]);
    } else if (action == 1 && cat.count > 0) {
      cat.SetName(std::uniform_int_distribution<int>(1, cat.count)(rng), names[rng() % 5]);
    } else if (action == 2 && cat.count > 0) {
      // The name stays in the dropped slot, so an index that still listed it would give a wrong
      // result below.
      --cat.count;
    }
    const auto upper = [](std::string t) {
      // toupper is defined only for unsigned char values and EOF, hence the cast.
      for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return t;
    };
    for (const char* n : names) {
      int last = 0, first = 0;
      // The caseless pass runs only when the exact one found nothing. With B, c, b in slots 1 to
      // 3, searching b gives 3 at once, while C has no exact match and gives 2 in the second pass.
      for (bool exact : {true, false}) {
        for (int i = 1; i <= cat.count && last == 0; ++i) {
          const std::string& name = cat.slots[static_cast<std::size_t>(i)].name;
          if (exact ? name == n : upper(name) == upper(n)) first = first == 0 ? i : first;
        }
        for (int i = cat.count; i >= 1 && last == 0; --i) {
          const std::string& name = cat.slots[static_cast<std::size_t>(i)].name;
          if (exact ? name == n : upper(name) == upper(n)) last = i;
        }
        if (last != 0) break;
      }
      ASSERT_EQ(cat.FindCell(n), last) << step;
      ASSERT_EQ(cat.FindCell(n, FindRule::kFirstEqual), first) << step;
    }
  }
}

}  // namespace
}  // namespace celldb
