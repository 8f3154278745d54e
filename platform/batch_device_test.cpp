#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/testkit/child_process.h"
#include "platform/batch_device.h"
#include "platform/console_device.h"
#include "platform/key_codes.h"
#include "platform/signals.h"
#include "tests/testkit/run_program.h"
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

TEST(BatchDevice, LinesComeFromStandardInputShowAsTypedAndAreLoggedWithTheirQuestion) {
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
  // One snapshot after every answer, typed or not, with the answer on it.
  const auto snapshots = testkit::SplitSnapshots(testkit::ReadBytes(dir / "out"));
  ASSERT_EQ(snapshots.size(), 6u);
  const char* const rows[] = {"    Path (A:)? C:\\CHIP", "    Path (A:)? C:\\CHIP", "    Path (A:)? C:\\CHIPy",
                              "    Path (A:)? C:\\CHIPyLAST", "    Path (A:)? C:\\CHIPyLAST",
                              "    Path (A:)? C:\\CHIPyLAST"};
  for (std::size_t i = 0; i < snapshots.size(); ++i) EXPECT_EQ(snapshots[i][9], rows[i]) << i;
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

// A poll is due exactly while the signal's Esc is there to be taken.
TEST(BatchDevice, SigintSigtermAndSighupArriveAsOneEscAtTheNextPoll) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const int status = testkit::RunInChild([sig] {
      auto device = MakeBatchDevice();
      InstallBatchSignalHandlers();
      if (device->PollDue() || device->PollKey()) return 1;
      ::raise(sig);
      if (!device->PollDue()) return 1;
      const bool ok = device->PollKey() == kKeyEscape && !device->PollDue() && !device->PollKey();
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
    return ended && device->TakeLineInterrupt() && !device->TakeLineInterrupt() ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

// A signal that came before the question is no answer either, even with a
// line waiting: the read must not block, nor take the line.
TEST(BatchDevice, AnInterruptBeforeTheQuestionIsNeverAnAnswer) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const int status = testkit::RunInChild([sig] {
      int fds[2];
      if (::pipe(fds) != 0 || ::dup2(fds[0], 0) < 0) return 2;
      if (::write(fds[1], "y\n", 2) != 2) return 2;
      auto device = MakeBatchDevice();
      InstallBatchSignalHandlers();
      ::raise(sig);
      ScreenMemory screen;
      const bool noAnswer = !device->ReadLine(screen) && device->TakeLineInterrupt();
      // Once the request is taken, the line is there for the next question.
      return noAnswer && device->ReadLine(screen) == "y" ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << sig;
  }
}

// A run started under nohup keeps ignoring a hang-up.
TEST(BatchDevice, AHangUpIgnoredAtStartStaysIgnored) {
  const int status = testkit::RunInChild([] {
    std::signal(SIGHUP, SIG_IGN);
    auto device = MakeBatchDevice();
    InstallBatchSignalHandlers();
    ::raise(SIGHUP);
    return device->PollKey() ? 1 : 0;
  });
  EXPECT_EQ(status, 0);
}

// A log that cannot be written says why, and is not written again; a
// reader that went away does not end the program with SIGPIPE.
TEST(BatchDevice, AFailedWriteOfTheLogIsReportedNotFatal) {
  struct Case { const char* name; bool pipe; const char* why; };
  for (const Case& c : {Case{"full device", false, "No space left on device"}, Case{"reader gone", true, "Broken pipe"}}) {
    testkit::TempDir dir;
    const int status = testkit::RunInChild([&] {
      std::signal(SIGPIPE, SIG_DFL);
      int out = -1;
      if (c.pipe) {
        int fds[2];
        if (::pipe(fds) != 0) return 2;
        ::close(fds[0]);
        out = fds[1];
      } else {
        out = ::open("/dev/full", O_WRONLY);
      }
      if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) return 2;
      auto device = OpenConsoleDevice();
      ScreenMemory screen;
      if (!device->LogFailure().empty()) return 3;
      device->Snapshot(screen);
      const std::string first = device->LogFailure();
      device->WaitKey(screen);
      std::ofstream(dir / "why") << first;
      return first == device->LogFailure() ? 0 : 4;
    });
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(testkit::ReadBytes(dir / "why"), c.why) << c.name;
  }
}

}  // namespace
}  // namespace platform
