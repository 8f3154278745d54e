/*
 * Sorts the command words into a run mode by their count, turns a window's centre and width into
 * its extent, and screens window cell names.
 */
#include "plotgl/command_line.h"

#include <vector>

#include "platform/dos_name.h"
#include "platform/number_form.h"

namespace plotgl {

PlotCommand ParsePlotCommand(const std::vector<std::string>& words) {
  PlotCommand command;
  // Two, three or over four words match no branch, so runMode keeps its kUnusable default.
  if (words.empty()) {
    command.runMode = RunMode::kInteractive;
  } else if (words.size() == 1) {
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
  // Width 10 around y = 0 gives -3.5 to 3.5.
  e.ymin = c.y - 0.7f * c.width / 2;
  e.ymax = c.y + 0.7f * c.width / 2;
  return e;
}

bool IsAcceptableWindowCellName(std::string_view name, int catalogueCount) {
  if (catalogueCount >= 255) return false;
  // The match is case-sensitive, so the name must come in upper-cased.
  if (name.empty() || name.size() > 8 || name == "B" || name == "P") return false;
  return !platform::IsDeviceName(name);
}

}  // namespace plotgl
