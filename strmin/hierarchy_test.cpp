// Hierarchy passes, ranks, structure selection, present PXF files and the
// collection listing, through whole runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "strmin/strmin_test_support.h"

namespace {

using namespace strmin_test;
using testkit::StreamBuilder;

// Five points for four corners: a GDSII boundary repeats its first point as its last to close the
// outline.
const testkit::StreamPoints kSquare = {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}};

// The pass lines row 6 showed, as numbers.
std::vector<int> Passes(const HereResult& r) {
  std::vector<int> v;
  const std::string word = "Constructing Hierarchy ... Pass ";
  for (const auto& line : r.passLines) {
    // Lines without the pass wording, such as the one shown while present files are searched, are
    // skipped.
    const auto p = line.find(word);
    // stoi stops at the first character that is not a digit, so text after the number does no
    // harm.
    if (p != std::string::npos) v.push_back(std::stoi(line.substr(p + word.size())));
  }
  return v;
}

// The rank line of a PXF file's header.
std::string RankLine(const std::string& pxf) {
  // The line end is part of the search, so only a complete "=H" line matches. Without one, the
  // substr below throws instead of returning some other line.
  const auto h = pxf.find("=H\r\n");
  std::size_t p = h;
  // The first step leaves the "=H" line itself and the other seven skip header lines, so the rank
  // line is the eighth after "=H".
  for (int i = 0; i < 8 && p != std::string::npos; ++i) p = pxf.find("\r\n", p) + 2;
  return pxf.substr(p, pxf.find("\r\n", p) - p);
}

// A pass asks for another when it adds a name or changes a stored rank, so the last pass is the
// one that changes nothing. For top, middle, leaf: pass 1 adds all three and stores TOP 2 and MID
// 2, pass 2 sees MID at 2 and raises TOP to 3, pass 3 finds nothing to do. With the placed ones
// first, pass 1 already gets 1, 2 and 3.
TEST(Hierarchy, PassesNeededAndRanksByFileOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> structures;  // name, placed ("" none)
    std::vector<int> passes;
    std::vector<std::pair<std::string, int>> ranks;
  } cases[] = {
      {"placed ones first", {{"LEAF", ""}, {"MID", "LEAF"}, {"TOP", "MID"}}, {1, 2}, {{"LEAF", 1}, {"MID", 2}, {"TOP", 3}}},
      {"top first, leaf later", {{"TOP", "LEAF"}, {"LEAF", ""}}, {1, 2}, {{"LEAF", 1}, {"TOP", 2}}},
      {"top, middle, leaf", {{"TOP", "MID"}, {"MID", "LEAF"}, {"LEAF", ""}}, {1, 2, 3}, {{"LEAF", 1}, {"MID", 2}, {"TOP", 3}}},
  };
  for (const Case& c : cases) {
    StreamBuilder b;
    for (const auto& [name, placed] : c.structures) {
      b.BeginStructure(name).Boundary(1, 0, kSquare);
      if (!placed.empty()) b.Sref(placed, 0, 0);
      b.EndStructure();
    }
    StreamDir d(b.Finish());
    const HereResult r = RunHere(d.dir, {});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(Passes(r), c.passes) << c.what;
    // The blank after the number is compared too, so a rank of 10 or more cannot pass for 1.
    for (const auto& [name, rank] : c.ranks)
      EXPECT_EQ(RankLine(d.Pxf(name)).substr(0, 3), " " + std::to_string(rank) + " ") << c.what << " " << name;
  }
}

