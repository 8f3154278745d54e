/*
 * Checks how a process ends once the terminal signal handlers are installed, judged by its output,
 * its ending and the files it leaves. The signals are raised in a child process, since the
 * handlers end whichever process receives them. The child points its output at files first, and
 * the parent compares them afterwards.
 */
#include "platform/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/testkit/child_process.h"
#include "platform/files.h"
#include "tests/testkit/temp_dir.h"

namespace platform {
namespace {

void MarkRestored() { (void)!::write(STDOUT_FILENO, "restored\n", 9); }

TEST(TerminalSignals, RestoreReportAndLeaveNoTemporaryFileBehind) {
  struct Case { int sig; const char* report; };
  const Case cases[] = {{SIGTERM, "drav: terminated (SIGTERM)\n"},
                        {SIGHUP, "drav: hung up (SIGHUP)\n"},
                        {SIGINT, "drav: interrupted (SIGINT)\n"}};
  for (const Case& c : cases) {
    testkit::TempDir dir;
    std::ofstream(dir / "TOP.BPV") << "good";
    const int status = testkit::RunInChild([&] {
      const int out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      InstallTerminalSignalHandlers(MarkRestored);
      // The write is never committed and _exit runs no destructors, so removing the temporary file
      // falls to the handler.
      AtomicFileWriter writer(dir / "TOP.BPV");
      writer.Write(std::string(100000, 'n'));
      // Taking the request clears the flag but not the handler's own count, so the raise below is
      // the second SIGINT and ends the child.
      if (c.sig == SIGINT) {
        // The first Ctrl-C is only a request, taken at the next poll.
        ::raise(SIGINT);
        if (TakeInterruptRequest()) (void)!::write(STDOUT_FILENO, "asked\n", 6);
      }
      ::raise(c.sig);
      return 0;  // not reached: the handler ends the program
    });
    EXPECT_EQ(status, 1) << c.sig;
    EXPECT_EQ(testkit::ReadBytes(dir / "out"), c.sig == SIGINT ? "asked\nrestored\n" : "restored\n");
    EXPECT_EQ(testkit::ReadBytes(dir / "err"), c.report);
    EXPECT_EQ(testkit::ReadBytes(dir / "TOP.BPV"), "good");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 3u);  // TOP.BPV, out, err
  }
}

TEST(TerminalSignals, AFaultRestoresTheTerminalAndStillEndsAsAFault) {
  testkit::TempDir dir;
  // A plain fork gives the raw wait status, which tells death by a signal from an exit code.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Both streams share one file and offset, so the text also proves that the restore comes
    // before the report.
    const int out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    InstallTerminalSignalHandlers(MarkRestored);
    ::raise(SIGABRT);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The handler puts back the default action and raises the signal again, so the child never
  // reaches its _exit(0).
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_EQ(testkit::ReadBytes(dir / "out"), "restored\ndrav: program error (SIGABRT)\n");
}

}  // namespace
}  // namespace platform
