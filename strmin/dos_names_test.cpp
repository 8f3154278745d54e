/*
 * Checks how structures get unique DOS file names and how the header of a PXF file is probed, with
 * hand-made inputs and in-memory texts, so no file is touched. The naming tests fill a
 * StructureTable through TableOf, let MakeDosNames write the names into it, and read them back
 * with DosNames. Order matters there, since an earlier structure keeps its name and a later one
 * must move its window. The probe tests hold the whole-file search and the tail-first search
 * against each other, field by field, through SameProbe.
 */
#include "strmin/dos_names.h"

#include <gtest/gtest.h>

#include <vector>

namespace strmin {
namespace {

StructureTable TableOf(const std::vector<std::string>& names) {
  StructureTable t;
  for (const auto& n : names) AddStructure(t, n);
  return t;
}

// Entries count from 1, as in MakeDosNames, so the result follows table order and can be compared
// with a plain list.
std::vector<std::string> DosNames(const StructureTable& t) {
  std::vector<std::string> v;
  for (int k = 1; k <= t.structureCount; ++k) v.push_back(t[k].dosName);
  return v;
}

// For INVERTER_A, 10 characters, shift 0 starts at 10 - 8 - 0 + 1 = 3 and gives VERTER_A. Shift 3
// would start at 0, so the length drops to 7 and the window is INVERTE. A shift as long as the
// name still gives one character, the first.
TEST(DosNameCandidate, WindowsMoveTowardsTheStartThenShrink) {
  struct Case {
    const char* name;
    int shift;
    const char* candidate;
  } cases[] = {
      {"INVERTER_A", 0, "VERTER_A"}, {"INVERTER_A", 1, "NVERTER_"}, {"INVERTER_A", 2, "INVERTER"},
      {"INVERTER_A", 3, "INVERTE"},  {"ABC", 0, "ABC"},             {"ABC", 1, "AB"},
      {"ABC", 2, "A"},               {"ABC", 3, "A"},               {"ABCDEFGHI", 9, "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(DosNameCandidate(c.name, c.shift), c.candidate) << c.name << " " << c.shift;
}

// In the second case both X names first want LL_NAND2, which is taken. XCELL_NAND2 settles at
// shift 1 with ELL_NAND, so YXCELL_NAND2 has to go on to shift 2, CELL_NAN.
TEST(MakeDosNames, RenamingExamples) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> dos;
  } cases[] = {
      {{"INVERTER_A", "INVERTER_B"}, {"VERTER_A", "VERTER_B"}},
      {{"CELL_NAND2", "XCELL_NAND2", "YXCELL_NAND2"}, {"LL_NAND2", "ELL_NAND", "CELL_NAN"}},
      {{"LONGCELL01", "XLONGCELL01"}, {"NGCELL01", "ONGCELL0"}},
      // Letter case does not tell files apart here, so ABC gets a window of its own.
      {{"abc", "ABC"}, {"abc", "AB"}},
  };
  for (const Case& c : cases) {
    StructureTable t = TableOf(c.names);
    // MakeDosNames must run before DosNames reads the table, as it fills in dosName.
    EXPECT_TRUE(MakeDosNames(t).empty()) << c.names[0];
    EXPECT_EQ(DosNames(t), c.dos) << c.names[0];
  }
}

TEST(MakeDosNames, FailuresNameTheStructureAndItsLastCandidate) {
  // The first nine names take every window of ABCDEFGHI, from BCDEFGHI at shift 0 down to A at
  // shift 8. Its shift therefore reaches its length, 9, and it is left with A, a duplicate, which
  // is reported as a renaming failure. The names after it are unique but fail CheckDosName.
  StructureTable t = TableOf({"BCDEFGHI", "ABCDEFGH", "ABCDEFG", "ABCDEF", "ABCDE", "ABCD", "ABC", "AB", "A",
                              "ABCDEFGHI", "HAS BLANK", "CON", "P", "TOP.CELL", "../../ETC", "X\\Y"});
  const std::vector<NamingFailure> f = MakeDosNames(t);
  ASSERT_EQ(f.size(), 7u);
  EXPECT_EQ(f[0].kind, NamingFailure::kRenaming);
  EXPECT_EQ(f[0].structName, "ABCDEFGHI");
  EXPECT_EQ(f[0].dosName, "A");
  const char* illegal[][2] = {{"HAS BLANK", "AS BLANK"}, {"CON", "CON"}, {"P", "P"},
                              {"TOP.CELL", "TOP.CELL"},  {"../../ETC", "./../ETC"}, {"X\\Y", "X\\Y"}};
  // Entry 0 is the renaming failure, so the illegal names start at entry 1.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(f[static_cast<std::size_t>(i + 1)].kind, NamingFailure::kIllegalCharacter);
    EXPECT_EQ(f[static_cast<std::size_t>(i + 1)].structName, illegal[i][0]);
    EXPECT_EQ(f[static_cast<std::size_t>(i + 1)].dosName, illegal[i][1]);
  }
}

TEST(CheckDosName, UsableStems) {
  // The refusal of P and B is for the exact capital letter alone, so p, b and B1 pass. CONX and
  // COM10 only begin like device names.
  for (const char* ok : {"A", "INV", "ABCDEFGH", "p", "b", "CONX", "COM10", "NAND_2", "\xe9t\xe9", "B1"})
    EXPECT_TRUE(CheckDosName(ok)) << ok;
  // Device names in any letter case: a file con.PXF is the console's name
  // on the file system the drawing is read on.
  for (const char* bad : {"", "ABCDEFGHI", "A B", "A.B", "A/B", "A\\B", "A:B", "A*", "A?", "A\"", "A+", "A,B", "A;B",
                          "A<", "A>", "A=", "A[", "A]", "A|", "A\x7f", "A\x1f", "B", "P", "PRN", "AUX", "NUL", "con",
                          "Aux", "nul", "pRn", "COM1", "com9", "LPT1", "lpt3", "CLOCK$", "clock$"})
    EXPECT_FALSE(CheckDosName(bad)) << bad;
}

TEST(ProbePxfHeader, HeadersFoundAndNot) {
  // After the marker the probe skips seven text items, INV to the time, then reads five numbers:
  // the rank 3 and the extent -5, -6, 7, 8. The last line is not read.
  const std::string header = "=H\r\nINV\r\n3.5\r\n3.5\r\n 4 \r\num\r\n03-14-1995\r\n12:00:00\r\n 3 -5 -6  7  8 \r\n 1  0  0  0 \r\n";
  ProbeResult r = ProbePxfHeader("=B\r\n 1  0  0  1  1 \r\n" + header);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.rank, 3);
  EXPECT_EQ(r.extent, (std::array<std::int16_t, 4>{-5, -6, 7, 8}));