// GHOST is placed but not defined, so it enters the table through its placement alone: rank 1, not
// in the stream, no file. The other two names are longer than eight characters and show their last
// eight, INVERTER_A as VERTER_A.
TEST(Hierarchy, ListingSortedByRankWithWhereEachWasFound) {
  StreamBuilder b;
  b.BeginStructure("TOP_LEVEL").Sref("INVERTER_A", 0, 0).Sref("GHOST", 0, 0).EndStructure();
  b.BeginStructure("INVERTER_A").Boundary(1, 0, kSquare).EndStructure();
  StreamDir d(b.Finish());
  const HereResult r = RunHere(d.dir, {});
  // A placed structure that is nowhere leaves the set incomplete.
  EXPECT_EQ(r.status, 1);
  std::string listing;
  for (const auto& w : r.waits)
    if (w.find("Cells in New Cell Collection") != std::string::npos) listing = w;
  ASSERT_FALSE(listing.empty());
  // The count is of table entries, so GHOST is among the 3 although the stream defines two
  // structures.
  EXPECT_NE(listing.find("░░░   3 Cells in New Cell Collection"), std::string::npos) << listing;
  // The listing's frame has no separator rows.
  std::string shadeRow;
  // The shade character takes several bytes in UTF-8, so the row is built by appending strings,
  // not by repeating one char.
  for (int i = 0; i < 80; ++i) shadeRow += "░";
  EXPECT_EQ(Count(listing, shadeRow + "\n"), 3);  // rows 2, 3 and 24
  EXPECT_NE(listing.find("Cell      Rank   CSF   PXF    Structure Name"), std::string::npos);
  const auto first = listing.find("VERTER_A   1      Y     N     INVERTER_A");
  const auto ghost = listing.find("GHOST      1      N     N     GHOST");
  const auto top = listing.find("OP_LEVEL   2      Y     N     TOP_LEVEL");
  EXPECT_NE(first, std::string::npos) << listing;
  EXPECT_NE(ghost, std::string::npos) << listing;
  EXPECT_NE(top, std::string::npos) << listing;
  // Only the rank order is checked; the two entries of rank 1 may come in either order.
  EXPECT_LT(std::max(first, ghost), top);
  // The missing structure is warned about where it is placed and the
  // placement is written all the same.
  EXPECT_NE(r.AllWaits().find("Cell GHOST Missing ...  Cells using it may be Faulty!"), std::string::npos);
  EXPECT_NE(d.Pxf("OP_LEVEL").find("=C\r\nGHOST\r\n"), std::string::npos);
  EXPECT_EQ(d.Out(), "OP_LEVEL.PXF VERTER_A.PXF");
}

// A placed name joins the selections when its placement is read, too late for structures earlier
// in the file. With TOP last, pass 1 takes in TOP and selects MID, pass 2 reads MID and selects
// LEAF, and pass 3 reads LEAF.
TEST(Hierarchy, SelectedStructuresBringWhatTheyPlace) {
  StreamBuilder b;
  b.BeginStructure("LEAF").Boundary(1, 0, kSquare).EndStructure();
  b.BeginStructure("OTHER").Boundary(1, 0, kSquare).EndStructure();
  b.BeginStructure("MID").Sref("LEAF", 0, 0).EndStructure();
  b.BeginStructure("TOP").Sref("MID", 0, 0).EndStructure();
  StreamDir d(b.Finish());
  Answers a;
  a.structures = {"top"};  // typed names are upper-cased
  const HereResult r = RunHere(d.dir, a);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(d.Out(), "LEAF.PXF MID.PXF TOP.PXF");
  EXPECT_EQ(RankLine(d.Pxf("TOP")).substr(0, 3), " 3 ");
  EXPECT_EQ(r.AllWaits().find("OTHER"), std::string::npos);
}

