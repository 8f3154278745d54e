/*
 * Holds the two help texts of the expander and tells when the screen one is due. WantsHelpScreen
 * runs the command words through ParseCommandWords and passes on its verdict; main hands that
 * function to console::ToolMain together with the text from PlainHelp. ShowHelpScreen draws on a
 * console and then waits for a key, while PlainHelp just builds a string. Both texts spell out the
 * command line separately, so a change to the arguments or the limit of 10 cells has to be made in
 * each.
 */
#include "sizer/help_screen.h"

#include <string_view>

#include "console/frame.h"
#include "console/tool_main.h"
#include "sizer/command_line.h"

namespace sizer {

namespace {

// The 21 entries fill rows 4 to 24, which leaves row 25, the last of the screen, for the closing
// line. An entry added here pushes that line off the screen unless another is taken out. Empty
// entries keep a row blank.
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

std::string PlainHelp() {
  // The exit statuses are spliced in from console::kExitStatusHelp, so their wording is changed
  // there and not in these literals.
  return std::string(
             "Usage: sizer LAYER DISTANCE .                 every cell of the drawing\n"
             "       sizer LAYER DISTANCE CELL [CELL ...]   up to 10 named cells\n"
             "       sizer --help | --version\n"
             "\n"
             "Expands (or, with a negative distance, compresses) the boxes, the closed\n"
             "polygons and the path widths of one layer (1 to 32) by a constant distance in\n"
             "physical units (CONSTS.DBD says how many drawing units make one). Works in the\n"
             "drawing directory that is the current directory: reads FORM.DBD, CELLS.DBD and\n"
             "CONSTS.DBD and rewrites each processed cell's .BPV file whole. A cell whose\n"
             "result would leave the 16-bit range, or whose boxes or paths would collapse, is\n"
             "left as it was, with a message. The distance must be a number that does not\n"
             "round to 0 drawing units.\n"
             "\n"
             "Without a terminal (batch mode) no wait blocks, every screen is written to\n"
             "standard output as 25 lines of text and an empty line, each message also goes\n"
             "to standard error as \"sizer: text\", and the run ends with one summary line\n"
             "there. SIGINT or SIGTERM stops the run before the next cell. Example:\n"
             "    sizer 5 0.5 . > sizer.log\n"
             "\n") +
         std::string(console::kExitStatusHelp) +
         "\n"
         "Settings:\n"
         "  DRAV_THREADS       how many threads may let go of the replaced files side by\n"
         "                     side (default the processors the run may use, at most 8)\n"
         "  TERM, LANG         the terminal and its character set\n"
         "\n"
         "See sizer(1). The drawing's files: drav-drawing(5).\n";
}

void ShowHelpScreen(console::Console& c) {
  int row = kFirstHelpRow;
  for (std::string_view line : kHelpLines) console::WriteAt(c, row++, 1, 7, 0, line);
  // The loop leaves `row` one past the last help line: 4 + 21 = 25.
  console::WriteAt(c, row, 1, 2, 0, kHelpClosing);
  console::WaitAnyKey(c);
}

// Needs the words alone and no console, so it can be asked before a screen is opened.
bool WantsHelpScreen(const std::vector<std::string>& words) { return ParseCommandWords(words).showHelp; }

}  // namespace sizer
