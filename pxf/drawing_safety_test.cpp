// What a drawing can rely on whatever else is in its folder or running at
// the same time: no write through a link or over a file that is not a
// plain one, nothing over a read-only file, one writer at a time, and no
// temporary left behind by a killed run. Each test starts from the bundled
// sample drawing, imported afresh.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/directory_lock.h"
#include "pxf/pxf_test_support.h"

namespace pxf {
namespace {

using namespace pxf::testing;
using testkit::ReadBytes;

class DrawingSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir / "SAMPLE");
    for (const char* f : {"CELLS.REF", "CONSTS.DBD", "FORM.DBD", "INV.PXF", "NAND2.PXF", "TOP.PXF"}) {
      std::filesystem::copy_file(std::string(DRAV_SOURCE_DIR) + "/samples/" + f, dir / (std::string("SAMPLE/") + f));
    }
    std::filesystem::create_directory(dir / "D");
    std::filesystem::create_directory(dir / "O");
    std::filesystem::create_directory(dir / "OUTSIDE");
    std::filesystem::copy_file(dir / "SAMPLE/FORM.DBD", dir / "D/FORM.DBD");
    const testkit::RunResult r = Run({"}", "SAMPLE", "D"});
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    testkit::WriteBytes(dir / "D/CONSTS.DBD", ReadBytes(dir / "SAMPLE/CONSTS.DBD"));
    testkit::WriteBytes(dir / "OUTSIDE/notes.txt", "my notes\n");
  }
  testkit::RunResult Run(const std::vector<std::string>& args, const std::string& input = "y\n") const {
    return RunTool(dir.path(), args, input);
  }
  // The drawing's files and their bytes, to show that nothing changed.
  std::string DrawingState() const {
    std::string s;
    for (const auto& e : std::filesystem::directory_iterator(dir / "D")) {
      s += e.path().filename().string() + "=" + ReadBytes(e.path().string()) + ";";
    }
    return s;
  }
  testkit::TempDir dir;
};

// A link or a FIFO where a file is to be replaced is left alone: the file
// it names keeps its bytes, a message names it, the cell is left out and
// the run fails; the other cells are still written.
TEST_F(DrawingSafety, ALinkOrFifoInADestinationIsNeverWrittenThrough) {
  struct Case {
    std::string target;  // under the folder dir
    bool fifo;
    std::vector<std::string> args;
    std::string message;
    std::string stillWritten;  // a file of another cell the run wrote
  };
  const Case cases[] = {
      {"D/TOP.BPV", false, {"}", "SAMPLE", "D"}, "D\\TOP.BPV is a Link or Not a Regular File ... Not Replaced!",
       "D/INV.BPV"},
      {"O/TOP.PXF", false, {"{", "D", "O"}, "O\\TOP.PXF is a Link or Not a Regular File ... Not Replaced!",
       "O/INV.PXF"},
      {"D/INV.BPV", true, {"}", "SAMPLE", "D"}, "D\\INV.BPV is a Link or Not a Regular File ... Not Replaced!",
       "D/NAND2.BPV"},
      // CELLS.REF not written fails the export, whatever the reason.
      {"O/CELLS.REF", false, {"{", "D", "O"}, "O\\CELLS.REF is a Link or Not a Regular File ... Not Replaced!",
       "O/TOP.PXF"},
      {"O/CELLS.REF", true, {"{", "D", "O"}, "O\\CELLS.REF is a Link or Not a Regular File ... Not Replaced!",
       "O/TOP.PXF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string target = dir / c.target;
    std::filesystem::remove(target);
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink("../OUTSIDE/notes.txt", target);
    }
    std::filesystem::remove(dir / c.stillWritten);
    const testkit::RunResult r = Run(c.args);
    EXPECT_EQ(r.exitStatus, 1) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(ReadBytes(dir / "OUTSIDE/notes.txt"), "my notes\n");
    EXPECT_EQ(std::filesystem::is_symlink(target), !c.fifo);
    EXPECT_TRUE(testkit::Exists(dir / c.stillWritten));
    std::filesystem::remove(target);
  }
}

