#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <thread>

#include "tests/testkit/child_process.h"
#include "platform/files.h"
#include "platform/run_time_error.h"
#include "tests/testkit/temp_dir.h"

namespace platform {
namespace {

using testkit::CodeOf;

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

class DosPath : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() + "/Chip/sub");
    Touch(dir / "Chip/cells.dbd");
    Touch(dir / "Chip/sub/INV.BPV");
    Touch(dir / "Chip/sub/inv.bpv");  // an exact match must win over this one
    Touch(dir / "plain.txt");
  }
  std::string At(const std::string& tail) const { return dir.path() + tail; }
  testkit::TempDir dir;
};

TEST_F(DosPath, ResolvesEachComponentIgnoringCaseWithTheExactNameWinning) {
  struct Case { const char* dos; const char* host; };
  const Case cases[] = {
      {"\\CHIP\\CELLS.DBD", "/Chip/cells.dbd"},
      {"/chip/Cells.Dbd", "/Chip/cells.dbd"},
      {"\\CHIP/SUB\\INV.BPV", "/Chip/sub/INV.BPV"},
      {"\\chip\\sub\\inv.bpv", "/Chip/sub/inv.bpv"},
      {"\\chip\\sub\\Inv.Bpv", "/Chip/sub/INV.BPV"},  // no exact match: first in name order
      {"\\CHIP\\\\CELLS.DBD", "/Chip/cells.dbd"},     // doubled separator
      {"\\chip\\", "/Chip"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveExisting(At(c.dos)), At(c.host)) << c.dos;
  }
  EXPECT_TRUE(FileExists(At("\\CHIP\\CELLS.DBD")));
  EXPECT_FALSE(FileExists(At("\\CHIP")));  // a directory is no file
  EXPECT_TRUE(DirectoryExists(At("\\CHIP\\SUB\\")));
  EXPECT_TRUE(DirectoryExists(""));
  EXPECT_FALSE(DirectoryExists(At("\\NONE\\")));
}

TEST_F(DosPath, RelativeNamesResolveFromTheCurrentDirectory) {
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(ResolveExisting("CHIP\\CELLS.DBD"), "Chip/cells.dbd");
  EXPECT_EQ(ResolveExisting("PLAIN.TXT"), "plain.txt");
  EXPECT_EQ(ResolveForCreate("NEW.PXF"), "NEW.PXF");
  std::filesystem::current_path(old);
}

TEST_F(DosPath, FailuresCarryTheirRunTimeCodes) {
  struct Case { std::string dos; int code; };
  const Case cases[] = {
      {At("\\CHIP\\NONE.DBD"), kFileNotFound},
      {At("\\NONE\\CELLS.DBD"), kPathNotFound},
      {At("\\CHIP\\NONE\\CELLS.DBD"), kPathNotFound},
      {At("\\PLAIN.TXT\\CELLS.DBD"), kPathNotFound},  // a file on the way
      {"", kBadFileName},
      {"A:CELLS.DBD", kPathNotFound},
      {"c:\\chip\\cells.dbd", kPathNotFound},
      {std::string("CELLS\0.DBD", 10), kBadFileName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOf([&] { ResolveExisting(c.dos); }), c.code) << c.dos;
    EXPECT_FALSE(FileExists(c.dos)) << c.dos;
  }
  EXPECT_EQ(CodeOf([&] { ResolveForCreate(At("\\NONE\\NEW.DBD")); }), kPathNotFound);
  EXPECT_EQ(CodeOf([&] { ResolveForCreate(At("\\CHIP\\")); }), kBadFileName);
  EXPECT_EQ(CodeOf([&] { ResolveForCreate("B:NEW.DBD"); }), kPathNotFound);
}

TEST_F(DosPath, ANewFileReplacesAnExistingOneThatDiffersOnlyInCase) {
  EXPECT_EQ(ResolveForCreate(At("\\CHIP\\CELLS.DBD")), At("/Chip/cells.dbd"));
  EXPECT_EQ(ResolveForCreate(At("\\CHIP\\NEW.CEL")), At("/Chip/NEW.CEL"));
  EXPECT_EQ(ResolveForCreate(At("\\chip\\sub\\new.cel")), At("/Chip/sub/new.cel"));
}

TEST_F(DosPath, LookupsFollowFilesCreatedAndRemovedDuringTheRun) {
  const std::string chip = dir / "Chip";
  EXPECT_FALSE(FileExists(chip + "/NEW1.BPV"));  // the directory is read once here
  for (int i = 1; i <= 50; ++i) ReplaceFile(chip + "/new" + std::to_string(i) + ".bpv", "x");
  for (int i = 1; i <= 50; ++i) {
    ASSERT_EQ(ResolveForCreate(chip + "\\NEW" + std::to_string(i) + ".BPV"),
              chip + "/new" + std::to_string(i) + ".bpv");
  }
  DeleteFile(chip + "\\NEW7.BPV");
  EXPECT_FALSE(FileExists(chip + "\\NEW7.BPV"));
  EXPECT_EQ(ResolveForCreate(chip + "\\NEW7.BPV"), chip + "/NEW7.BPV");
  // A file another program puts there is found too.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Touch(chip + "/Other.Ref");
  EXPECT_EQ(ResolveExisting(chip + "\\OTHER.REF"), chip + "/Other.Ref");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::filesystem::remove(chip + "/Other.Ref");
  EXPECT_FALSE(FileExists(chip + "\\OTHER.REF"));
}

TEST_F(DosPath, ADirectoryThatCannotBeSearchedIsAPermissionFault) {
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir / "Chip").c_str(), 0);
  const int code = testkit::RunInChild(
      [&] { return CodeOf([&] { ResolveExisting(At("\\Chip\\cells.dbd")); }); }, {.asNobody = true});
  ::chmod((dir / "Chip").c_str(), 0755);
  EXPECT_EQ(code, kPermissionDenied);
}

}  // namespace
}  // namespace platform
