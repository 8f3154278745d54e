#include "strmout/command_line.h"

namespace strmout {

CommandKind ParseCommandWords(const std::vector<std::string>& words) {
  if (words.empty()) return CommandKind::kRun;
  if (words.size() == 1) {
    const std::string& w = words[0];
    if (w == "?" || w == "/?" || w == "-H" || w == "--HELP" || w == "-?") return CommandKind::kHelp;
  }
  return CommandKind::kUnusable;
}

}  // namespace strmout