// Reading through a link stays allowed.
TEST_F(DrawingSafety, ALinkInASourceIsRead) {
  std::filesystem::rename(dir / "SAMPLE/INV.PXF", dir / "OUTSIDE/INV.PXF");
  std::filesystem::create_symlink("../OUTSIDE/INV.PXF", dir / "SAMPLE/INV.PXF");
  const testkit::RunResult r = Run({"}", "SAMPLE", "D"});
  EXPECT_EQ(r.exitStatus, 0) << r.out;
}

// Root may write any file, but a file without a write permission bit is
// read-only to the tools whoever runs them.
TEST_F(DrawingSafety, AReadOnlyFileIsNotReplacedEvenByRoot) {
  const std::string top = dir / "D/TOP.BPV";
  const std::string before = ReadBytes(top);
  ::chmod(top.c_str(), 0444);
  struct stat st {};
  ::stat(top.c_str(), &st);
  const testkit::RunResult r = Run({"}", "SAMPLE", "D"});
  EXPECT_EQ(r.exitStatus, 1) << r.out;
  EXPECT_EQ(ReadBytes(top), before);
  struct stat after {};
  ::stat(top.c_str(), &after);
  EXPECT_EQ(after.st_ino, st.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0444u);
}

// The catalogue is written after the cells' files. When it cannot be
// replaced, nothing of the run is put in place: new cell files beside the
// old catalogue would disagree with its counts. Standard error names the
// file, and the summary claims no cell.
TEST_F(DrawingSafety, ACatalogueThatCannotBeReplacedKeepsTheWholeDrawing) {
  // TOP gains a box, so its new .BPV would no longer fit its entry.
  testkit::WriteBytes(dir / "SAMPLE/TOP.PXF", ReadBytes(dir / "SAMPLE/TOP.PXF") + "=B\r\n 5  0  0  10  10 \r\n");
  const std::string catalogue = dir / "D/CELLS.DBD";
  struct Case {
    std::string name;
    bool link;
    std::string message;
  };
  const Case cases[] = {
      {"read-only", false, "pxf: There is a Disk Hardware Problem! (D/CELLS.DBD: Permission denied)\n"},
      {"link", true, "pxf: D\\CELLS.DBD is a Link or Not a Regular File ... Not Replaced!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.link) {
      std::filesystem::rename(catalogue, dir / "OUTSIDE/CELLS.DBD");
      std::filesystem::create_symlink("../OUTSIDE/CELLS.DBD", catalogue);
    } else {
      ::chmod(catalogue.c_str(), 0444);
    }
    const std::string before = DrawingState();
    const testkit::RunResult r = Run({"}", "SAMPLE", "D"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(DrawingState(), before);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" 0 cells imported from SAMPLE to D"), std::string::npos) << r.err;
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir / "D")) left.push_back(e.path().filename());
    EXPECT_EQ(left.size(), 7u) << "a temporary was left";
    if (c.link) {
      std::filesystem::remove(catalogue);
      std::filesystem::rename(dir / "OUTSIDE/CELLS.DBD", catalogue);
    } else {
      ::chmod(catalogue.c_str(), 0644);
    }
  }
}

// While another program holds the drawing, a run that would change it, or
// read it while it is being changed, says so and touches nothing.
TEST_F(DrawingSafety, ADrawingInUseByAnotherProgramIsLeftAlone) {
  struct Case {
    platform::LockKind held;
    std::vector<std::string> args;
    bool refused;
  };
  const Case cases[] = {
      {platform::LockKind::kExclusive, {"}", "SAMPLE", "D"}, true},
      {platform::LockKind::kShared, {"}", "SAMPLE", "D"}, true},
      {platform::LockKind::kExclusive, {"{", "D", "O"}, true},
      {platform::LockKind::kShared, {"{", "D", "O"}, false},  // readers run side by side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.held == platform::LockKind::kShared ? " beside a reader" : " beside a writer"));
    std::filesystem::remove_all(dir / "O");
    std::filesystem::create_directory(dir / "O");
    platform::DirectoryLock other;
    ASSERT_TRUE(other.Acquire(dir / "D", c.held));
    const std::string before = DrawingState();
    const testkit::RunResult r = Run(c.args);
    EXPECT_EQ(DrawingState(), before);
    if (c.refused) {
      EXPECT_EQ(r.exitStatus, 1);
      EXPECT_NE(LastScreen(r).find("Drawing is in Use by Another Program ... Conversion Aborted!"), std::string::npos)
          << r.out;
      EXPECT_EQ(testkit::ListFolder(dir / "O"), "");
    } else {
      EXPECT_EQ(r.exitStatus, 0) << r.out;
      EXPECT_EQ(testkit::ListFolder(dir / "O"), "CELLS.REF INV.PXF NAND2.PXF TOP.PXF");
    }
  }
}

