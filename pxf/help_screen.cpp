/*
 * Supplies the tool's help in two forms: four paged screens for the console and one plain string.
 * The driver shows the pages when the command line cannot be used, after drawing the banner, and
 * then ends the run with the bad-command-line status. The page texts are kept apart from the
 * paging loop, which places them by row and adds a prompt under each. Both forms state the same
 * rules in separate wording, so a change to the command line has to be made in each.
 */
#include "pxf/help_screen.h"

#include "console/frame.h"
#include "console/tool_main.h"
#include "pxf/command_line.h"

namespace pxf {

namespace {

// Shown under each page but the last. The spelling "any key" differs from the "any Key" of the
// normal exit pause, so a search for one does not find the other.
constexpr std::string_view kHelpContinue = "Paused ... Hit any key to Continue";
constexpr std::string_view kHelpExit = "Paused ... Hit any key to Exit";
// The first screen leaves the banner on row 1 and two empty lines below it.
constexpr int kFirstScreenTopRow = 4;
// Lines up with the help text, which is written from column 1 but indented by two spaces.
constexpr int kPromptColumn = 3;

}  // namespace

// One inner vector per page, one string per row. The list is built on the first call and lives
// until the program ends, so the reference stays valid. Nothing wraps or scrolls the text: on a
// 25-row screen the first page can have at most 21 lines (rows 4 to 24, prompt on 25) and the
// others 24. The longest page now has 16.
const std::vector<std::vector<std::string>>& HelpScreenLines() {
  static const std::vector<std::vector<std::string>> screens = {
      {
          "  This program converts cells between Internal form and PXF form. It converts",
          "  files between two directories called Source and Destination, reached through",
          "  the usual DOS disk and path prefix.",
          "",
          "  Converting to PXF can be done in two ways: all internal cells at the source,",
          "  by reading the source CELLS.DBD, or individually by naming them.",
          "",
          "  Converting back from PXF can be done two ways: all PXF cells at the source,",
          "  by reading the source CELLS.REF, or individually by naming them.",
      },
      {
          "  When converting to PXF:",
          "",
          "    Converting all cells adds or replaces the PXF files of the same name at",
          "    the destination and makes CELLS.REF there. This is a good way to archive",
          "    or export a complete drawing.",
          "",
          "    Converting named cells makes one PXF file per named cell. You are asked",
          "    whether the PXF files of the lesser cells are to be generated too,",
          "    replacing files of the same name. Generating them always is advised, so",
          "    that the named cell can always be rebuilt from the PXF files.",
          "",
          "    Naming cells is a good way to pick a particular cell from a drawing",
          "    cell collection.",
      },
      {
          "  When converting from PXF:",
          "",
          "    All cells are those of CELLS.REF at the source; without it, every PXF",
          "    file at the source, lowest rank first by the headers of the files.",
          "",
          "    Named cells replace cells of the same name at the destination or are",
          "    added to its collection. You are asked whether the lesser cells are to",
          "    be converted too, replacing those already at the destination; a lesser",
          "    cell that is not at the destination is always added. To replace only",
          "    certain lesser cells, convert them by name.",
          "",
          "    Converting a complete collection by reading either CELLS file is the",
          "    same as naming all cells.",
      },
      {
          "  The program runs as a child process from \"DRAV System Mode\" or from DOS",
          "  with its parameters on the command line, separated by one or more spaces.",
          "",
          "  Command line format:",
          "",
          "      pxf direction sourcepath destpath cellname1 ...cellnameN",
          "",
          "    The direction is given by the brace characters \"{\" and \"}\"",
          "      for to and from PXF respectivly.",
          "    The path arguments must be present, of the form \"disk\\path\", with \".\"",
          "    for the current directory.",
          "    Up to 10 cell names may follow; omitting them converts all cells of",
          "    CELLS.DBD or CELLS.REF.",
          "    FORM.DBD must be present in the source or destination directory,",
          "    depending on the direction, because the program configures itself to",
          "    the memory the internal files use.",
      },
  };
  return screens;
}

// Returns a fresh string and needs no console. The limits and defaults quoted here are plain text,
// not taken from the code: the y and n for lesser cells repeat what AskLesserCells passes, so both
// must change together.
std::string PlainHelp() {
  // The first block has to be a std::string, or the + signs would be adding character pointers.
  // Neighbouring literals are joined by the compiler before any + is applied.
  return std::string(
             "Usage: pxf { SOURCE DEST [CELL ...]   drawing SOURCE to PXF files in DEST\n"
             "       pxf } SOURCE DEST [CELL ...]   PXF files in SOURCE into drawing DEST\n"
             "       pxf --help | --version\n"
             "\n"
             "Converts cells between a drawing's internal files (FORM.DBD, CELLS.DBD,\n"
             "CONSTS.DBD, .BPV, .CEL) and PXF text files, one file per cell. The paths are\n"
             "directory prefixes, \".\" for the current directory. Without cell names all cells\n"
             "go: those of the source CELLS.DBD (to PXF, also writing CELLS.REF) or of the\n"
             "source CELLS.REF (from PXF; without one, every PXF file of the source, lowest\n"
             "rank first by their headers). Up to 10 names may be given, each cut to 8\n"
             "characters; with names, pxf asks whether the lesser cells they place are made\n"
             "(to PXF, default y) or replaced (from PXF, default n). Without names it asks\n"
             "before all destination cells are replaced (default n). FORM.DBD must be in the\n"
             "source directory for \"{\" and in the destination for \"}\".\n"
             "\n"
             "Without a terminal (batch mode) each question reads one line of standard input\n"
             "(empty, or the end of input, keeps the default), every screen is written to\n"
             "standard output as 25 lines of text and an empty line, each message also goes\n"
             "to standard error as \"pxf: text\", and the run ends with one summary line there.\n"
             "SIGINT or SIGTERM aborts the run. Example:\n"
             "    echo y | pxf { CHIP EXPORT > export.log\n"
             "\n") +
         std::string(console::kExitStatusHelp) +
         "\n"
         "Settings:\n"
         "  SOURCE_DATE_EPOCH  seconds since 1970: fixes the date and time of the screens\n"
         "                     and of the PXF headers, read as UTC\n"
         "  DRAV_THREADS       how many threads may read and convert cells ahead and let\n"
         "                     go of the replaced files side by side (default the\n"
         "                     processors the run may use, at most 8)\n"
         "  TERM, LANG         the terminal and its character set\n"
         "\n"
         "See pxf(1). The files: drav-drawing(5), drav-pxf(5); a new drawing's FORM.DBD\n"
         "and CONSTS.DBD are in PREFIX/share/drav-utilities.\n";
}

// Expects the banner to be on the screen already and leaves the screen cleared. The banner stays
// for the first page only, since the clear after each key press removes it.
void ShowHelpScreens(console::Console& c) {
  const auto& screens = HelpScreenLines();
  int row = kFirstScreenTopRow;
  for (std::size_t s = 0; s < screens.size(); ++s) {
    c.screen.SetColours(7, 0);
    for (const std::string& line : screens[s]) {
      // The increment leaves `row` just below the last line, which is where the prompt goes: the
      // first page has 9 lines on rows 4 to 12 and its prompt on row 13.
      console::WriteAt(c, row++, 1, 7, 0, line);
    }
    const bool last = s + 1 == screens.size();
    console::WriteAt(c, row, kPromptColumn, 2, 0, last ? kHelpExit : kHelpContinue);
    console::WaitAnyKey(c);
    // The prompt used colour 2, so the normal colours are set again before the clear and the
    // emptied screen does not depend on what the prompt left.
    c.screen.SetColours(7, 0);
    c.screen.Clear();
    // With the banner gone, later pages start at the top.
    row = 1;
  }
}

// Applies the same `usable` test as RunJob, so the answer agrees with what a run would do with
// these words. The parsed parameters are dropped, and RunJob parses the words again for itself.
bool WantsHelpScreen(const std::vector<std::string>& words) { return !ParseCommandLine(words).usable; }

}  // namespace pxf
