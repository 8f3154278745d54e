// SIGINT in batch mode is Esc at the next poll: the export stops before the
// next cell, keeps the PXF files written so far and writes no CELLS.REF.
//
// To make the moment of the signal certain, the second cell's .BPV is a
// FIFO: the program blocks reading it, the test sends SIGINT, waits until it
// has been taken, and only then lets the read finish (with nothing, so that
// cell's file counts as missing).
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

#include "tests/testkit/pxf_test_support.h"

namespace pxf {
namespace {

using namespace pxf::testing;

// The one child of this test process, or 0.
pid_t ChildPid() {
  const std::string parent = std::to_string(getpid());
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == parent) return static_cast<pid_t>(std::stol(name));
  }
  return 0;
}

// True while SIGINT is pending for the process (not yet taken by its handler).
bool InterruptPending(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
      if (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGINT - 1))) return true;
    }
  }
  return false;
}

TEST(Interrupt, SigintDuringAnExportStopsBeforeTheNextCell) {
  testkit::TempDir dir;
  std::filesystem::create_directories(dir / "SRC");
  std::filesystem::create_directories(dir / "DST");
  testkit::FixtureDrawing d;
  for (const char* name : {"A", "B", "C", "D", "E"}) d.cells.push_back({name, 1, {0, 0, 1, 1}, {{1, 0, 0, 1, 1}}, {}, {}, 0});
  d.WriteTo(dir / "SRC");
  const std::string fifo = dir / "SRC/B.BPV";
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  std::atomic<bool> finished{false};
  std::atomic<bool> signalled{false};
  std::thread gate([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int fd = -1;
    // Succeeds once the program has the FIFO open for reading.
    while (fd < 0 && !finished && std::chrono::steady_clock::now() < deadline) {
      fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (fd < 0) return;
    const pid_t pid = ChildPid();
    if (pid > 0 && kill(pid, SIGINT) == 0) {
      signalled = true;
      while (InterruptPending(pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    close(fd);
  });
  const testkit::RunResult r = RunTool(dir.path(), {"{", "SRC", "DST"}, "y\n");
  finished = true;
  gate.join();

  ASSERT_TRUE(signalled);
  EXPECT_EQ(r.exitStatus, 1) << r.out << r.err;
  EXPECT_EQ(testkit::ListFolder(dir / "DST"), "A.PXF B.PXF");
  EXPECT_EQ(testkit::ReadBytes(dir / "DST/A.PXF"),
            Crlf(HeaderLines("A", "3.10", " 4 ", "um", 1, {0, 0, 1, 1}, 1, 0, 0, 0)) + "=B\r\n 1  0  0  1  1 \r\n");
  EXPECT_NE(LastScreen(r).find("Aborted ... Conversion may be Incomplete!"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace pxf
