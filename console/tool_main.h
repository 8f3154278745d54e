#pragma once
// What every tool's main does before its job: the program names itself for
// standard error, answers --help and --version in plain text, and gives its
// help as plain text where a terminal is too small for the help screens.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

struct ToolDescription {
  std::string_view name;       // "pxf": the prefix of its lines on standard error
  std::string_view plainHelp;  // the --help text: command line, what it does, exit statuses, settings
  // True when the words (the upper-cased command tail, split) ask for the
  // tool's help screens, an incomplete command line.
  std::function<bool(const std::vector<std::string>&)> wantsHelpScreens;
};

// The --version text: "pxf (DRAV utilities) 3.5" and a line end.
std::string VersionText(std::string_view name);

// The exit statuses every tool shares, as a paragraph of plain help.
extern const std::string_view kExitStatusHelp;

// The whole of a tool's main. "--help" or "--version" as the first argument
// writes the text to standard output and returns 0 without a screen. The
// classic help request gets the plain help (status 2) on a terminal smaller
// than 80 x 25, instead of the refusal. Otherwise `run` gets the command
// tail's words and its status is returned; after status 2 the usage lines
// of the plain help follow on standard error.
int ToolMain(int argc, char** argv, const ToolDescription& tool,
             const std::function<int(const std::vector<std::string>&)>& run);

}  // namespace console
