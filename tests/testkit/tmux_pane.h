#pragma once
// One command run in a tmux pane of a given size, on a private server that
// is killed afterwards: the terminal as an operator has it. After the
// command the pane shows "EXIT=" and its status.
//
// A program draws its screen in several writes, and tmux may be asked for
// the pane between two of them; a test therefore waits for every text it
// is about to check, never for one and then reads the rest.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testkit {

// False without tmux; with DRAV_REQUIRE_PEERS=1 that is a test failure.
bool TmuxAvailable();

// A shell command for a pane: `command` run in `dir`, then "EXIT=" and its
// status, whether the terminal reads lines and echoes again (icanon, echo),
// and "TTY-END", so a test sees how the program left the terminal.
std::string RunThenShowTerminal(const std::string& dir, const std::string& command);

// A captured pane as rows, the top row first.
std::vector<std::string> PaneRows(const std::string& pane);
// `count` shade characters of the frame as a pane shows them.
std::string Shade(int count);
// A panel row: three shade characters, the interior from column 4 to 77,
// three shade characters.
std::string PanelRow(const std::string& interior);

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
  // The pane once it shows `text`; empty after 30 s without it, however
  // slow a loaded machine makes the program.
  std::string WaitFor(const std::string& text) const;
  // The pane once it shows every one of `texts` at the same time; empty
  // after 30 s without them.
  std::string WaitForAll(const std::vector<std::string>& texts) const;
  // The pane once `shows` holds for it; empty after 30 s without that.
  std::string WaitUntil(const std::function<bool(const std::string&)>& shows) const;
  // From now on every byte the program writes to the terminal is appended
  // to `path`, so a test can tell that something was shown however briefly,
  // and however slowly a loaded machine answers a capture.
  void LogOutputTo(const std::string& path) const;
  // Key names and literal keys as tmux send-keys takes them ("y Enter").
  void Keys(const std::string& keys) const;
  // `text` typed as it stands, character by character.
  void Type(const std::string& text) const;
  // The process the command runs in, a shell whose children are the
  // command's programs.
  pid_t ShellPid() const;
  // The first child of that shell (the program running now), or 0.
  pid_t ForegroundChild() const;

 private:
  std::string Base() const;
  std::string socket_;
};

}  // namespace testkit
