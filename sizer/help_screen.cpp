#include "sizer/help_screen.h"

#include <string_view>

#include "console/frame.h"

namespace sizer {

namespace {

constexpr std::string_view kHelpLines[] = {
    "  This utility program expands or compresses the boundaries of boxes,",
    "  the boundaries of closed polygons and the width of paths by a constant",
    "  distance. It works on a single layer in a particular cell. It works only",
    "  in the current drawing directory and modifies the internal files of cells.",
    "  Paths and polygons are limited to less than 500 vertices and polygons",
    "  should not contain acute angles.",
    "",
    "  An individual cell may be processed by listing it on the command line,",
    "  or the entire drawing may be processed by entering \".\" as the third",
    "  argument on the command line.",
    "",
    "  If you list cells, you may list up to 10 cellnames in the command line.",
    "",
    "  Command line usage:",
    "",
    "        sizer layer distance .      (note space before dot)",
    "    or:",
    "        sizer layer distance cellname1 cellname2 ...cellnameN   N<=10",
    "",
    "  The distance is in physical units and should be negative to compress.",
    "",
};
constexpr std::string_view kHelpClosing = "Paused ... Hit any key to Exit";
// Two empty lines below the banner come first.
constexpr int kFirstHelpRow = 4;

}  // namespace

void ShowHelpScreen(console::Console& c) {
  int row = kFirstHelpRow;
  for (std::string_view line : kHelpLines) console::WriteAt(c, row++, 1, 7, 0, line);
  console::WriteAt(c, row, 1, 2, 0, kHelpClosing);
  console::WaitAnyKey(c);
}

}  // namespace sizer