  struct Case {
    std::string text;
    const char* why;
  } notFound[] = {
      {"", "empty"},
      {"=B\r\n 1  0  0  1  1 \r\n", "no header"},
      {"=B\r\n=H", "=H is the last line"},
      {"=H\r\nINV\r\n3.5\r\n", "cut short"},
      {"=H \r\nINV\r\n3.5\r\n3.5\r\n 4 \r\num\r\nd\r\nt\r\n 3 0 0 1 1\r\n", "marker with a blank"},
  };
  for (const Case& c : notFound) {
    r = ProbePxfHeader(c.text);
    EXPECT_FALSE(r.found) << c.why;
    // A failed probe must hand back the default rank, even when reading stopped partway through a
    // header.
    EXPECT_EQ(r.rank, 1) << c.why;
  }
  // Every prefix of a good file is read or refused without harm.
  const std::string whole = "=C\r\nLEAF\r\n 0  1  2  0 \r\n" + header;
  // The results are dropped on purpose: the loop only shows that no cut makes the probe throw or
  // crash.
  for (std::size_t n = 0; n <= whole.size(); ++n) ProbePxfHeader(whole.substr(0, n));
}

bool SameProbe(const ProbeResult& a, const ProbeResult& b) {
  return a.found == b.found && a.rank == b.rank && a.extent == b.extent;
}