// OLDCELL is not in the stream, so its rank and extent can come only from the header of its file.
// It starts at rank 1 as a placed name, the probe raises it to 3 and asks for another pass, and
// that pass lifts TOP from 2 to 4.
TEST(Hierarchy, PresentFilesRaiseRanksAndAreKeptOrReplaced) {
  StreamBuilder b;
  b.BeginStructure("TOP").Sref("OLDCELL", 0, 0).Sref("LEAF", 0, 0).EndStructure();
  b.BeginStructure("LEAF").Boundary(1, 0, kSquare).EndStructure();
  const std::string csf = b.Finish();
  const std::string oldCell = Lines({"=B", " 1  0  0  1  1 "}) + Header("OLDCELL", " 3 -7 -7  7  7 ", " 1  0  0  0 ");
  const std::string oldLeaf = Lines({"=B", " 9  0  0  1  1 "}) + Header("LEAF", " 1  0  0  1  1 ", " 1  0  0  0 ");
  for (const bool replace : {false, true}) {
    StreamDir d(csf);
    testkit::WriteBytes(d.dir / "OUT/OLDCELL.PXF", oldCell);
    // The lower-case name checks that files are matched without regard to case: the table's name
    // is LEAF.PXF.
    testkit::WriteBytes(d.dir / "OUT/leaf.pxf", oldLeaf);
    Answers a;
    // An empty answer keeps the default, which is not to replace.
    a.replace = replace ? "Y" : "";
    const HereResult r = RunHere(d.dir, a);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(RankLine(d.Pxf("TOP")), " 4 -10 -10  10  10 ") << replace;
    // Present files keep the placement quiet.
    EXPECT_EQ(r.AllWaits().find("Missing"), std::string::npos);
    // Even with replacing on, OLDCELL stays byte for byte the same, because the stream has nothing
    // to write in its place.
    EXPECT_EQ(testkit::ReadBytes(d.dir / "OUT/OLDCELL.PXF"), oldCell);
    const std::string leaf = testkit::ReadBytes(d.dir / "OUT/leaf.pxf");
    EXPECT_EQ(leaf == oldLeaf, !replace);
    EXPECT_EQ(d.Out(), "OLDCELL.PXF TOP.PXF leaf.pxf");
    // TOP is written both times; LEAF adds the second file only when replacing is on.
    EXPECT_NE(r.AllWaits().find(replace ? "*** Finished with 2 PXF Files Made ***" : "*** Finished with 1 PXF Files Made ***"),
              std::string::npos);
  }
}

// Many files present, probed several at a time: each structure gets what its
// own file says, whatever order the probes finish in. Headers name ranks 1
// to 5 in turn; every fourth file is missing, cut short in its header, or
// has "=H" only as its last line (the last two count as not present).
TEST(Hierarchy, ManyPresentFilesEachGiveTheirOwnRank) {
  // Enough files to bring in helper threads, which are capped at one for every four files: with
  // TOP the table has 49 names, so up to 12 helpers if the run may use that many.
  constexpr int kLeaves = 48;
  StreamBuilder b;
  b.BeginStructure("TOP");
  for (int i = 1; i <= kLeaves; ++i) b.Sref("L" + std::to_string(i), 0, 0);
  b.EndStructure();
  for (int i = 1; i <= kLeaves; ++i) b.BeginStructure("L" + std::to_string(i)).Boundary(1, 0, kSquare).EndStructure();
  StreamDir d(b.Finish());
  std::map<std::string, std::string> kept;
  for (int i = 1; i <= kLeaves; ++i) {
    const std::string name = "L" + std::to_string(i);
    const std::string body = Lines({"=B", " 1  0  0  1  1 "});
    std::string file;
    switch (i % 4) {
      // The rank depends on the leaf's number, so a result handed to the wrong structure shows up:
      // L4 says 5, L8 says 4, L12 says 3, L16 says 2, L20 says 1.
      case 0: file = body + Header(name, " " + std::to_string(i % 5 + 1) + " -1 -1  1  1 ", " 1  0  0  0 "); break;
      case 1: file = body + Header(name, " 3 -1 -1  1  1 ", " 1  0  0  0 ").substr(0, 20); break;
      case 2: file = body + "=H"; break;
      default: continue;
    }
    testkit::WriteBytes(d.dir / ("OUT/" + name + ".PXF"), file);
    if (i % 4 == 0) kept[name] = file;
  }
  const HereResult r = RunHere(d.dir, {});
  EXPECT_EQ(r.status, 0);
  // The highest rank present is 5: TOP lies above it.
  EXPECT_EQ(RankLine(d.Pxf("TOP")).substr(0, 3), " 6 ");
  for (const auto& [name, file] : kept) EXPECT_EQ(d.Pxf(name), file) << name;
  // The 49 entries fill three listing pages, 15 rows on the first and 17 on each later one, so
  // rows are sought in all the screens together.
  const std::string all = r.AllWaits();
  // Only the 12 leaves with a readable header count as present and are kept: 48 - 12 + 1 for TOP
  // makes 37 files.
  EXPECT_NE(all.find("*** Finished with " + std::to_string(kLeaves - kLeaves / 4 + 1) + " PXF Files Made ***"),
            std::string::npos) << all;
  for (int i = 1; i <= kLeaves; ++i) {
    const std::string name = "L" + std::to_string(i);
    // Rebuilds a listing row from the screen columns 10, 20, 28, 34 and 40, taken from the row's
    // start as 0, 10, 18, 24 and 30. Numbers are printed with a leading blank, hence the one
    // before the rank.
    std::string row = name;
    row.resize(10, ' ');
    row += " " + std::to_string(i % 4 == 0 ? i % 5 + 1 : 1);
    row.resize(18, ' ');
    row += "Y";
    row.resize(24, ' ');
    row += i % 4 == 0 ? "Y" : "N";
    row.resize(30, ' ');
    EXPECT_NE(all.find(row + name + " "), std::string::npos) << row;
  }
}