// Two imports into one drawing started together: each either has the
// drawing to itself or is refused whole, so the drawing ends as one import
// alone leaves it, its catalogue in step with its files.
TEST_F(DrawingSafety, TwoImportsAtOnceNeverMixTheirCells) {
  const auto fresh = [&] {
    std::filesystem::remove_all(dir / "D");
    std::filesystem::create_directory(dir / "D");
    std::filesystem::copy_file(dir / "SAMPLE/FORM.DBD", dir / "D/FORM.DBD");
  };
  fresh();
  ASSERT_EQ(Run({"}", "SAMPLE", "D"}).exitStatus, 0);
  const std::string alone = DrawingState();
  for (int attempt = 0; attempt < 5; ++attempt) {
    fresh();
    testkit::RunResult one, two;
    std::thread a([&] { one = Run({"}", "SAMPLE", "D"}); });
    std::thread b([&] { two = Run({"}", "SAMPLE", "D"}); });
    a.join();
    b.join();
    EXPECT_TRUE(one.exitStatus == 0 || two.exitStatus == 0);
    for (const testkit::RunResult* r : {&one, &two}) {
      if (r->exitStatus != 0) {
        EXPECT_NE(LastScreen(*r).find("Drawing is in Use"), std::string::npos) << r->out;
      }
    }
    EXPECT_EQ(DrawingState(), alone);
  }
}

// A run killed between writing a temporary and renaming it left it behind:
// the next run that changes the drawing removes it, and only such files.
TEST_F(DrawingSafety, AWriterRemovesTemporariesAKilledRunLeft) {
  testkit::WriteBytes(dir / "D/.~TOP.BPV.a1B2c3", "half");
  testkit::WriteBytes(dir / "D/.~CELLS.DBD.Zz9yX8", "half");
  testkit::WriteBytes(dir / "D/.~notes", "mine");
  testkit::WriteBytes(dir / "D/.~TOP.BPV.a1B2c", "mine");
  std::filesystem::create_directory(dir / "D/.~SUB.BPV.q1w2e3");
  // A reader leaves them: they may be another writer's.
  EXPECT_EQ(Run({"{", "D", "O"}).exitStatus, 0);
  EXPECT_TRUE(testkit::Exists(dir / "D/.~TOP.BPV.a1B2c3"));
  const testkit::RunResult r = Run({"}", "SAMPLE", "D", "INV"}, "n\n");
  EXPECT_EQ(r.exitStatus, 0) << r.out;
  EXPECT_FALSE(testkit::Exists(dir / "D/.~TOP.BPV.a1B2c3"));
  EXPECT_FALSE(testkit::Exists(dir / "D/.~CELLS.DBD.Zz9yX8"));
  EXPECT_EQ(ReadBytes(dir / "D/.~notes"), "mine");
  EXPECT_EQ(ReadBytes(dir / "D/.~TOP.BPV.a1B2c"), "mine");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "D/.~SUB.BPV.q1w2e3"));
}

