#include "console/tool_main.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "platform/command_tail.h"
#include "platform/console_device.h"
#include "platform/program_name.h"

namespace console {

namespace {

// Plain text for a reader or a pipe; a failed write is a failed run.
int WriteOut(std::string_view text, int status) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written) {
    std::fprintf(stderr, "%s: standard output could not be written\n", platform::ProgramName());
    return kExitFailed;
  }
  return status;
}

// The "Usage:" lines that open the plain help, up to its first empty line.
std::string_view UsageLines(std::string_view help) {
  const std::size_t end = help.find("\n\n");
  return end == std::string_view::npos ? help : help.substr(0, end + 1);
}

}  // namespace

const std::string_view kExitStatusHelp =
    "Exit status:\n"
    "  0  the job was done, or the operator declined to go on\n"
    "  1  it ended with an error or an abort (Esc, SIGINT, SIGTERM), or a part\n"
    "     of it asked for was left out\n"
    "  2  the command line was unusable (the help was shown)\n"
    "  3  a program error\n";

std::string VersionText(std::string_view name) {
  return std::string(name) + " (DRAV utilities) " + std::string(kVersion) + "\n";
}

int ToolMain(int argc, char** argv, const ToolDescription& tool,
             const std::function<int(const std::vector<std::string>&)>& run) {
  platform::SetProgramName(tool.name);
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) return WriteOut(tool.plainHelp, kExitCompleted);
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) return WriteOut(VersionText(tool.name), kExitCompleted);
  const std::vector<std::string> words = platform::SplitWords(platform::CommandTail(argc, argv));
  if (tool.wantsHelpScreens && tool.wantsHelpScreens(words) && platform::TerminalTooSmall()) {
    return WriteOut(tool.plainHelp, kExitBadCommandLine);
  }
  const int status = run(words);
  // A script reads what it did wrong where it reads every message: the
  // usage follows the summary line on standard error.
  if (status == kExitBadCommandLine) {
    const std::string_view usage = UsageLines(tool.plainHelp);
    std::fflush(stdout);
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    std::fflush(stderr);
  }
  return status;
}

}  // namespace console
