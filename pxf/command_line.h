#pragma once
// The command line: "pxf direction sourcepath destpath cellname1 ...cellnameN".
#include <string>
#include <vector>

namespace pxf {

inline constexpr int kMaxWords = 13;
inline constexpr std::size_t kMaxNameLength = 8;

struct CommandLine {
  bool usable = false;   // false: show the help screens
  char direction = 0;    // '{' internal to PXF, '}' PXF to internal
  int job = 0;           // 1 to 4
  std::string sourceDir, destDir;      // prefixes: empty, or ending in "\" or ":"
  std::string sourceShown, destShown;  // the prefix, or "." when empty
  std::vector<std::string> nameList;   // at most 10, each cut to 8 characters
};

// Words as split from the upper-cased command tail.
CommandLine ParseCommandLine(const std::vector<std::string>& words);

// The process line of the job.
std::string ProcessLineText(const CommandLine& line);

}  // namespace pxf
