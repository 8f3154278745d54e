#pragma once
// One command run in a tmux pane of a given size, on a private server that
// is killed afterwards: the terminal as an operator has it. After the
// command the pane shows "EXIT=" and its status.
#include <string>

namespace testkit {

// False without tmux; with DRAV_REQUIRE_PEERS=1 that is a test failure.
bool TmuxAvailable();

class TmuxPane {
 public:
  TmuxPane(const std::string& command, int width, int height);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // The pane as text; with `attributes`, with the escape sequences of the
  // colours and of the line-drawing character set (SO, SI); with
  // `history`, the lines scrolled off the top too.
  std::string Capture(bool attributes = false, bool history = false) const;
  // The pane once it shows `text`; empty after 20 s without it.
  std::string WaitFor(const std::string& text) const;
  void Keys(const std::string& keys) const;

 private:
  std::string Base() const;
  std::string socket_;
};

}  // namespace testkit