// Having nothing to write is a success: the run ends with status 0 and a count of 0.
TEST(Hierarchy, EveryStructurePresentAndNothingReplaced) {
  StreamBuilder b;
  b.BeginStructure("A").Boundary(1, 0, kSquare).EndStructure();
  StreamDir d(b.Finish());
  testkit::WriteBytes(d.dir / "OUT/A.PXF", Header("A", " 1  0  0  1  1 ", " 0  0  0  0 "));
  const HereResult r = RunHere(d.dir, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.AllWaits().find("*** Finished with 0 PXF Files Made ***"), std::string::npos);
}

TEST(Hierarchy, CyclesAndDeepNestingEndTheRunNamingTheStructures) {
  {
    StreamBuilder b;
    b.BeginStructure("TOP").Sref("A", 0, 0).EndStructure();
    b.BeginStructure("A").Sref("B", 0, 0).EndStructure();
    b.BeginStructure("B").Sref("A", 0, 0).EndStructure();
    StreamDir d(b.Finish());
    const HereResult r = RunHere(d.dir, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.AllWaits().find("Fatal Error ... Placements Form a Cycle!  A -> B -> A"), std::string::npos)
        << r.AllWaits();
    EXPECT_NE(r.AllWaits().find("Aborted While Working on"), std::string::npos);
    // Pass 1 leaves A at rank 2 and B at 3, and each further pass adds 2 to both, so A reaches 16
    // in pass 8 and the run stops there.
    EXPECT_LE(Passes(r).size(), 16u);
    EXPECT_EQ(d.Out(), "");
  }
  {
    StreamBuilder b;
    // The slowest kind of cycle: a structure's new rank is stored only at its end, so SELF gains
    // one rank a pass and gets past 15 in pass 15.
    b.BeginStructure("SELF").Sref("SELF", 0, 0).EndStructure();
    StreamDir d(b.Finish());
    const HereResult r = RunHere(d.dir, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.AllWaits().find("Placements Form a Cycle!  SELF -> SELF"), std::string::npos);
  }
  // Both sides of the rank limit. Each level follows the one it places, so the ranks are final
  // after the first pass and L16 gets 16. No cycle is found there, so the message names the
  // deepest structure instead.
  for (const int levels : {15, 16}) {
    StreamBuilder b;
    for (int i = 1; i <= levels; ++i) {
      b.BeginStructure("L" + std::to_string(i));
      if (i > 1) b.Sref("L" + std::to_string(i - 1), 0, 0);
      b.EndStructure();
    }
    StreamDir d(b.Finish());
    const HereResult r = RunHere(d.dir, {});
    if (levels == 15) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(RankLine(d.Pxf("L15")).substr(0, 4), " 15 ");
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.AllWaits().find("Fatal Error ... More than 15 Ranks!  L16"), std::string::npos);
    }
  }
}

