// Hostile input: names that would reach outside the two directories, huge
// and damaged PXF files. A clear message, nothing touched outside, no crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "pxf/pxf_test_support.h"

namespace pxf {
namespace {

using namespace pxf::testing;
using testkit::ReadBytes;

// Allocations of the drawing: RANK=5 bounds the ranks and CELL=20 the references one cell may
// hold, which ThousandsOfReferenceRecords goes past.
const std::string kForm = "RANK=5\r\nBOX=20\r\nPATH=20\r\nVTX=100\r\nCELL=20\r\n";
// A complete header and box, not junk: a name that did reach a bait file must not be stopped by
// the file's content, or the test would pass for the wrong reason.
const char* kBait = "=H\r\nEVIL\r\n0.00\r\n3.5\r\n 1 \r\num\r\n01-01-1990\r\n00:00:00\r\n 1 -1 -1 1 1\r\n 1 0 0 0\r\n"
                    "=B\r\n 1 0 0 1 1\r\n";

class HostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tool runs in WORK; bait files sit beside and above it.
    std::filesystem::create_directories(dir / "WORK/SRC");
    std::filesystem::create_directories(dir / "WORK/DST");
    testkit::WriteBytes(dir / "WORK/DST/FORM.DBD", kForm);
    // Seen from SRC or DST, ../EVIL is WORK/EVIL, so both a .PXF to import and a .BPV to export
    // stand there to be found.
    for (const char* bait : {"EVIL.PXF", "WORK/EVIL.PXF", "WORK/EVIL.BPV", "CON.PXF"}) {
      testkit::WriteBytes(dir / bait, kBait);
    }
    testkit::WriteBytes(dir / "WORK/SRC/A.PXF",
                        Crlf(HeaderLines("A", "3.10", " 4 ", "um", 1, {0, 0, 1, 1}, 1, 0, 0, 0)) + "=B\r\n 1 0 0 1 1 \r\n");
    // Taken last, so that the bait counts as part of the untouched state.
    before = Outside();
  }
  // Every file outside SRC and DST, with its contents.
  std::string Outside() const {
    std::string s;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
      const std::string p = e.path().string();
      // A new, removed or altered file elsewhere changes the string, and a new directory shows as
      // a bare path.
      if (p.find("/WORK/SRC") != std::string::npos || p.find("/WORK/DST") != std::string::npos) continue;
      s += p + (e.is_regular_file() ? "=" + ReadBytes(p) : "") + "\n";
    }
    return s;
  }
  void ExpectNothingOutsideTouched(const testkit::RunResult& r) const {
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(Outside(), before);
    // Outside() skips SRC, so a stray file there is looked for by name; DST is left to the tests.
    EXPECT_EQ(testkit::ListFolder(dir / "WORK/SRC").find("EVIL"), std::string::npos);
  }
  testkit::RunResult Run(const std::vector<std::string>& args, const std::string& input) const {
    return RunTool(dir / "WORK", args, input);
  }
  testkit::TempDir dir;
  std::string before;
};

TEST_F(HostileTest, NamesOnTheCommandLine) {
  // A step up with either slash, the bare parent, a device name, an absolute path and a drive
  // prefix. OpenPxf refuses them before it builds a file name from them.
  for (const char* name : {"../EVIL", "..\\EVIL", "..", "CON", "/TMP/X", "A:EVIL"}) {
    const testkit::RunResult r = Run({"}", "SRC", "DST", name}, "y\n");
    EXPECT_EQ(r.exitStatus, 1) << name;
    EXPECT_NE(r.out.find("The Cell Name " + std::string(name) + " is not a DOS File Name!"), std::string::npos)
        << name << r.out;
    ExpectNothingOutsideTouched(r);
    // A refused name does not end the run: ImportJob still commits a catalogue, here of zero
    // cells, and the later names in this loop load the one left by the name before.
    EXPECT_EQ(ReadBytes(dir / "WORK/DST/CELLS.DBD"), " 0 \r\n");
  }
  testkit::FixtureDrawing d;
  d.cells = {{"A", 1, {0, 0, 1, 1}, {{1, 0, 0, 1, 1}}, {}, {}, 0}};
  d.WriteTo(dir / "WORK/SRC");
  // The good cell comes after the bad one, so A.PXF shows that the export goes on past a refusal
  // while the status still reports it.
  const testkit::RunResult r = Run({"{", "SRC", "DST", "../EVIL", "A"}, "y\n");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find("The Cell Name ../EVIL is not a DOS File Name!"), std::string::npos);
  ExpectNothingOutsideTouched(r);
  EXPECT_TRUE(testkit::Exists(dir / "WORK/DST/A.PXF"));
}

TEST_F(HostileTest, NamesInCellsRef) {
  testkit::WriteBytes(dir / "WORK/SRC/CELLS.REF",
                      " 6 \r\n../EVIL\r\n 1 \r\n..\\EVIL\r\n 1 \r\n..\r\n 1 \r\nCON\r\n 1 \r\nA\r\n 1 \r\n"
                      "com1\r\n 1 \r\n");
  const testkit::RunResult r = Run({"}", "SRC", "DST"}, "y\n");
  EXPECT_EQ(r.exitStatus, 1) << r.out;
  std::size_t warnings = 0;
  for (std::size_t at = r.out.find("There is an Incorrect Cell Reference!"); at != std::string::npos;
       at = r.out.find("There is an Incorrect Cell Reference!", at + 1)) {
    ++warnings;
  }
  // Six entries less A; com1 is there to show that a device name is caught in lower case too.
  EXPECT_EQ(warnings, 5u);
  ExpectNothingOutsideTouched(r);
  EXPECT_EQ(testkit::ListFolder(dir / "WORK/DST"), "A.BPV CELLS.DBD FORM.DBD");
}

