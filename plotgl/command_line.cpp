#include "plotgl/command_line.h"

#include <vector>

#include "platform/dos_name.h"
#include "platform/number_form.h"

namespace plotgl {

PlotCommand ParsePlotCommand(std::string_view tail) {
  const auto first = tail.find_first_not_of(' ');
  PlotCommand command;
  if (first == std::string_view::npos) {
    command.runMode = RunMode::kInteractive;
    return command;
  }
  tail = tail.substr(first, tail.find_last_not_of(' ') - first + 1);

  std::vector<std::string> words(1);
  bool inSeparator = false;
  for (const char ch : tail) {
    if (ch == ' ') {
      if (!inSeparator) words.emplace_back();
      inSeparator = true;
    } else {
      inSeparator = false;
      words.back() += ch;
    }
  }
  if (words.size() == 1) {
    command.runMode = RunMode::kCellOnly;
    command.cellName = words[0];
  } else if (words.size() == 4) {
    command.runMode = RunMode::kCellWindow;
    command.cellName = words[0];
    command.x = static_cast<float>(platform::ValueOfText(words[1]));
    command.y = static_cast<float>(platform::ValueOfText(words[2]));
    command.width = static_cast<float>(platform::ValueOfText(words[3]));
  }
  return command;
}

Extent WindowExtent(const PlotCommand& c) {
  Extent e;
  e.xmin = c.x - c.width / 2;
  e.xmax = c.x + c.width / 2;
  e.ymin = c.y - 0.7f * c.width / 2;
  e.ymax = c.y + 0.7f * c.width / 2;
  return e;
}

bool IsAcceptableWindowCellName(std::string_view name, int catalogueCount) {
  if (catalogueCount >= 255) return false;
  if (name.empty() || name.size() > 8 || name == "B" || name == "P") return false;
  return !platform::IsDeviceName(name);
}

}  // namespace plotgl