// The tail-first probe against the probe of the whole file, over good, cut
// and damaged files and tails of several lengths: the same result on each.
TEST(ProbePxfHeader, TheTailFirstGivesWhatTheWholeFileGives) {
  // This header is 84 bytes and the full text about 2700. On the intact file, tails up to 64 bytes
  // cannot hold the header and fall back to the whole text, 150 and 400 find it in the tail, and
  // 4096 exceeds the text, so no tail is cut.
  const std::string header =
      "=H\r\nS12\r\n3.5\r\n3.5\r\n 4 \r\num\r\n03-14-1995\r\n12:00:00\r\n 3 -5 -6  7  8 \r\n 40  20  80  1 \r\n";
  std::string records = "=C\r\nLEAF\r\n 0  1  2  0 \r\n";
  for (int k = 0; k < 40; ++k) {
    records += "=B\r\n " + std::to_string(k % 8 + 1) + "  0 -" + std::to_string(k) + "  10  20 \r\n";
    records += "=P\r\n 2  0  4 \r\n 0  0  5  0  5  5  0  5 \r\n";
  }
  const std::string headerLast = records + header;
  std::vector<std::pair<std::string, std::string>> files = {
      {headerLast, "header last"},
      {header + records, "header first"},
      {records, "no header"},
      {records + "=H", "=H the last line"},
      {records + "=H\r\n", "=H and nothing after"},
      {header, "header alone"},
      {records + "=H\n" + header.substr(4), "LF after the marker"},
      {records + header + "\r\n\r\n", "blank lines after the header"},
  };
  // Cut at every length.
  for (std::size_t n = 0; n < headerLast.size(); ++n) files.emplace_back(headerLast.substr(0, n), "cut");
  // A byte of the header, or near it, replaced.
  for (std::size_t at = headerLast.size() - header.size() - 30; at < headerLast.size(); ++at) {
    // A line break or an equals sign can split a line or spoil the marker, and the other bytes
    // spoil numbers or items.
    for (char c : {'X', '\r', '\n', ' ', '=', ',', '-', '\0'}) {
      std::string damaged = headerLast;
      damaged[at] = c;
      files.emplace_back(damaged, "damaged");
    }
  }
  for (const auto& [text, why] : files) {
    const ProbeResult whole = ProbePxfHeader(text);
    for (std::size_t tail : {1u, 2u, 16u, 64u, 150u, 400u, 4096u}) {
      EXPECT_TRUE(SameProbe(ProbePxfTailFirst(text, tail), whole))
          << why << ", " << text.size() << " bytes, tail " << tail;
    }
  }
}

// A file with a second header, the first before the tail (not a file this
// tool or the transfer tool writes): the header in the tail counts.
TEST(ProbePxfHeader, WithTwoHeadersTheOneInTheTailCounts) {
  // The 5000 line feeds exceed kProbeTailBytes, 4096, so the default tail starts inside them and
  // cannot see the first header, rank 2. The whole-file search stops at that first one, while the
  // tail finds rank 5.
  const std::string first = "=H\r\nA\r\n3.5\r\n3.5\r\n 4 \r\num\r\nd\r\nt\r\n 2  0  0  1  1 \r\n 0  0  0  0 \r\n";
  const std::string last = "=H\r\nA\r\n3.5\r\n3.5\r\n 4 \r\num\r\nd\r\nt\r\n 5  0  0  9  9 \r\n 0  0  0  0 \r\n";
  const std::string text = first + std::string(5000, '\n') + last;
  EXPECT_EQ(ProbePxfHeader(text).rank, 2);
  EXPECT_EQ(ProbePxfTailFirst(text).rank, 5);
}

}  // namespace
}  // namespace strmin
