/*
 * Holds the tool's two help texts and decides when the screen one is wanted. ShowHelpScreen writes
 * a fixed table of lines to the console and waits for a key, while PlainHelp builds one longer
 * string and leaves its output to the caller. The two texts are separate, so a change to the
 * dialogue's questions or to how the tool is run has to be made in both.
 */
#include "strmout/help_screen.h"

#include <string>
#include <string_view>

#include "console/frame.h"
#include "console/tool_main.h"

namespace strmout {

namespace {

// One entry per screen row, with empty strings as blank rows. The 17 entries fill rows 4 to 20 and
// the closing line lands on row 21, so each added entry moves it one row down.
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

// The exit status section comes from the console library's own constant, set between the example
// and the settings. The question list follows the order of the dialogue, which matters to readers
// who write an answers file from it, one answer per line.
std::string PlainHelp() {
  return std::string(
             "Usage: strmout                 the dialogue asks for everything\n"
             "       strmout < answers.txt   the same, one answer per line\n"
             "       strmout --help | --version\n"
             "\n"
             "Writes the cells of a DRAV drawing as one Calma stream file (GDSII, NAME.CSF):\n"
             "every cell, or named cells with the lesser cells they place, lowest rank first,\n"
             "checking the geometry on the way. FORM.DBD is read from the current directory;\n"
             "the dialogue then asks, one line each: the drawing name (LIBNAME), the\n"
             "drawing's directory, the stream file without .CSF, standard units (y) or the\n"
             "unit name and CALMA units per unit, DRAV units per unit, the layer written as\n"
             "CALMA layer 0, the datatype, cell names ending with an empty line (none: all\n"
             "cells), lesser cells (asked only after names), a printed report, pausing for\n"
             "messages. The stream file replaces one of its name only when it is complete.\n"
             "\n"
             "Without a terminal (batch mode) no wait blocks, every screen is written to\n"
             "standard output as 25 lines of text and an empty line, each message also goes\n"
             "to standard error as \"strmout: text\", and the run ends with one summary line\n"
             "there. SIGINT or SIGTERM stops the run before the next cell; the file then\n"
             "holds the cells written (at a question: no file is written).\n"
             "Example: strmout < answers.txt > strmout.log\n"
             "\n") +
         std::string(console::kExitStatusHelp) +
         "\n"
         "Settings:\n"
         "  DRAV_PRINTER       the report's line printer: a file or device, or |command\n"
         "                     (default |lp)\n"
         "  SOURCE_DATE_EPOCH  fixes the date and time written in the file and the report\n"
         "  TERM, LANG         the terminal and its character set\n"
         "\n"
         "See strmout(1). The drawing's files: drav-drawing(5).\n";
}

void ShowHelpScreen(console::Console& c) {
  int row = kFirstHelpRow;
  for (std::string_view line : kHelpLines) console::WriteAt(c, row++, 1, 7, 0, line);
  // `row` has already moved past the last help line, so the closing prompt follows the text
  // whatever its length.
  console::WriteAt(c, row, 1, 2, 0, kHelpClosing);
  console::WaitAnyKey(c);
}

// The words themselves are not looked at, so "--help" or "--version" left in the list would give
// true as well; options that need another answer must be handled before this is asked.
bool WantsHelpScreen(const std::vector<std::string>& words) { return !words.empty(); }

}  // namespace strmout
