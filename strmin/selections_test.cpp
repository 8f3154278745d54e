/*
 * Checks how typed answers become value lists, layer equates and structure selections, and how
 * these then accept or reject layers, datatypes and names. Parsing adds to the object it is given,
 * so the tests build fresh ones and query them through Holds, AcceptLayer, AcceptDatatype or
 * IsSelected.
 */
#include "strmin/selections.h"

#include <gtest/gtest.h>

#include <vector>

namespace strmin {
namespace {

// Probes past both ends of 0 to 63, so a match on the empty-place marker -1 or on a stored value
// such as 70 would show.
std::vector<int> Accepted(const ValueList& l) {
  std::vector<int> v;
  for (int x = -1; x <= 70; ++x)
    if (l.Holds(x)) v.push_back(x);
  return v;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int x = from; x <= to; ++x) v.push_back(x);
  return v;
}

// In "10-" the dash moves 10 to the range start and the missing end becomes 63. A single 70 is
// dropped when stored, while 60-70 is cut at 63.
TEST(ParseSelection, AnswersAndTheValuesTheyAccept) {
  struct Case {
    const char* answer;
    std::vector<int> accepted;
  } cases[] = {
      {"1 3 5-7", {1, 3, 5, 6, 7}},
      {"10-", Range(10, 63)},
      {"-5", Range(0, 5)},
      {"70", {}},
      {"5-", Range(5, 63)},
      {"3,4", {}},          // the comma counts as the digit 0: 304
      {"2-4 -6", Range(0, 6)},  // the second range starts afresh at 0
      {"", {}},
      {"  7  ", {7}},
      {"1a", {10}},         // a letter counts as 0
      {"99999999999999999999", {}},
      {"60-70", Range(60, 63)},
  };
  for (const Case& c : cases) {
    ValueList l;
    ParseSelection(c.answer, l);
    EXPECT_EQ(Accepted(l), c.accepted) << c.answer;
    EXPECT_FALSE(l.acceptAll) << c.answer;
  }
  ValueList all;
  ParseSelection("-", all);
  EXPECT_TRUE(all.acceptAll);
  EXPECT_EQ(Accepted(all), Range(-1, 70));
}

TEST(ParseSelection, RepeatedRangesNeverOverrunTheList) {
  ValueList l;
  // The first range fills all 64 places. Repeats are looked for before the full check, so the
  // later values are not counted as refused.
  const ParseOutcome out = ParseSelection("0-63 0-63 0-63 5 63-", l);
  EXPECT_EQ(out.refused, 0);  // repeats are already held
  EXPECT_EQ(l.used, 64);
  EXPECT_EQ(Accepted(l), Range(0, 63));
  EXPECT_EQ(l.entries[64], -1);
}

TEST(ParseEquate, LinesAndTheFirstPairThatWins) {
  Selections s;
  // Every layer must be accepted here, or AcceptLayer could return before it looks at the equates.
  ParseSelection("-", s.layers);
  for (const char* line : {"0=5", "0=7", " 12 = 3 ", "40", "7.5=2.5"}) ParseEquate(line, s);
  ASSERT_EQ(s.layerEquates.size(), 5u);
  EXPECT_EQ(s.layerEquates[2], (std::pair<std::int16_t, std::int16_t>{12, 3}));
  EXPECT_EQ(s.layerEquates[3], (std::pair<std::int16_t, std::int16_t>{4, 0}));  // all but the last character
  EXPECT_EQ(s.layerEquates[4], (std::pair<std::int16_t, std::int16_t>{8, 2}));  // halves to even

  struct Case {
    int calma;
    bool rejected, changed;
    int drav;
  } cases[] = {{0, false, false, 5}, {12, false, false, 3}, {40, false, true, 32}, {4, false, true, 32},
               {32, false, false, 32}, {-1, false, true, 32}};
  for (const Case& c : cases) {
    LayerState st;
    int from = 0;
    EXPECT_EQ(AcceptLayer(c.calma, s, st, from), c.changed) << c.calma;
    EXPECT_EQ(st.layerRejected, c.rejected) << c.calma;
    EXPECT_EQ(st.dravLayer, c.drav) << c.calma;
  }
  LayerState st;
  int from = 0;
  AcceptLayer(40, s, st, from);
  // The number reported is the one after the equates: 40 has none and stays 40, whereas layer 4
  // would report 0.
  EXPECT_EQ(from, 40);
}

TEST(ParseEquate, TheSixtyFifthLineIsRefused) {
  Selections s;
  for (int i = 0; i < 64; ++i) EXPECT_EQ(ParseEquate(std::to_string(i) + "=1", s).refused, 0);
  // Layer 1 already has an equate, but the limit counts stored lines, so a repeat is refused too.
  EXPECT_EQ(ParseEquate("1=2", s).refused, 1);
  EXPECT_EQ(s.layerEquates.size(), 64u);
}

TEST(AcceptLayer, LayersOutsideTheListAreDroppedAndEmptyPlacesAcceptNothing) {
  Selections s;
  ParseSelection("1 3", s.layers);
  ParseSelection("1 3", s.datatypes);
  LayerState st;
  int from = 0;
  // One state serves all these calls, because AcceptLayer sets layerRejected anew each time.
  AcceptLayer(2, s, st, from);
  EXPECT_TRUE(st.layerRejected);
  AcceptLayer(-1, s, st, from);
  EXPECT_TRUE(st.layerRejected);
  AcceptLayer(3, s, st, from);
  EXPECT_FALSE(st.layerRejected);
  EXPECT_EQ(st.dravLayer, 3);
  AcceptDatatype(2, s, st);
  EXPECT_TRUE(st.datatypeRejected);
  AcceptDatatype(1, s, st);
  EXPECT_FALSE(st.datatypeRejected);
}

TEST(StructureSelection, PlacedNamesJoinOnlyAListThatIsNotEmpty) {
  Selections all;
  // An empty list selects every structure; storing LEAF would narrow the selection to that one
  // name.
  SelectPlaced(all, "LEAF");
  EXPECT_TRUE(all.structureList.empty());
  EXPECT_TRUE(IsSelected(all, "ANY"));

  Selections some;
  AddStructureToList(some, "TOP");
  SelectPlaced(some, "LEAF");
  SelectPlaced(some, "LEAF");
  EXPECT_EQ(some.structureList, (std::vector<std::string>{"TOP", "LEAF"}));
  EXPECT_TRUE(IsSelected(some, "LEAF"));
  EXPECT_FALSE(IsSelected(some, "leaf"));  // compared exactly
  EXPECT_FALSE(IsSelected(some, "OTHER"));
}

}  // namespace
}  // namespace strmin