// An export only reads its drawing: empty cell files in it are reported
// as missing and stay, and nothing there is created, changed or deleted.
TEST_F(DrawingSafety, AnExportLeavesItsSourceAsItWas) {
  testkit::WriteBytes(dir / "D/INV.BPV", "");
  testkit::WriteBytes(dir / "D/TOP.CEL", "");
  const std::string before = DrawingState();
  const testkit::RunResult r = Run({"{", "D", "O"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find("D\\INV.BPV is Missing ... Empty PXF File Generated!"), std::string::npos) << r.out;
  EXPECT_EQ(DrawingState(), before);
}

// A file longer than any this FORM.DBD allows is refused by its length,
// named, and the cell left out; a device behind a link is no file at all.
TEST_F(DrawingSafety, FilesLongerThanTheFormAllowsAreRefusedUnread) {
  testkit::WriteBytes(dir / "D/FORM.DBD", "RANK=5\r\nBOX=8\r\nPATH=11\r\nVTX=15\r\nCELL=15\r\n");
  // One record per list at these limits: three records is the most a .BPV can hold.
  testkit::WriteBytes(dir / "D/INV.BPV", std::string(4 * 128, '\1'));
  const testkit::RunResult out = Run({"{", "D", "O", "INV"});
  EXPECT_EQ(out.exitStatus, 1);
  EXPECT_NE(out.out.find("D\\INV.BPV Exceeds FORM Allocation ... Empty PXF File Generated!"), std::string::npos)
      << out.out;

  std::filesystem::remove(dir / "SAMPLE/NAND2.PXF");
  std::filesystem::create_symlink("/dev/zero", dir / "SAMPLE/NAND2.PXF");
  testkit::WriteBytes(dir / "SAMPLE/INV.PXF", ReadBytes(dir / "SAMPLE/INV.PXF") + std::string(3 << 20, ' '));
  const testkit::RunResult in = Run({"}", "SAMPLE", "D"});
  EXPECT_EQ(in.exitStatus, 1);
  EXPECT_NE(in.out.find("SAMPLE\\INV.PXF is Too Large ... Not Read!"), std::string::npos) << in.out;
  EXPECT_NE(in.out.find("SAMPLE\\NAND2.PXF is Not a Regular File!"), std::string::npos) << in.out;
}

// The rank rule holds against the catalogue as it stands after the import,
// not only among the cells of one run: a cell that would place itself, a
// cell of rank 1 that places one, a cell that places one of its own rank,
// and a rank raised above a cell that places it are each refused, naming
// both cells, and keep their old version. The drawing stays exportable.
TEST_F(DrawingSafety, ACellThatWouldMakeACycleIsRefused) {
  const std::string sample = ReadBytes(dir / "SAMPLE/INV.PXF");
  const auto with = [&](const std::string& file, const std::string& from, const std::string& to) {
    std::string text = ReadBytes(dir / ("SAMPLE/" + file));
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const std::string placing = "=C\r\nTOP\r\n 0  0  0  0 \r\n";
  struct Case {
    std::string cell;
    std::string text;
    std::string message;
  } cases[] = {
      {"TOP", ReadBytes(dir / "SAMPLE/TOP.PXF") + placing, "The Cell Rank of TOP is not below that of TOP!"},
      {"INV", ReadBytes(dir / "SAMPLE/INV.PXF") + placing, "The Cell Rank of TOP is not below that of INV!"},
      {"NAND2", ReadBytes(dir / "SAMPLE/NAND2.PXF") + "=C\r\nINV\r\n 0  0  0  0 \r\n",
       "The Cell Rank of INV is not below that of NAND2!"},
      {"INV", with("INV.PXF", " 1 -10 -2  50  107 ", " 3 -10 -2  50  107 "),
       "The Cell Rank of INV is not below that of TOP!"},
  };
  const std::string before = DrawingState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string original = ReadBytes(dir / ("SAMPLE/" + c.cell + ".PXF"));
    testkit::WriteBytes(dir / ("SAMPLE/" + c.cell + ".PXF"), c.text);
    const testkit::RunResult r = Run({"}", "SAMPLE", "D", c.cell}, "n\n");
    testkit::WriteBytes(dir / ("SAMPLE/" + c.cell + ".PXF"), original);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(DrawingState(), before);
  }
  const testkit::RunResult out = Run({"{", "D", "O", "TOP"});
  EXPECT_EQ(out.exitStatus, 0) << out.out;
}

// Names that differ only in letter case name one file, so they mean one
// cell: a CELLS.REF or a "=C" naming "inv" beside the catalogue's INV
// replaces or places INV, and the catalogue never gets a second entry.
TEST_F(DrawingSafety, ANameDifferingOnlyInCaseIsTheSameCell) {
  std::filesystem::create_directory(dir / "X");
  const std::string header = "=H\r\ninv\r\n3.50\r\n3.5\r\n 4 \r\num\r\n12-20-2026\r\n10:00:00\r\n";
  testkit::WriteBytes(dir / "X/inv.PXF", header + " 1  0  0  9  9 \r\n 1  0  0  0 \r\n=B\r\n 1  0  0  9  9 \r\n");
  testkit::WriteBytes(dir / "X/NEWC.PXF", "=H\r\nNEWC\r\n3.50\r\n3.5\r\n 4 \r\num\r\n12-20-2026\r\n10:00:00\r\n"
                                          " 2  0  0  9  9 \r\n 0  0  0  1 \r\n=C\r\ninv\r\n 0  0  0  0 \r\n");
  testkit::WriteBytes(dir / "X/CELLS.REF", " 2 \r\ninv\r\n 1  0  0  9  9  1  0  0  0 \r\n"
                                           "NEWC\r\n 2  0  0  9  9  0  0  0  1 \r\n");
  const testkit::RunResult r = Run({"}", "X", "D"});
  EXPECT_EQ(r.exitStatus, 0) << r.out;
  EXPECT_EQ(testkit::ListFolder(dir / "D"),
            "CELLS.DBD CONSTS.DBD FORM.DBD INV.BPV NAND2.BPV NEWC.BPV NEWC.CEL TOP.BPV TOP.CEL");
  const std::string catalogue = ReadBytes(dir / "D/CELLS.DBD");
  EXPECT_EQ(catalogue.substr(0, 5), " 4 \r\n") << catalogue;
  EXPECT_EQ(catalogue.find("inv"), std::string::npos) << catalogue;
  EXPECT_NE(catalogue.find("INV\r\n 1  0  0  9  9  1  0  0  0 \r\n"), std::string::npos) << catalogue;
  // NEWC places the one INV, catalogue entry 1.
  EXPECT_EQ(ReadBytes(dir / "D/NEWC.CEL").substr(0, 2), std::string("\x01\x00", 2));
}

// Values the files cannot hold are reported with the cell's name and fail
// the run: a .BPV path whose vertex chain loops back, and a PXF box on a
// negative layer (which would come back as another layer).
TEST_F(DrawingSafety, ValuesOutsideTheFormatAreReportedWithTheCell) {
  std::string bpv = ReadBytes(dir / "D/INV.BPV");
  // The vertices start in the third record; the last one, which ends the
  // fifth path (vertices 10 to 14), leads back to that path's first.
  const std::size_t next = 2 * 128 + 13 * 8 + 6;
  ASSERT_EQ(bpv[next], 0);
  bpv[next] = 10;
  testkit::WriteBytes(dir / "D/INV.BPV", bpv);
  const testkit::RunResult out = Run({"{", "D", "O", "INV"});
  EXPECT_EQ(out.exitStatus, 1);
  EXPECT_NE(out.out.find("Path 5 of INV has a Broken Vertex Chain!"), std::string::npos) << out.out;
  EXPECT_TRUE(testkit::Exists(dir / "O/INV.PXF"));

  const std::string before = DrawingState();
  std::string pxf = ReadBytes(dir / "SAMPLE/INV.PXF");
  const std::size_t box = pxf.find("=B\r\n 1 ");
  ASSERT_NE(box, std::string::npos);
  pxf.replace(box, 7, "=B\r\n-1 ");
  testkit::WriteBytes(dir / "SAMPLE/INV.PXF", pxf);
  const testkit::RunResult in = Run({"}", "SAMPLE", "D", "INV"}, "n\n");
  EXPECT_EQ(in.exitStatus, 1);
  EXPECT_NE(in.out.find("Layer Error Detected!"), std::string::npos) << in.out;
  EXPECT_NE(in.out.find("Value out of Range in INV ... Cell not Stored!"), std::string::npos) << in.out;
  EXPECT_EQ(DrawingState(), before);
}

}  // namespace
}  // namespace pxf
