/*
 * Drives a real terminal program by running tmux commands through the shell. Every call names the
 * pane's own socket, so the constructor's server is the one that later calls capture, type into
 * and finally kill. The waiting methods all end in one polling loop over fresh captures.
 */
#include "tests/testkit/tmux_pane.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/cp437.h"

namespace testkit {

namespace {

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

// Closes the quotes around each single quote, so it's becomes 'it'\''s' and reaches the command
// unchanged as one word.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Together with the process id this gives each pane a socket name of its own, even when one test
// process opens several.
int serial = 0;

}  // namespace

bool TmuxAvailable() {
  if (std::system("tmux -V >/dev/null 2>&1") == 0) return true;
  const char* require = std::getenv("DRAV_REQUIRE_PEERS");
  // Records the failure without leaving the function, so the caller still gets false.
  if (require != nullptr && std::string(require) == "1") ADD_FAILURE() << "tmux is required but absent";
  return false;
}

TmuxPane::TmuxPane(const std::string& command, int width, int height)
    : socket_("drav-pane-" + std::to_string(::getpid()) + "-" + std::to_string(++serial)) {
  // The sleep keeps the pane open after the command ends; without it the session could close
  // before EXIT= is captured.
  const std::string run = command + "; echo EXIT=$?; sleep 60";
  (void)!std::system((Base() + " new-session -d -s t -x " + std::to_string(width) + " -y " + std::to_string(height) +
                      " " + Quote(run))
                         .c_str());
}

TmuxPane::~TmuxPane() { (void)!std::system((Base() + " kill-server >/dev/null 2>&1").c_str()); }

std::string TmuxPane::Capture(bool attributes, bool history) const {
  return Output(Base() + " capture-pane -p" + (attributes ? " -e" : "") + (history ? " -S -200" : "") + " -t t");
}

std::string TmuxPane::WaitFor(const std::string& text) const { return WaitForAll({text}); }

std::string TmuxPane::WaitForAll(const std::vector<std::string>& texts) const {
  // All texts are looked for in the same capture, so texts shown one after another do not count.
  return WaitUntil([&texts](const std::string& pane) {
    for (const std::string& text : texts) {
      if (pane.find(text) == std::string::npos) return false;
    }
    return true;
  });
}

std::string TmuxPane::WaitUntil(const std::function<bool(const std::string&)>& shows) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string pane = Capture();
    if (shows(pane)) return pane;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// The path is quoted twice: the outer quotes are for the shell started here, the inner ones for
// the shell in which tmux runs cat.
void TmuxPane::LogOutputTo(const std::string& path) const {
  (void)!std::system((Base() + " pipe-pane -O -t t " + Quote("cat >> " + Quote(path))).c_str());
}

// The keys go in unquoted so that the shell splits "y Enter" into two keys; Type quotes its text
// and adds -l to prevent both splitting and key names.
void TmuxPane::Keys(const std::string& keys) const { (void)!std::system((Base() + " send-keys -t t " + keys).c_str()); }

void TmuxPane::Type(const std::string& text) const {
  (void)!std::system((Base() + " send-keys -t t -l " + Quote(text)).c_str());
}

pid_t TmuxPane::ShellPid() const {
  return static_cast<pid_t>(std::atol(Output(Base() + " display-message -p -t t '#{pane_pid}'").c_str()));
}

pid_t TmuxPane::ForegroundChild() const {
  const std::string shell = std::to_string(ShellPid());
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  // Stays 0 when the file cannot be opened or lists no child.
  long child = 0;
  children >> child;
  return static_cast<pid_t>(child);
}

std::string TmuxPane::Base() const { return "tmux -L " + socket_ + " -f /dev/null"; }

// tr puts each stty word on its own line, so grep -x matches echo but not echoe. If cd fails, the
// command is skipped and EXIT= shows the status of cd.
std::string RunThenShowTerminal(const std::string& dir, const std::string& command) {
  return "cd " + dir + " && " + command +
         "; echo EXIT=$?; stty -a | tr ' ' '\\n' | grep -x -e icanon -e -icanon -e echo -e -echo | tr '\\n' ' '; "
         "echo TTY-END";
}

std::vector<std::string> PaneRows(const std::string& pane) {
  std::vector<std::string> rows;
  std::istringstream in(pane);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

std::string Shade(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += platform::Cp437ToUtf8(176);
  return out;
}

// The interior may be at most 74 bytes, since the subtraction is unsigned. Ten ASCII characters
// get 64 spaces, and with the shades the row is 3 + 74 + 3 = 80 columns.
std::string PanelRow(const std::string& interior) {
  return Shade(3) + interior + std::string(74 - interior.size(), ' ') + Shade(3);
}

}  // namespace testkit
