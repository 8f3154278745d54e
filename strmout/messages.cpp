/*
 * Builds the lines whose wording depends on a value: dialogue, checks, refusals, endings and the
 * summary. The functions keep no shared state and return new strings, so they can be called in any
 * order; the fixed wording comes from the constants in the header. Printed number forms bring
 * their own blanks, which is why many literals touch a number without a space, while
 * std::to_string brings none and its literals carry the spaces. PrintedDouble makes the
 * blank-padded form for 64-bit reals.
 */
#include "strmout/messages.h"

#include <cmath>
#include <cstdio>

#include "platform/number_form.h"
#include "platform/run_time_error.h"

namespace strmout {

std::string WorkingText(std::string_view streamName) {
  return "Working on " + std::string(streamName) + ".CSF ... Hit <esc> to Abort ";
}

std::string RankLine(int rank) { return "Rank" + platform::PrintedNumber(rank) + "Cells:"; }

std::string LimitsLine(int boxes, int paths, int vertices, int cells, int ranks) {
  using platform::PrintedNumber;
  return PrintedNumber(boxes) + "Boxes," + PrintedNumber(paths) + "Paths," + PrintedNumber(vertices) +
         "Vertices," + PrintedNumber(cells) + "Cells," + PrintedNumber(ranks) + "Ranks";
}

// `text` has to end in "X=", as the geometry check constants do, because x is appended straight
// after it.
std::string CheckMessage(std::string_view text, float x, float y, int layer) {
  return std::string(text) + platform::PrintedSingle(x) + ", Y=" + platform::PrintedSingle(y) +
         ", L=" + platform::PrintedNumber(layer);
}

// Zero or less in exactUnits selects the ending without a scale: a count of 1 with 0 gives "1
// Value Rounded to CALMA Units!". Above 0 the scale is narrowed to a float for display.
std::string ValuesRoundedMessage(long long count, double exactUnits) {
  std::string text = std::to_string(count) + (count == 1 ? " Value Rounded" : " Values Rounded");
  if (exactUnits <= 0) return text + " to CALMA Units!";
  return text + " ... Exact at" + platform::NumberTextSingle(static_cast<float>(exactUnits)) +
         " CALMA Units per Unit!";
}

std::string OutOfRangeMessage(std::string_view cellName, std::string_view element, int number) {
  return std::string(element) + " " + std::to_string(number) + " of " + std::string(cellName) +
         " Leaves the 32-Bit Range ... Not Written!";
}

// The number in parentheses is the index that matched no cell: reference 2 of TOP with index 9
// gives "Reference 2 of TOP Names no Cell (9) ... Not Written!".
std::string UnknownCellMessage(std::string_view cellName, int reference, int index) {
  return "Reference " + std::to_string(reference) + " of " + std::string(cellName) + " Names no Cell (" +
         std::to_string(index) + ") ... Not Written!";
}

std::string RankNotBelowMessage(std::string_view cellName, int reference, std::string_view placed) {
  return "Reference " + std::to_string(reference) + " of " + std::string(cellName) + " Places " +
         std::string(placed) + ", not of a Lower Rank ... Not Written!";
}

// Follows the layout of CheckMessage, with the word none standing where X and Y would be, since an
// empty chain has no point to report.
std::string EmptyChainMessage(int layer) {
  return std::string(kSinglePoint) + " none , Y= none , L=" + platform::PrintedNumber(layer);
}

std::string TooLongMessage(std::string_view fileName, std::string_view limitName) {
  return std::string(fileName) + " Exceeds the FORM.DBD " + std::string(limitName) + " Limit ... Not Read!";
}

std::string TooLargeMessage(std::string_view fileName) {
  return std::string(fileName) + " is Too Large ... Not Read!";
}

bool IsRefusedFile(const celldb::CellFileRead& read) {
  return read.status == celldb::CellFileStatus::kTooLong || read.status == celldb::CellFileStatus::kTooLarge;
}

// Call it only when IsRefusedFile holds: any status but kTooLarge is worded as an exceeded limit,
// and read.exceeded is then taken as the limit that was passed.
std::string RefusedFileMessage(const celldb::CellFileRead& read) {
  if (read.status == celldb::CellFileStatus::kTooLarge) return TooLargeMessage(read.fileName);
  return TooLongMessage(read.fileName, celldb::FormKey(read.exceeded));
}

// Two codes have a reason of their own; any other code gets the general wording.
std::string DamagedFileMessage(std::string_view fileName, int code) {
  const std::string name(fileName);
  if (code == platform::kInputPastEnd) return name + " is Cut Short ... Not Read!";
  if (code == platform::kPathFileAccessError) return name + " is no Regular File ... Not Read!";
  return name + " Could not be Read ... Not Read!";
}

std::string NamedCellNotFoundMessage(std::string_view name) {
  return "Cell " + std::string(name) + " is not in the Drawing ... Not Converted!";
}

std::string CatalogueRefusedMessage(const celldb::CatalogueRead& read) {
  // A name as read may hold any byte: control characters are shown as "?".
  std::string name = read.cellName;
  for (char& ch : name) {
    // The cast keeps bytes above 127 from turning negative where char is signed; they would
    // otherwise count as below 32 and be replaced too.
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = '?';
  }
  switch (read.problem) {
    case celldb::CatalogueProblem::kBadCount: return "CELLS.DBD Holds an Incorrect Cell Count!";
    case celldb::CatalogueProblem::kTooManyCells: return "CELLS.DBD Lists More Than 255 Cells!";
    case celldb::CatalogueProblem::kBadName: return "CELLS.DBD Holds an Incorrect Cell Name: " + name + "!";
    case celldb::CatalogueProblem::kTooLarge: return "CELLS.DBD is Too Large!";
    case celldb::CatalogueProblem::kValueOutOfRange:
      return "CELLS.DBD Holds a Value Out of Range for Cell " + name + "!";
    // kNone leaves the switch and ends, like a value without a case, in the general message below.
    case celldb::CatalogueProblem::kNone: break;
  }
  return "CELLS.DBD Could not be Read!";
}

std::string MilStandardUnitsLine(double calmaUnitsPerMil) {
  return "Standard Units: 25.4 um per mil, so" + PrintedDouble(calmaUnitsPerMil) + "CALMA Units per mil";
}

std::string MissingFileEnding(std::string_view fileName) {
  return "Aborted Because of Missing " + std::string(fileName) + " File!";
}

std::string AbortedEnding(std::int64_t length) {
  return "Aborted with" + platform::NumberText(length) + " bytes in CSF File!";
}

std::string FinishedEnding(std::int64_t length) {
  return "*** Finished with" + platform::NumberText(length) + " bytes in CSF File ***";
}

std::string CellDetail(std::string_view cellName) { return "cell " + std::string(cellName); }

std::string ScaleDetailText(float calmaUnitsPerDravUnit) {
  return "written with" + platform::NumberTextSingle(calmaUnitsPerDravUnit) + " CALMA units per DRAV unit";
}

std::string ReportTitleLine(std::string_view date, std::string_view time) {
  return "*** DRAV to CSF Conversion Report  " + std::string(date) + "  " + std::string(time) + " ***";
}

// The tests run in order of precedence: nothing to write, a missing file, an abort, then a
// completed run. Rounded values and left-out elements are mentioned only for a completed run.
std::string SummaryText(const SummaryFigures& f) {
  if (f.nothingToWrite) {
    return std::string(f.aborted ? "aborted, " : "") + "no stream file written: not one structure to write to " +
           std::string(f.streamName) + ".CSF";
  }
  const int n = f.structures;
  // An empty drawing path is shown as ".", the current directory.
  std::string words = std::to_string(n) + (n == 1 ? " structure" : " structures") + " written to " +
                      std::string(f.streamName) + ".CSF (" + std::to_string(f.length) + " bytes) from " +
                      (f.drawingPath.empty() ? std::string(".") : std::string(f.drawingPath));
  // A missing file is named even if `aborted` is set as well.
  if (f.missingFile) return "stopped at missing " + std::string(f.missingFileName) + ", " + words;
  if (f.aborted) return "aborted, " + words;
  if (f.rounded > 0) words += ", " + std::to_string(f.rounded) + " values rounded";
  if (f.elementRefused) return words + ", some elements left out";
  return words;
}

std::string PrintedDouble(double value) {
  // Whole numbers take the integer form. The bound of 1e15 keeps the cast within 64 bits, and
  // infinities and NaN fail the test, so they are not cast.
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    return platform::PrintedNumber(static_cast<std::int64_t>(value));
  }
  char buffer[40];
  // The sign is left off here and put back at the end, so that the leading "0." can be found at
  // position 0.
  std::snprintf(buffer, sizeof buffer, "%.16G", std::fabs(value));
  std::string digits = buffer;
  // Text with an exponent is left alone, because its last zero may belong to the exponent: 1.5E+20
  // would become 1.5E+2.
  if (digits.find('E') == std::string::npos && digits.find('.') != std::string::npos) {
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  // Drops the zero before the point, so -0.25 comes out as "-.25 ".
  if (digits.starts_with("0.")) digits.erase(0, 1);
  return (value < 0 ? "-" : " ") + digits + " ";
}

}  // namespace strmout
