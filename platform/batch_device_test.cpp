#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/testkit/child_process.h"
#include "platform/console_device.h"
#include "platform/keys.h"
#include "platform/signals.h"
#include "tests/testkit/temp_dir.h"

namespace platform {
namespace {

// Runs `body` in a child whose standard input is `input` and whose standard
// output goes to `outPath`.
int WithStandardStreams(const std::string& input, const std::string& outPath, const std::function<bool()>& body) {
  testkit::TempDir dir;
  std::ofstream(dir / "in", std::ios::binary) << input;
  return testkit::RunInChild([&] {
    const int in = ::open((dir / "in").c_str(), O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) return 2;
    return body() ? 0 : 1;
  });
}

TEST(BatchDevice, LinesComeFromStandardInputAndShowAsTyped) {
  testkit::TempDir dir;
  const int status = WithStandardStreams("C:\\CHIP\r\n\ny\nLAST", dir / "out", [] {
    auto device = MakeBatchDevice();
    ScreenMemory screen;
    screen.Locate(10, 5);
    screen.Write("Path (A:)? ");
    const bool ok = device->IsBatch() && device->ReadLine(screen) == "C:\\CHIP" &&
                    screen.RowText(10) == "    Path (A:)? C:\\CHIP" && device->ReadLine(screen) == "" &&
                    device->ReadLine(screen) == "y" && device->ReadLine(screen) == "LAST";
    // Once input has ended every prompt gets nothing, and nothing waits.
    return ok && !device->ReadLine(screen) && !device->ReadLine(screen);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testkit::ReadBytes(dir / "out"), "");
}

TEST(BatchDevice, EveryWaitAndSnapshotWritesTheScreenAndAnEmptyLine) {
  testkit::TempDir dir;
  const int status = WithStandardStreams("", dir / "out", [] {
    auto device = MakeBatchDevice();
    ScreenMemory screen;
    screen.Locate(1, 1);
    screen.Write("Paused ... Hit any Key to Continue ");
    const int key = device->WaitKey(screen);
    screen.Locate(2, 3);
    screen.Write("\x01");
    device->Snapshot(screen);
    device->Delay(10.0);  // returns at once, or the run times out
    return key == ' ' && !device->PollKey();
  });
  EXPECT_EQ(status, 0);
  const std::string first = "Paused ... Hit any Key to Continue\n" + std::string(24, '\n') + "\n";
  const std::string second = "Paused ... Hit any Key to Continue\n  ☺\n" + std::string(23, '\n') + "\n";
  EXPECT_EQ(testkit::ReadBytes(dir / "out"), first + second);
}

TEST(BatchDevice, ClosedStandardStreamsNeitherBlockNorCatchTheFilesOfTheRun) {
  testkit::TempDir dir;
  std::ofstream(dir / "CELLS.DBD") << "not an answer\n";
  const int status = testkit::RunInChild([&] {
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);
    auto device = OpenConsoleDevice();
    const int fd = ::open((dir / "CELLS.DBD").c_str(), O_RDWR);
    ScreenMemory screen;
    device->WaitKey(screen);  // the log goes nowhere, not into the open file
    const bool ok = device->IsBatch() && fd > STDERR_FILENO && !device->ReadLine(screen);
    return ok ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testkit::ReadBytes(dir / "CELLS.DBD"), "not an answer\n");
}

TEST(BatchDevice, SigintAndSigtermArriveAsOneEscAtTheNextPoll) {
  for (int sig : {SIGINT, SIGTERM}) {
    const int status = testkit::RunInChild([sig] {
      auto device = MakeBatchDevice();
      InstallBatchSignalHandlers();
      if (device->PollKey()) return 1;
      ::raise(sig);
      const bool ok = device->PollKey() == kKeyEscape && !device->PollKey();
      return ok ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << sig;
  }
}

TEST(BatchDevice, AnInterruptEndsAWaitForInputThatNeverComes) {
  const int status = testkit::RunInChild([] {
    int fds[2];
    if (::pipe(fds) != 0 || ::dup2(fds[0], 0) < 0) return 2;  // fds[1] stays open: no end of input
    auto device = MakeBatchDevice();
    InstallBatchSignalHandlers();
    const pthread_t reader = ::pthread_self();
    std::thread interrupter([reader] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::pthread_kill(reader, SIGTERM);
    });
    ScreenMemory screen;
    const bool ended = !device->ReadLine(screen);
    interrupter.join();
    return ended && device->PollKey() == kKeyEscape ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace platform
