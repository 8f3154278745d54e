#include "plotgl/help_screen.h"

#include <string_view>

#include "console/frame.h"

namespace plotgl {

namespace {

constexpr std::string_view kHelpLines[] = {
    "Command line usage, in the drawing directory:",
    "",
    "   plotgl                      asks for everything",
    "   plotgl cellname             the whole cell at the largest scale",
    "   plotgl cellname x y width   the part of the cell around (x, y), width",
    "                               wide and 0.7 x width high, physical units",
};

}  // namespace

void ShowHelpScreen(console::Console& c) {
  int row = 5;
  for (std::string_view line : kHelpLines) console::WriteAt(c, row++, 6, 15, c.frame.panelBackground, line);
}

}  // namespace plotgl
