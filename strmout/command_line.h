#pragma once
// The stream export tool asks everything in its dialogue; a word on its
// command line can only be a request for help, or a mistake.
#include <string>
#include <vector>

namespace strmout {

enum class CommandKind {
  kRun,          // no words
  kHelp,         // "?", "/?", "-H", "--HELP" (upper-cased): help, exit 0
  kUnusable,     // anything else: help, exit 2
};

CommandKind ParseCommandWords(const std::vector<std::string>& words);

}  // namespace strmout
