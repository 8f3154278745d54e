/*
 * Supplies the usage text in two shapes, a short one drawn on the console and a long one returned
 * as a string for --help. The choice to show the screen is left to the command-line parser, so the
 * help and the program agree on which word counts are valid. The forms and the 0.7 height ratio
 * are spelled out in both texts, so a change to the parser must be carried into each.
 */
#include "plotgl/help_screen.h"

#include <string_view>

#include "console/frame.h"
#include "console/tool_main.h"
#include "plotgl/command_line.h"

namespace plotgl {

namespace {

// One entry is one screen row, and an empty entry still takes its row. The longest entries have 72
// characters, so from column 6 they reach column 77.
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

std::string PlainHelp() {
  // Adjacent literals join into one before the call; the std::string around them is what makes the
  // + below legal, as two plain literals cannot be added.
  return std::string(
             "Usage: plotgl                       asks for the cell, the scale and the turn\n"
             "       plotgl CELL                  the whole cell at the largest scale\n"
             "       plotgl CELL X Y WIDTH        the part around (X, Y), WIDTH wide and\n"
             "                                    0.7 x WIDTH high, in physical units\n"
             "       plotgl --help | --version\n"
             "\n"
             "Draws a cell of the DRAV drawing in the current directory, with every cell it\n"
             "places, as HP-GL: on a pen plotter on a serial port (DRAV_COM1 to DRAV_COM4) or\n"
             "into a plot file NAME.PGL. The plotter, paper, serial line and the pen, line\n"
             "type and fill of each layer come from a configuration file TITLE.PCF in the\n"
             "current directory, which the dialogue of a run without words can edit and\n"
             "store. Asks for the configuration, the plot file name and \"Plotter or Disk\n"
             "Ready?\" in every form. Space pauses the plot, Esc (confirmed with y) aborts it.\n"
             "\n"
             "Without a terminal (batch mode) each question reads one line of standard input,\n"
             "no wait blocks, every screen is written to standard output as 25 lines of text\n"
             "and an empty line, each message also goes to standard error as \"plotgl: text\",\n"
             "and the run ends with one summary line there. SIGINT or SIGTERM aborts the\n"
             "plot, also while it waits on the plotter.\n"
             "Example: printf '\\n\\ny\\n' | plotgl TOP > plot.log\n"
             "\n") +
         std::string(console::kExitStatusHelp) +
         "\n"
         "Settings:\n"
         "  DRAV_COM1 ... DRAV_COM4   serial devices of ports 1 to 4 (/dev/ttyS0 ...)\n"
         "  TERM, LANG                the terminal and its character set\n"
         "\n"
         "See plotgl(1). The configuration: drav-pcf(5); a default one, PLOT_1.PCF, is\n"
         "in PREFIX/share/drav-utilities.\n";
}

bool WantsHelpScreen(const std::vector<std::string>& words) {
  // No words at all is a valid form and gives false; CELLA 100 has two words, fits none and gives
  // true.
  return ParsePlotCommand(words).runMode == RunMode::kUnusable;
}

}  // namespace plotgl
