/*
 * Builds the plain help as one string, with fixed wording before and after the exit status section
 * that the console library supplies; it prints nothing itself.
 */
#include "strmin/help_text.h"

#include "console/tool_main.h"

namespace strmin {

// Returns a new string on each call, with a newline at its end. The defaults in parentheses, such
// as (4) and (n), are typed into the text and not read from the dialogue's code, so a changed
// default or a reordered question must be changed here by hand.
std::string PlainHelp() {
  // The conversion to std::string is what lets + append the later pieces, since two bare literals
  // cannot be added. The closing block needs no conversion, because by then the left side is
  // already a string.
  return std::string(
             "Usage: strmin                 asks everything in its dialogue\n"
             "       strmin --help | --version\n"
             "\n"
             "Converts a Calma stream file (NAME.CSF, the GDSII stream format) into PXF text cell\n"
             "files, one per structure, in a destination directory, for pxf to read into a drawing.\n"
             "The dialogue asks, in this order: the destination directory, the stream file without\n"
             "\".CSF\", the DRAV units per physical unit (4), the VAX 2048 filter (n), the datatypes\n"
             "and layers to accept (\"-\" for all, or values and ranges such as 1 3 5-7), layer\n"
             "equates such as 0=5 (an empty line ends them), the structures to convert (an empty\n"
             "line ends them; none means all; the structures they place come too), whether PXF\n"
             "files already present are replaced (n) and whether a report is printed (n).\n"
             "Each structure's file is named after the last 8 characters of its name; a name that\n"
             "cannot make a file name ends the run before any file is written.\n"
             "\n"
             "Without a terminal (batch mode) each question reads one line of standard input (an\n"
             "empty line or the end of input keeps the default), no wait blocks, every screen is\n"
             "written to standard output as 25 lines of text and an empty line, each message also\n"
             "goes to standard error as \"strmin: text\", and the run ends with one summary line\n"
             "there. SIGINT or SIGTERM acts as Esc. Example: strmin < answers.txt > strmin.log\n"
             "\n") +
         std::string(console::kExitStatusHelp) +
         "\n"
         "Settings:\n"
         "  DRAV_PRINTER       the line printer of the report: a file or device, or |command\n"
         "  SOURCE_DATE_EPOCH  fixes the date and time of the PXF headers and the report\n"
         "  TERM, LANG         the terminal and its character set\n"
         "\n"
         "See strmin(1).\n";
}

}  // namespace strmin
