#include "strmout/help_screen.h"

#include <string_view>

#include "console/frame.h"

namespace strmout {

namespace {

constexpr std::string_view kHelpLines[] = {
    "  This utility program writes the cells of a DRAV drawing as a CALMA",
    "  stream file (GDSII, extension .CSF): all cells, or named cells with the",
    "  lesser cells they contain, lowest rank first. It checks the geometry on",
    "  the way and can print a report on the line printer.",
    "",
    "  It takes no command line arguments: the drawing name, the drawing's",
    "  directory, the stream file, the units, the layer relocated to CALMA",
    "  layer 0, the datatype and the cells are asked on its screens.",
    "",
    "  FORM.DBD is read from the current directory.",
    "",
    "  Command line usage:",
    "",
    "        strmout",
    "    or, from a script, with the answers one per line:",
    "        strmout < answers.txt",
    "",
};
constexpr std::string_view kHelpClosing = "Paused ... Hit any key to Exit";
constexpr int kFirstHelpRow = 4;

}  // namespace

void ShowHelpScreen(console::Console& c) {
  int row = kFirstHelpRow;
  for (std::string_view line : kHelpLines) console::WriteAt(c, row++, 1, 7, 0, line);
  console::WriteAt(c, row, 1, 2, 0, kHelpClosing);
  console::WaitAnyKey(c);
}

}  // namespace strmout
