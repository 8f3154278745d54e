#include "platform/batch_device.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/console_device.h"
#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/program_name.h"
#include "platform/signals.h"

namespace platform {
namespace {

// The errno of a failed write, 0 when all was written.
int WriteAll(int fd, const std::string& bytes) {
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + offset, bytes.size() - offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    offset += static_cast<std::size_t>(n);
  }
  return 0;
}

constexpr std::size_t kLongestLine = 1 << 16;

class BatchDevice : public ConsoleDevice {
 public:
  bool IsBatch() const override { return true; }
  void Present(const ScreenMemory&) override {}

  std::optional<int> PollKey() override {
    if (TakeInterruptRequest()) return kKeyEscape;
    return std::nullopt;
  }

  // Only a signal brings a key: a poll with none pending is a flag test.
  bool PollDue() override { return InterruptPending(); }

  int WaitKey(const ScreenMemory& screen) override {
    Snapshot(screen);
    return ' ';
  }

  std::optional<std::string> ReadLine(ScreenMemory& screen) override {
    const bool questionLineOpen = askOnStandardError_ && ShowQuestion(screen);
    std::optional<std::string> line = NextInputLine();
    // The terminal echoed the answer and its Enter; without one (Ctrl-D,
    // Ctrl-C) the line of the question is ended here.
    if (questionLineOpen && !line) WriteAll(STDERR_FILENO, "\n");
    if (line) screen.Write(*line);
    // The log shows each question with the answer taken (typed, or none for
    // the default); a signal's question is left for the ending to show.
    if (!InterruptPending()) Snapshot(screen);
    return line;
  }

  bool TakeLineInterrupt() override { return TakeInterruptRequest(); }

  void Delay(double) override {}

  void Snapshot(const ScreenMemory& screen) override {
    if (logError_ != 0) return;
    // Anything printed through stdio keeps its place in the log.
    if (std::fflush(stdout) != 0) logError_ = errno != 0 ? errno : EIO;
    if (logError_ == 0) logError_ = WriteAll(STDOUT_FILENO, screen.Snapshot() + "\n");
  }

  void Restore() override {}

  std::string LogFailure() const override { return logError_ == 0 ? std::string() : std::strerror(logError_); }

 private:
  // Answers typed at a terminal while the screen goes elsewhere (`> run.log`):
  // the person typing reads each question on standard error as it is asked,
  // "program: question", the answer echoed after it by the terminal. On
  // standard error that is no terminal, each question is a line of its own.
  // True when the question's line is left open for the answer.
  bool ShowQuestion(const ScreenMemory& screen) const {
    const int row = screen.CursorRow();
    const int end = std::min(screen.CursorColumn() - 1, kScreenColumns);
    int first = 1;
    // The question stands in a panel: the shaded border and blanks before it are not part of it.
    while (first <= end && (screen.CharAt(row, first) == ' ' || (screen.CharAt(row, first) >= 176 &&
                                                                  screen.CharAt(row, first) <= 179)))
      ++first;
    if (first > end) return false;
    std::string text = ProgramName();
    text += ": ";
    for (int column = first; column <= end; ++column) {
      const std::uint8_t code = screen.CharAt(row, column);
      text += code >= 32 && code < 127 ? std::string(1, static_cast<char>(code)) : Cp437ToUtf8(code);
    }
    if (!standardErrorIsTerminal_) {
      while (text.back() == ' ') text.pop_back();
      text += '\n';
    }
    std::fflush(stderr);
    WriteAll(STDERR_FILENO, text);
    return standardErrorIsTerminal_;
  }

  // One line of standard input without its line end; nothing once input has
  // ended (or an interrupt cut a wait for it short).
  std::optional<std::string> NextInputLine() {
    for (;;) {
      // A signal while the answer is awaited is never an answer, nor the
      // end of input: the wait ends, and the run with it.
      if (InterruptPending()) return std::nullopt;
      const std::size_t newline = pending_.find('\n');
      if (newline != std::string::npos) {
        std::string line = pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      // A line without end (binary input, say) is cut into pieces rather
      // than held whole.
      if (pending_.size() >= kLongestLine) {
        std::string line = pending_.substr(0, kLongestLine);
        pending_.erase(0, kLongestLine);
        return line;
      }
      if (ended_) {
        if (pending_.empty()) return std::nullopt;
        std::string line;
        line.swap(pending_);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      if (!WaitForInputUnlessInterrupted(STDIN_FILENO)) return std::nullopt;
      char buffer[4096];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n > 0) {
        pending_.append(buffer, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        ended_ = true;
      }
    }
  }

  const bool askOnStandardError_ = ::isatty(STDIN_FILENO) != 0;
  const bool standardErrorIsTerminal_ = ::isatty(STDERR_FILENO) != 0;
  std::string pending_;
  bool ended_ = false;
  int logError_ = 0;  // errno of the write that lost the log
};

}  // namespace

std::unique_ptr<ConsoleDevice> MakeBatchDevice() { return std::make_unique<BatchDevice>(); }

}  // namespace platform
