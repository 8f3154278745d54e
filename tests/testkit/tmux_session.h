#pragma once
// A program run in a detached tmux session of its own, for tests of the
// terminal device: keys sent, the pane read back.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace testkit {

inline bool HaveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

class TmuxSession {
 public:
  // Runs `command` in an 80 x 25 pane; "EXIT=<status>" shows when it ends.
  explicit TmuxSession(const std::string& command, int columns = 80, int rows = 25)
      : socket_("drav-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial_)) {
    std::system((Base() + " new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
                 Quote(command + "; echo EXIT=$?; sleep 60"))
                    .c_str());
  }
  ~TmuxSession() { std::system((Base() + " kill-server >/dev/null 2>&1").c_str()); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string Screen() const {
    std::string out;
    FILE* p = popen((Base() + " capture-pane -p -t t").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
  }
  // Polls the pane until `text` shows, for at most 20 s.
  bool WaitFor(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Keys as tmux send-keys names them ("Enter", "Escape", "x").
  void Keys(const std::string& keys) const { std::system((Base() + " send-keys -t t " + keys).c_str()); }
  // Text typed literally.
  void Type(const std::string& text) const { std::system((Base() + " send-keys -t t -l " + Quote(text)).c_str()); }

 private:
  static std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }
  std::string Base() const { return "tmux -L " + socket_ + " -f /dev/null"; }
  std::string socket_;
  static inline int serial_ = 0;
};

}  // namespace testkit