// The deepest hierarchy a drawing holds, in the order that needs the most
// passes (each structure before the one it places), whose leaf places a
// present file that raises the ranks again: it settles, in as many passes
// as its depth each round, far below the bound on passes.
TEST(Hierarchy, TheDeepestHierarchyInItsWorstOrderSettlesFarBelowTheBound) {
  // In the first round OLDCELL counts as rank 1 and L13 climbs to 14. Its file then raises it to
  // 2, and the second round carries that one step up through every level, which ends with L1 at 3
  // and L13 at 15.
  StreamBuilder b;
  for (int i = 13; i >= 1; --i) {
    b.BeginStructure("L" + std::to_string(i)).Boundary(1, 0, kSquare);
    b.Sref(i > 1 ? "L" + std::to_string(i - 1) : std::string("OLDCELL"), 0, 0).EndStructure();
  }
  StreamDir d(b.Finish());
  testkit::WriteBytes(d.dir / "OUT/OLDCELL.PXF",
                      Lines({"=B", " 1  0  0  1  1 "}) + Header("OLDCELL", " 2 -7 -7  7  7 ", " 1  0  0  0 "));
  Answers a;
  a.structures = {"L13"};
  const HereResult r = RunHere(d.dir, a);
  EXPECT_EQ(r.status, 0) << r.AllWaits();
  EXPECT_EQ(RankLine(d.Pxf("L13")).substr(0, 4), " 15 ");
  EXPECT_EQ(RankLine(d.Pxf("L1")).substr(0, 3), " 3 ");
  const std::vector<int> passes = Passes(r);
  ASSERT_FALSE(passes.empty());
  // Pass numbers run on from one round to the next, so the last number equals the count of passes.
  EXPECT_EQ(passes.back(), static_cast<int>(passes.size()));
  // 14 passes a round (one a level, one that changes nothing), two rounds.
  EXPECT_EQ(passes.back(), 28);
}

// The table takes 999 structures; S1000 is refused, and the run ends before any file is made.
TEST(Hierarchy, TheThousandthStructureStopsTheRun) {
  StreamBuilder b;
  for (int i = 1; i <= 1000; ++i) b.BeginStructure("S" + std::to_string(i)).EndStructure();
  StreamDir d(b.Finish());
  const HereResult r = RunHere(d.dir, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.AllWaits().find("More than 1000Structures in Stream File!"), std::string::npos);
  EXPECT_NE(r.AllWaits().find("Aborted While Working on S1000 ... 0 PXF Files Made"), std::string::npos);
}

// Every bad name is reported before the run ends, not just the first. CON has only legal letters
// but is a reserved device name, and it is checked although it is merely placed. GOOD could be a
// file, yet it is not written either.
TEST(Hierarchy, NamesThatCannotBeFilesEndTheRunBeforeAnyFileIsWritten) {
  StreamBuilder b;
  b.BeginStructure("GOOD").Boundary(1, 0, kSquare).EndStructure();
  b.BeginStructure("../ESCAPE").Boundary(1, 0, kSquare).EndStructure();
  b.BeginStructure("TOP.CELL").Sref("CON", 0, 0).EndStructure();
  StreamDir d(b.Finish());
  const HereResult r = RunHere(d.dir, {});
  EXPECT_EQ(r.status, 1);
  const std::string all = r.AllWaits();
  EXPECT_NE(all.find("Fatal Error ... Illegal DOS Character in Rename!  ../ESCAPE -> ./ESCAPE"), std::string::npos) << all;
  EXPECT_NE(all.find("Illegal DOS Character in Rename!  TOP.CELL -> TOP.CELL"), std::string::npos);
  EXPECT_NE(all.find("Illegal DOS Character in Rename!  CON -> CON"), std::string::npos);
  EXPECT_EQ(d.Out(), "");
  // OUT lies inside this directory, so a name that climbed out of the destination would leave its
  // file here, where the listing of OUT does not show it.
  EXPECT_FALSE(std::filesystem::exists(d.dir / "ESCAP.PXF"));
}

// The two are separate structures, but DOS file names ignore case, so the second gives up its last
// letter and becomes AB. The different first numbers after "=B" show that each file got its own
// structure's boundary.
TEST(Hierarchy, NamesDifferingInCaseGetFilesOfTheirOwn) {
  StreamBuilder b;
  b.BeginStructure("abc").Boundary(1, 0, kSquare).EndStructure();
  b.BeginStructure("ABC").Boundary(2, 0, kSquare).EndStructure();
  StreamDir d(b.Finish());
  const HereResult r = RunHere(d.dir, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(d.Out(), "AB.PXF abc.PXF");
  EXPECT_NE(d.Pxf("abc").find("=B\r\n 1 "), std::string::npos);
  EXPECT_NE(d.Pxf("AB").find("=B\r\n 2 "), std::string::npos);
}

}  // namespace
