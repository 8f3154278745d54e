/*
 * Runs a child process with its standard streams on pipes and gathers its output. After the fork
 * the child arranges its descriptors, folder, environment and limits and then executes the
 * program, while the parent loops on poll, feeding input and draining both outputs until they
 * close or time runs out. The child is then reaped and its status decoded. A separate helper cuts
 * collected output into screens.
 */
#include "tests/testkit/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace testkit {

namespace {

// Reads the flags first so that the others are kept when the non-blocking one is added.
void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (options.input) {
      dup2(inPipe[0], 0);
    } else {
      int devnull = open("/dev/null", O_RDONLY);
      dup2(devnull, 0);
    }
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // An ignored signal stays ignored across exec, and the parent ignores SIGPIPE from its first
    // run on, so without this later children would inherit that.
    signal(SIGPIPE, SIG_DFL);  // as a shell starts it, whatever this process set
    if (!options.stdoutPath.empty()) {
      // Opened before the change of folder, so a relative path is resolved against the caller's
      // folder. A relative program path is resolved after it, against options.cwd. The collecting
      // pipe then has no writer left and result.out stays empty.
      const int out = open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) _exit(126);
      dup2(out, 1);
      close(out);
    } else if (options.stdoutReaderGone) {
      int gone[2];
      if (pipe(gone) != 0) _exit(126);
      close(gone[0]);
      dup2(gone[1], 1);
      close(gone[1]);
    }
    // The child must not keep its own copy of the input pipe's write end, or it would never see
    // end of file on standard input.
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    for (const auto& [k, v] : options.env) setenv(k.c_str(), v.c_str(), 1);
    if (options.fileSizeLimit > 0) {
      rlimit lim{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &lim);
      // With the signal ignored, a write past the limit fails with EFBIG instead of killing the
      // program, and exec keeps this setting.
      signal(SIGXFSZ, SIG_IGN);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // As in a shell, 127 means the program could not be executed; 126 above means its surroundings
    // could not be set up.
    _exit(127);
  }
  // The parent drops the child's ends. If it kept the write ends of the output pipes, the reads
  // below would never reach end of file.
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  RunResult result;
  std::string input = options.input.value_or("");
  size_t inputPos = 0;
  if (input.empty()) {
    close(inPipe[1]);
    inPipe[1] = -1;
  } else {
    // A blocking write of a long input could hang both sides, with the child stuck on a full
    // output pipe that nobody is draining.
    SetNonBlocking(inPipe[1]);
  }
  signal(SIGPIPE, SIG_IGN);
  bool signalled = false;
  bool outOpen = true, errOpen = true;
  auto start = std::chrono::steady_clock::now();
  while (outOpen || errOpen) {
    pollfd fds[3];
    int n = 0;
    if (outOpen) fds[n++] = {outPipe[0], POLLIN, 0};
    if (errOpen) fds[n++] = {errPipe[0], POLLIN, 0};
    if (inPipe[1] >= 0) fds[n++] = {inPipe[1], POLLOUT, 0};
    // The 50 ms limit lets the loop check the elapsed time even while the program is silent.
    poll(fds, static_cast<nfds_t>(n), 50);
    for (int i = 0; i < n; ++i) {
      if (fds[i].fd == inPipe[1] && (fds[i].revents & (POLLOUT | POLLERR | POLLHUP))) {
        ssize_t w = write(inPipe[1], input.data() + inputPos, input.size() - inputPos);
        if (w > 0) inputPos += static_cast<size_t>(w);
        // A failed write, such as EPIPE once the program has gone, ends the input just as sending
        // the last byte does.
        if (w < 0 || inputPos >= input.size()) {
          close(inPipe[1]);
          inPipe[1] = -1;
        }
        continue;
      }
      // A hang-up also leads to a read, because the pipe may still hold bytes; only a read that
      // returns nothing closes the stream.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t r = read(fds[i].fd, buf, sizeof buf);
      std::string& dest = fds[i].fd == outPipe[0] ? result.out : result.err;
      if (r > 0) {
        dest.append(buf, static_cast<size_t>(r));
      } else {
        if (fds[i].fd == outPipe[0]) outOpen = false; else errOpen = false;
      }
    }
    // The search covers all output so far, so a marker split between two reads is still found. An
    // empty marker means no signal is sent.
    if (options.signalToSend && !signalled && !options.signalAfterOutput.empty() &&
        result.out.find(options.signalAfterOutput) != std::string::npos) {
      kill(pid, options.signalToSend);
      signalled = true;
    }
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed > options.timeoutSeconds) {
      kill(pid, SIGKILL);
      result.timedOut = true;
      break;
    }
  }
  if (inPipe[1] >= 0) close(inPipe[1]);
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::vector<std::vector<std::string>> SplitSnapshots(const std::string& out) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t nl = out.find('\n', pos);
    if (nl == std::string::npos) nl = out.size();
    lines.push_back(out.substr(pos, nl - pos));
    pos = nl + 1;
  }
  std::vector<std::vector<std::string>> shots;
  // The condition amounts to i + 25 <= lines.size(), so the last block may lack its empty line: 51
  // lines give two snapshots, 50 give one.
  for (size_t i = 0; i + 25 < lines.size() + 1; i += 26) {
    shots.emplace_back(lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(i + 25));
  }
  return shots;
}

}  // namespace testkit
