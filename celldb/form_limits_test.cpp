/*
 * Checks how FORM.DBD text becomes limits, and how those limits size the cell tables. A table of
 * named cases drives ParseFormLimits alone, without touching the disk. The file tests then go
 * through ReadFormLimits in a temporary directory, where a missing file and a missing directory
 * must give different results.
 */
#include "celldb/form_limits.h"

#include <gtest/gtest.h>

#include "celldb/cell_tables.h"
#include "platform/run_time_error.h"
#include "tests/testkit/case_names.h"
#include "tests/testkit/temp_dir.h"

namespace celldb {
namespace {

struct LimitsCase {
  const char* name;
  const char* text;
  FormLimits initial;
  FormLimits expected;  // rank, box, path, vtx, cell
};
DRAV_PRINT_CASE_AS_NAME(LimitsCase)


class FormLimitsCases : public ::testing::TestWithParam<LimitsCase> {};

// The fields are compared one by one, so a failure shows which limit went wrong.
TEST_P(FormLimitsCases, ParsesAndClamps) {
  const LimitsCase& c = GetParam();
  FormLimits f = ParseFormLimits(c.text, c.initial);
  EXPECT_EQ(f.rank, c.expected.rank);
  EXPECT_EQ(f.box, c.expected.box);
  EXPECT_EQ(f.path, c.expected.path);
  EXPECT_EQ(f.vtx, c.expected.vtx);
  EXPECT_EQ(f.cell, c.expected.cell);
}

// In Rank20Plotter, RANK 20 is cut to 15, which leaves 14 reference levels; 14 x 2000 is above
// 8189, so CELL becomes 8189 / 14 = 584. Cell3000Rank3 keeps its value because 2 x 3000 = 6000
// fits. Cases that set no RANK from zero limits still expect 2, the lower bound.
INSTANTIATE_TEST_SUITE_P(
    Form, FormLimitsCases,
    ::testing::Values(
        LimitsCase{"AllKeys", "RANK=5\r\nBOX=200\r\nPATH=300\r\nVTX=2000\r\nCELL=100\r\n", kZeroLimits,
                   {5, 200, 300, 2000, 100}},
        // Only RANK set: the others keep their initial values, then clamp.
        LimitsCase{"Rank20Zero", "RANK=20\r\n", kZeroLimits, {15, 0, 0, 0, 0}},
        LimitsCase{"Rank20Plotter", "RANK=20\r\n", kPlotterInitialLimits, {15, 2000, 2000, 4000, 584}},
        LimitsCase{"PlotterEmptyForm", "", kPlotterInitialLimits, {5, 2000, 2000, 4000, 2000}},
        LimitsCase{"Cell3000Rank3", "RANK=3\r\nCELL=3000\r\n", kZeroLimits, {3, 0, 0, 0, 3000}},
        LimitsCase{"Cell3000Rank4", "RANK=4\r\nCELL=3000\r\n", kZeroLimits, {4, 0, 0, 0, 2729}},
        LimitsCase{"Rank2AllowsAll", "RANK=2\r\nCELL=9000\r\n", kZeroLimits, {2, 0, 0, 0, 8189}},
        LimitsCase{"RankBelowTwo", "RANK=1\r\nCELL=9000\r\n", kZeroLimits, {2, 0, 0, 0, 8189}},
        LimitsCase{"UpperLimits", "BOX=5000\r\nPATH=4096\r\nVTX=32767\r\n", kZeroLimits, {2, 4680, 4095, 32766, 0}},
        LimitsCase{"LowerCaseKey", "box=12\r\nvTx=7\r\n", kZeroLimits, {2, 12, 0, 7, 0}},
        LimitsCase{"BlankBeforeKeyIgnored", " BOX=12\r\n", kZeroLimits, {2, 0, 0, 0, 0}},
        LimitsCase{"ValueAboveRange", "PATH=40000\r\n", kZeroLimits, {2, 0, 4095, 0, 0}},
        LimitsCase{"NegativeValue", "BOX=-3\r\n", kZeroLimits, {2, 0, 0, 0, 0}},
        LimitsCase{"BlanksInValue", "BOX= 1 2\r\n", kZeroLimits, {2, 12, 0, 0, 0}},
        LimitsCase{"NoNumber", "BOX=many\r\n", {5, 9, 9, 9, 9}, {5, 0, 9, 9, 9}},
        LimitsCase{"HalvesToEven", "BOX=2.5\r\nPATH=3.5\r\n", kZeroLimits, {2, 2, 4, 0, 0}},
        LimitsCase{"LaterLineWins", "BOX=10\r\nBOX=20\r\n", kZeroLimits, {2, 20, 0, 0, 0}},
        LimitsCase{"OtherLinesAndLf", "# form\nRANKS=9\nRANK=7\nCELLS\n", kZeroLimits, {7, 0, 0, 0, 0}},
        LimitsCase{"NoLineEnd", "VTX=99", kZeroLimits, {2, 0, 0, 99, 0}}),
    [](const ::testing::TestParamInfo<LimitsCase>& i) { return i.param.name; });

TEST(FormLimitsFile, ReadsFromDirectoryOrReportsMissing) {
  testkit::TempDir dir;
  // This must come before the file is written: a directory without FORM.DBD gives an empty
  // optional, not an error.
  EXPECT_FALSE(ReadFormLimits(dir.path() + "/").has_value());
  testkit::WriteBytes(dir / "FORM.DBD", "RANK=15\r\nCELL=600\r\n");
  auto f = ReadFormLimits(dir.path() + "/", kPlotterInitialLimits);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->rank, 15);
  // 600 x 14 = 8400 is too many, so CELL is cut to 584, while BOX, which no line sets, keeps the
  // plotter's 2000.
  EXPECT_EQ(f->cell, 584);
  EXPECT_EQ(f->box, 2000);
}

// Only a missing file is reported as an empty optional; a missing directory must throw.
TEST(FormLimitsFile, MissingDirectoryGoesToTheTrap) {
  testkit::TempDir dir;
  try {
    ReadFormLimits(dir.path() + "/NOWHERE/");
    FAIL() << "expected a run-time error";
  } catch (const platform::RunTimeError& e) {
    EXPECT_EQ(e.code, platform::kPathNotFound);
  }
}

TEST(FormLimitsFile, EveryPrefixParses) {
  std::string text = "RANK=15\r\nBOX=4680\r\nPATH=4095\r\nVTX=32766\r\nCELL=584\r\n";
  // The test comes before the decrement, so n runs from one less than the full length down to 0,
  // the empty text. A cut can leave half a number, such as RANK=1, which must still be raised to
  // 2.
  for (std::size_t n = text.size(); n-- > 0;) {
    FormLimits f = ParseFormLimits(std::string_view(text).substr(0, n));
    EXPECT_GE(f.rank, 2);
    EXPECT_LE(static_cast<double>(f.cell) * (f.rank - 1), 8189.0);
  }
}

TEST(CellTablesSizing, TablesHoldLimitPlusUnusedEntryZero) {
  // The limits are in the order rank, box, path, vtx, cell. Entry 0 is unused, so a limit of 10
  // boxes needs 11 entries, and rank 4 gives four reference lists and four name lists.
  CellTables t(FormLimits{4, 10, 20, 30, 40});
  EXPECT_EQ(t.boxes.size(), 11u);
  EXPECT_EQ(t.paths.size(), 21u);
  EXPECT_EQ(t.vertices.size(), 31u);
  ASSERT_EQ(t.refLists.size(), 4u);
  EXPECT_EQ(t.refLists[3].refs.size(), 41u);
  ASSERT_EQ(t.nameLists.size(), 4u);
  EXPECT_EQ(t.nameLists[0].size(), 41u);
}

}  // namespace
}  // namespace celldb
