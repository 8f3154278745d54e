#include "platform/directory_lock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/testkit/child_process.h"
#include "platform/run_time_error.h"
#include "tests/testkit/temp_dir.h"

namespace platform {
namespace {

// Readers share a drawing; a writer has it alone. The locks of two runs
// meet even within one process, as each run opens the directory itself.
TEST(DirectoryLock, ReadersShareAndAWriterIsAlone) {
  testkit::TempDir dir;
  struct Case {
    LockKind held;
    LockKind wanted;
    bool granted;
  };
  const Case cases[] = {{LockKind::kShared, LockKind::kShared, true},
                        {LockKind::kShared, LockKind::kExclusive, false},
                        {LockKind::kExclusive, LockKind::kShared, false},
                        {LockKind::kExclusive, LockKind::kExclusive, false}};
  for (const Case& c : cases) {
    DirectoryLock first;
    ASSERT_TRUE(first.Acquire(dir.path() + "\\", c.held));
    DirectoryLock second;
    EXPECT_EQ(second.Acquire(dir.path(), c.wanted), c.granted);
    EXPECT_EQ(second.Held(), c.granted);
    first.Release();
    EXPECT_TRUE(second.Acquire(dir.path(), c.wanted));
  }
  // Another process meets the lock too, and it goes with its holder.
  DirectoryLock held;
  ASSERT_TRUE(held.Acquire(dir.path(), LockKind::kExclusive));
  EXPECT_EQ(testkit::RunInChild([&] {
              DirectoryLock other;
              return other.Acquire(dir.path(), LockKind::kShared) ? 1 : 0;
            }),
            0);
  DirectoryLock moved = std::move(held);
  EXPECT_FALSE(held.Held());
  EXPECT_TRUE(moved.Held());
  moved.Release();
  EXPECT_TRUE(held.Acquire(dir.path(), LockKind::kExclusive));
}

TEST(DirectoryLock, AMissingDirectoryIsAPathError) {
  testkit::TempDir dir;
  DirectoryLock lock;
  EXPECT_EQ(testkit::CodeOf([&] { lock.Acquire(dir / "NONE", LockKind::kShared); }), kPathNotFound);
  testkit::WriteBytes(dir / "FILE", "x");
  EXPECT_EQ(testkit::CodeOf([&] { lock.Acquire(dir / "FILE", LockKind::kShared); }), kPathNotFound);
}

TEST(DirectoryLock, TemporaryNamesAreTheReplacementsOwn) {
  const struct Case {
    const char* name;
    bool temporary;
  } cases[] = {{".~TOP.BPV.a1B2c3", true}, {".~CELLS.DBD.000000", true}, {".~TOP.BPV.a1B2c", false},
               {".~TOP.BPV.a1B2c!", false}, {".~.abcdef", false},         {"TOP.BPV.a1B2c3", false},
               {".~notes", false}};
  for (const Case& c : cases) EXPECT_EQ(IsReplacementTemporaryName(c.name), c.temporary) << c.name;
}

}  // namespace
}  // namespace platform
