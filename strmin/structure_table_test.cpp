/*
 * Checks the table's limit and lookup, the sort with its rebuilt index, and the cycle search on a
 * chain, a loop and a self-placement.
 */
#include "strmin/structure_table.h"

#include <gtest/gtest.h>

namespace strmin {
namespace {

TEST(StructureTable, FindsTheLastEntryAndStopsAt999) {
  StructureTable t;
  for (int i = 1; i <= 999; ++i) EXPECT_EQ(AddStructure(t, "S" + std::to_string(i)), i);
  EXPECT_EQ(AddStructure(t, "ONE_TOO_MANY"), 0);
  EXPECT_EQ(t.structureCount, 999);
  EXPECT_EQ(FindStructure(t, "S500"), 500);
  // Lookup is by exact bytes, so a lower-case name does not match.
  EXPECT_EQ(FindStructure(t, "s500"), 0);
  EXPECT_EQ(FindStructure(t, "ONE_TOO_MANY"), 0);
}

TEST(SortByRank, AscendingWholeEntriesAndTheIndexFollows) {
  StructureTable t;
  const int ranks[] = {2, 1, 2, 1};
  for (int i = 0; i < 4; ++i) {
    const int k = AddStructure(t, "S" + std::to_string(i));
    t[k].rank = ranks[i];
    t[k].dosName = "D" + std::to_string(i);
  }
  SortByRank(t);
  std::vector<int> sorted;
  for (int k = 1; k <= 4; ++k) {
    sorted.push_back(t[k].rank);
    // Name and DOS name were given the same number, so a swap that moved only part of an entry
    // would show here.
    EXPECT_EQ(t[k].dosName, "D" + t[k].structName.substr(1));
    EXPECT_EQ(FindStructure(t, t[k].structName), k);
  }
  EXPECT_EQ(sorted, (std::vector<int>{1, 1, 2, 2}));
}

TEST(FindPlacementCycle, NamesTheCycleOrNothing) {
  StructureTable t;
  for (const char* n : {"TOP", "A", "B", "C"}) AddStructure(t, n);
  NotePlacement(t, 1, 2);
  NotePlacement(t, 2, 3);
  NotePlacement(t, 3, 4);
  EXPECT_TRUE(FindPlacementCycle(t).empty());
  // C placing A closes the loop; the repeated call adds no second edge. TOP leads into the loop
  // but is not on it, so it is not named.
  NotePlacement(t, 4, 2);
  NotePlacement(t, 4, 2);
  EXPECT_EQ(FindPlacementCycle(t), (std::vector<std::string>{"A", "B", "C", "A"}));

  StructureTable self;
  AddStructure(self, "SELF");
  NotePlacement(self, 1, 1);
  // For a self-placement the parent walk takes no step, and the name appears just as start and
  // end.
  EXPECT_EQ(FindPlacementCycle(self), (std::vector<std::string>{"SELF", "SELF"}));
}

}  // namespace
}  // namespace strmin