TEST_F(HostileTest, NamesInReferenceRecords) {
  // TOP needs rank 2: Visit collects reference names only above rank 1, and A must rank below its
  // parent.
  testkit::WriteBytes(dir / "WORK/SRC/TOP.PXF",
                      Crlf(HeaderLines("TOP", "3.10", " 4 ", "um", 2, {0, 0, 1, 1}, 0, 0, 0, 2)) +
                          "=C\r\nA\r\n 0 0 0 0\r\n=C\r\n../EVIL\r\n 0 0 0 0\r\n");
  const testkit::RunResult r = Run({"}", "SRC", "DST", "TOP"}, "y\n");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find("The Cell Name ../EVIL is not a DOS File Name!"), std::string::npos) << r.out;
  ExpectNothingOutsideTouched(r);
  // A is stored; TOP, which places the bad name, is not.
  EXPECT_EQ(testkit::ListFolder(dir / "WORK/DST"), "A.BPV CELLS.DBD FORM.DBD");
}

TEST_F(HostileTest, NamesInACatalogue) {
  // The count of 2 is right and A is well formed, which leaves the second name as the ground for
  // refusal.
  const std::string catalogue = " 2 \r\nA\r\n 1 -1 -1  1  1  0  0  0  0 \r\n../EVIL\r\n 1 -1 -1  1  1  0  0  0  0 \r\n";
  // Exporting from such a drawing: refused before any cell file is opened.
  testkit::WriteBytes(dir / "WORK/SRC/FORM.DBD", kForm);
  testkit::WriteBytes(dir / "WORK/SRC/CONSTS.DBD", "3.10\r\n 4 \r\nUM\r\n");
  testkit::WriteBytes(dir / "WORK/SRC/CELLS.DBD", catalogue);
  const testkit::RunResult out = Run({"{", "SRC", "DST"}, "y\n");
  EXPECT_EQ(out.exitStatus, 1);
  EXPECT_NE(LastScreen(out).find("Cell List is Incorrect or Missing ... Conversion Aborted!"), std::string::npos);
  ExpectNothingOutsideTouched(out);
  EXPECT_EQ(testkit::ListFolder(dir / "WORK/DST"), "FORM.DBD");
  // Importing into such a drawing: its catalogue is neither used nor replaced.
  testkit::WriteBytes(dir / "WORK/DST/CELLS.DBD", catalogue);
  // LoadCatalogue's refusal makes ImportJob return before a cell is converted, hence no A.BPV
  // either.
  const testkit::RunResult in = Run({"}", "SRC", "DST", "A"}, "y\n");
  EXPECT_EQ(in.exitStatus, 1);
  ExpectNothingOutsideTouched(in);
  EXPECT_EQ(ReadBytes(dir / "WORK/DST/CELLS.DBD"), catalogue);
  EXPECT_EQ(testkit::ListFolder(dir / "WORK/DST"), "CELLS.DBD FORM.DBD");
}

TEST_F(HostileTest, ThousandsOfReferenceRecords) {
  std::string text = Crlf(HeaderLines("TOP", "3.10", " 4 ", "um", 2, {0, 0, 1, 1}, 0, 0, 0, 5000));
  for (int i = 0; i < 5000; ++i) text += "=C\r\nA\r\n 0 0 0 0\r\n";
  testkit::WriteBytes(dir / "WORK/SRC/TOP.PXF", text);
  const testkit::RunResult r = Run({"}", "SRC", "DST", "TOP"}, "y\n");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find("C Full (T= 5000,I= 20)"), std::string::npos) << r.out;
  // Standard error names the cell and the allocation it outgrew.
  EXPECT_NE(r.err.find("pxf: C Full (T= 5000,I= 20) (cell TOP, FORM.DBD CELL=20)\n"), std::string::npos) << r.err;
  ExpectNothingOutsideTouched(r);
  EXPECT_FALSE(testkit::Exists(dir / "WORK/DST/TOP.BPV"));
}

TEST_F(HostileTest, BinaryJunk) {
  // A fixed seed gives the same bytes on every run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 8; ++round) {
    std::string junk(4000, '\0');
    for (char& ch : junk) ch = static_cast<char>(random() & 0xff);
    // Some rounds carry markers inside the junk, so records get read from it.
    if (round % 2 == 1) junk = "=H\r\n" + junk.substr(0, 200) + "\r\n=B\r\n" + junk.substr(200) + "\r\n=P\r\n" + junk;
    testkit::WriteBytes(dir / "WORK/SRC/A.PXF", junk);
    const testkit::RunResult r = Run({"}", "SRC", "DST", "A"}, "y\n");
    EXPECT_TRUE(r.exitStatus == 0 || r.exitStatus == 1) << round << r.err;
    ExpectNothingOutsideTouched(r);
    // DST is kept between rounds, so A.BPV may come from an earlier one. The listing is compared
    // whole, which also rejects a leftover temporary file.
    const std::string files = testkit::ListFolder(dir / "WORK/DST");
    EXPECT_TRUE(files == "CELLS.DBD FORM.DBD" || files == "A.BPV CELLS.DBD FORM.DBD") << files;
  }
}

}  // namespace
}  // namespace pxf
