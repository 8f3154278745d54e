/*
 * Starts a program with a pipe as standard input and files for its output, then watches it through
 * /proc until it blocks waiting for input. At that moment it sends the chosen signal once and
 * writes the late answer, and goes on polling until the program ends or the deadline passes. The
 * output files are read back only after the child has been reaped, so they are complete.
 */
#include "tests/testkit/signal_at_question.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/testkit/temp_dir.h"

namespace testkit {

namespace {

// True while the process is blocked waiting for standard input: in a select
// on it (nfds 1) or in a read of it. A batch run blocks nowhere else.
bool WaitingForInput(pid_t pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string firstArgument;
  // The file holds the call number and then its arguments in hex. For a running process it holds a
  // word instead, so reading the number fails and stores 0, which is SYS_read on some machines;
  // the argument then stays empty, and the result is still false.
  syscall >> number >> firstArgument;
  return (number == SYS_pselect6 && firstArgument == "0x1") || (number == SYS_read && firstArgument == "0x0");
}

}  // namespace

SignalledRun RunWithSignalAtQuestion(const std::string& program, const std::vector<std::string>& args,
                                     const SignalAtQuestion& how) {
  // Output goes to files, not pipes, so the program cannot block on a full pipe while this process
  // only watches it.
  TempDir logs;
  const std::string outPath = logs / "out", errPath = logs / "err";
  int in[2];
  if (::pipe(in) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) ::_exit(126);
    ::dup2(in[0], 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(in[0]);
    ::close(in[1]);
    if (!how.cwd.empty() && ::chdir(how.cwd.c_str()) != 0) ::_exit(126);
    for (const auto& [k, v] : how.env) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::signal(SIGPIPE, SIG_IGN);
  // These answers wait in the pipe, so the program blocks for input only after using them up. The
  // write end stays open until the program has ended; closing it sooner would turn the wait into
  // an end of file.
  if (!how.typedBefore.empty()) (void)!::write(in[1], how.typedBefore.data(), how.typedBefore.size());

  SignalledRun result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(how.timeoutSeconds);
  int status = 0;
  bool exited = false;
  while (!exited && std::chrono::steady_clock::now() < deadline) {
    // With WNOHANG the call returns 0 while the child runs and its pid once it is reaped. A reaped
    // child must not be waited for again, which is what the exited flag guards.
    exited = ::waitpid(pid, &status, WNOHANG) == pid;
    if (exited) break;
    if (!result.signalled && WaitingForInput(pid)) {
      ::kill(pid, how.signal);
      result.signalled = true;
      (void)!::write(in[1], how.typedAfter.data(), how.typedAfter.size());
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (!exited) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    result.timedOut = true;
  }
  ::close(in[1]);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = ReadBytes(outPath);
  result.err = ReadBytes(errPath);
  return result;
}

}  // namespace testkit
