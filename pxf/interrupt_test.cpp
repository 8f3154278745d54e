// Files that would hold a run up: a FIFO in the source.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "pxf/pxf_test_support.h"

namespace pxf {
namespace {

using namespace pxf::testing;

// A FIFO where a cell file belongs is never opened: reading it would block
// the run for ever. It is reported by name, the cell's PXF file is made
// empty as for a missing file, and the rest of the export goes on.
TEST(Interrupt, AFifoInTheSourceIsNeverOpenedAndTheRunGoesOn) {
  testkit::TempDir dir;
  std::filesystem::create_directories(dir / "SRC");
  std::filesystem::create_directories(dir / "DST");
  testkit::FixtureDrawing d;
  for (const char* name : {"A", "B", "C"}) d.cells.push_back({name, 1, {0, 0, 1, 1}, {{1, 0, 0, 1, 1}}, {}, {}, 0});
  d.WriteTo(dir / "SRC");
  const std::string fifo = dir / "SRC/B.BPV";
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  std::atomic<bool> finished{false};
  std::atomic<bool> opened{false};
  std::thread watch([&] {
    // A writer's non-blocking open succeeds only while someone reads the FIFO.
    while (!finished) {
      const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        opened = true;
        close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const testkit::RunResult r = RunTool(dir.path(), {"{", "SRC", "DST"}, "y\n");
  finished = true;
  watch.join();

  EXPECT_FALSE(opened);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("SRC\\B.BPV is Not a Regular File!"), std::string::npos) << r.out;
  EXPECT_EQ(testkit::ListFolder(dir / "DST"), "A.PXF B.PXF C.PXF CELLS.REF");
  EXPECT_EQ(testkit::ReadBytes(dir / "DST/A.PXF"),
            Crlf(HeaderLines("A", "3.10", " 4 ", "um", 1, {0, 0, 1, 1}, 1, 0, 0, 0)) + "=B\r\n 1  0  0  1  1 \r\n");
}

}  // namespace
}  // namespace pxf
