#pragma once
// The command line: "pxf direction sourcepath destpath cellname1 ...cellnameN".
#include <string>
#include <vector>

namespace pxf {

inline constexpr int kMaxWords = 13;
inline constexpr std::size_t kMaxNameLength = 8;

// The four jobs, numbered as the help screens and messages count them.
enum Job : int {
  kNoJob = 0,
  kAllToPxf = 1,      // "{" without names: every cell of CELLS.DBD, and CELLS.REF
  kNamedToPxf = 2,    // "{" with names
  kAllFromPxf = 3,    // "}" without names: every cell of CELLS.REF
  kNamedFromPxf = 4,  // "}" with names
};

struct CommandLine {
  bool usable = false;  // false: show the help screens
  Job job = kNoJob;

  // "{": internal cells to PXF files.
  bool Exports() const { return job == kAllToPxf || job == kNamedToPxf; }
  bool Named() const { return job == kNamedToPxf || job == kNamedFromPxf; }
  std::string sourceDir, destDir;      // prefixes: empty, or ending in "\" or ":"
  std::string sourceShown, destShown;  // the prefix, or "." when empty
  std::vector<std::string> nameList;   // at most 10, each cut to 8 characters
  // Names past the tenth, as typed: named in a message and not converted.
  std::vector<std::string> namesPastTheTenth;
};

// Words as split from the upper-cased command tail.
CommandLine ParseCommandLine(const std::vector<std::string>& words);

// The process line of the job.
std::string ProcessLineText(const CommandLine& line);

}  // namespace pxf
