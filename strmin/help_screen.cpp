/*
 * Puts the tool's help into words in two forms: a page painted on the console that stays until a
 * key is hit, and one plain string that needs no console. A check on the command words tells the
 * caller when the page is due. No state is kept between calls and neither form is built from the
 * other, so a change to what the dialogue asks has to be made in both wordings.
 */
#include "strmin/help_screen.h"

#include <string_view>

#include "console/frame.h"
#include "console/tool_main.h"

namespace strmin {

namespace {

// Each entry fills one screen row and an empty entry leaves a blank one. The 15 entries run from
// row 4 to row 18, which puts the closing line on row 19; added entries push it down by as many
// rows.
constexpr std::string_view kHelpLines[] = {
    "  This utility program converts a CALMA stream file (GDSII) into PXF",
    "  text cell files, one per structure, in a destination directory, ready",
    "  to be read into a drawing by pxf. It can print a report on the line",
    "  printer.",
    "",
    "  It takes no command line arguments: the destination directory, the",
    "  stream file, the units, the filters, the layer equates and the",
    "  structures are asked on its screens.",
    "",
    "  Command line usage:",
    "",
    "        strmin",
    "    or, from a script, with the answers one per line:",
    "        strmin < answers.txt",
    "",
};
constexpr std::string_view kHelpClosing = "Paused ... Hit any key to Exit";
constexpr int kFirstHelpRow = 4;

}  // namespace

void ShowHelpScreen(console::Console& c) {
  int row = kFirstHelpRow;
  // The row moves on after each write, so when the loop ends it already points one past the last
  // help line, where the closing line goes.
  for (std::string_view line : kHelpLines) console::WriteAt(c, row++, 1, 7, 0, line);
  console::WriteAt(c, row, 1, 2, 0, kHelpClosing);
  console::WaitAnyKey(c);
}

std::string PlainHelp() {
  // Neighbouring literals are merged by the compiler, but + cannot join two literals, so the first
  // block is made a std::string to start the chain. The exit status section comes from the console
  // library and is spliced in between the two blocks.
  return std::string(
             "Usage: strmin                 asks everything in its dialogue\n"
             "       strmin < answers.txt   the same, one answer per line\n"
             "       strmin --help | --version\n"
             "\n"
             "Converts a Calma stream file (NAME.CSF, the GDSII stream format) into PXF text\n"
             "cell files, one per structure, in a destination directory, for pxf to read into\n"
             "a drawing. The dialogue asks, in this order: the destination directory, the\n"
             "stream file without \".CSF\" (or its whole name, such as ringo.gds, when no\n"
             "NAME.CSF is there), the DRAV units per physical unit (4), the VAX 2048\n"
             "filter (n), the datatypes and layers to accept (\"-\" for all, or values and\n"
             "ranges such as 1 3 5-7), layer equates such as 0=5 (an empty line ends them),\n"
             "the structures to convert (an empty line ends them; none means all; the\n"
             "structures they place come too), whether PXF files already present are replaced\n"
             "(n) and whether a report is printed (n). Each structure's file is named after\n"
             "the last 8 characters of its name; a name that cannot make a file name ends the\n"
             "run before any file is written.\n"
             "\n"
             "Without a terminal (batch mode) each question reads one line of standard input\n"
             "(an empty line or the end of input keeps the default), no wait blocks, every\n"
             "screen is written to standard output as 25 lines of text and an empty line,\n"
             "each message also goes to standard error as \"strmin: text\", and the run ends\n"
             "with one summary line there. SIGINT or SIGTERM acts as Esc.\n"
             "Example: strmin < answers.txt > strmin.log\n"
             "\n") +
         std::string(console::kExitStatusHelp) +
         "\n"
         "Settings:\n"
         "  DRAV_PRINTER       the report's line printer: a file or device, or |command\n"
         "                     (default |lp)\n"
         "  SOURCE_DATE_EPOCH  fixes the date and time of the PXF headers and the report\n"
         "  DRAV_THREADS       how many threads may convert structures side by side\n"
         "                     (default the processors the run may use, at most 8)\n"
         "  TERM, LANG         the terminal and its character set\n"
         "\n"
         "See strmin(1). The PXF files it writes: drav-pxf(5).\n";
}

// The words themselves are not looked at: --help or even an empty word counts too. A caller that
// answers --help with the plain text must therefore test for it before asking here.
bool WantsHelpScreen(const std::vector<std::string>& words) { return !words.empty(); }

}  // namespace strmin
