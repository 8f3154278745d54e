/*
 * Asks the export's questions on the text panel and keeps the answers in run.job, which the
 * conversion reads later. LoadDrawing stands between the questions: it needs the path and stream
 * name from AskNames, and it reads the unit name and DRAV units that AskUnits offers as defaults.
 * Questions whose answer could not be used are repeated until it can. A drawing or stream file
 * that cannot be had makes LoadDrawing return false after a message.
 */
#include "strmout/dialogue.h"

#include <cmath>
#include <limits>
#include <span>
#include <optional>

#include "celldb/catalogue.h"
#include "celldb/constants.h"
#include "celldb/drawing_lock.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "console/normalise_path.h"
#include "console/prompts.h"
#include "console/text_case.h"
#include "platform/number_form.h"
#include "strmout/messages.h"

namespace strmout {

namespace {

constexpr int kTextColumn = 6;
constexpr int kPanel = 6;
constexpr int kCellColumn = 10;
constexpr int kCellFirstRow = 11;
// This row is not asked on: questions stand on rows 11 to 22, twelve names to a page.
constexpr int kCellPageRow = 23;

void WriteLines(console::Console& c, int firstRow, std::span<const std::string_view> lines) {
  int row = firstRow;
  for (std::string_view line : lines) console::WriteAt(c, row++, kTextColumn, 15, kPanel, line);
}

// A line prompt: the text, "? ", one line read; the cursor then goes below.
std::string LineInput(console::Console& c, int row, int column, int colour, std::string_view prompt) {
  console::WriteAt(c, row, column, colour, kPanel, prompt);
  c.screen.Write("? ");
  const std::string answer = console::ReadTrimmedAnswer(c);
  // The cursor is placed explicitly, so that what follows starts from the same spot however long
  // the answer was.
  c.screen.Locate(row + 1, column);
  return answer;
}

// An integer prompt: empty gives 0; a value outside 16 bits is refused with
// "Overflow" and asked again at the same place, as an integer input is.
std::int16_t IntegerInput(console::Console& c, int row, int colour, std::string_view prompt) {
  for (;;) {
    const std::string answer = LineInput(c, row, kTextColumn, colour, prompt);
    const double value = platform::RoundHalfEven(platform::ValueOfText(answer));
    // The range is tested after rounding and before the cast: 32767.4 becomes 32767 and passes,
    // 32767.5 becomes 32768 and is refused. A cast of a value out of range would be undefined.
    if (value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max()) {
      return static_cast<std::int16_t>(value);
    }
    console::WriteAt(c, row + 1, kTextColumn, 12, kPanel, kOverflow);
    console::ReportNotice(c, kOverflow);
    console::BeforeAskingAgain(c, prompt);
    console::PaintPanelRow(c, row);
  }
}

void Prompt(console::Console& c, int row, int colour) {
  c.screen.SetColours(colour, kPanel);
  c.screen.Locate(row, kTextColumn);
}

}  // namespace

// Keeps the last eight characters and only then looks for the extension, so the result can be
// eleven long: "longdrawing" becomes GDRAWING.DB, and "chip" becomes CHIP.DB. An empty answer
// gives just .DB.
std::string LibraryNameFrom(std::string_view answer) {
  std::string name = console::UpperCase(answer);
  if (name.size() > 8) name = name.substr(name.size() - 8);
  if (!name.ends_with(".DB")) name += ".DB";
  return name;
}

// Upper case and the last eight characters, so "inverter10" becomes VERTER10. The result is
// compared whole with the catalogue's names when cells are chosen, so a change here changes which
// cells match.
std::string CellNameFrom(std::string_view answer) {
  std::string name = console::UpperCase(answer);
  if (name.size() > 8) name = name.substr(name.size() - 8);
  return name;
}

// Gives the size of one CALMA unit, first in physical units and then in metres. At 1000 units per
// um that is 0.001 and 1e-9; at 25400 per mil the metres are again 2.54e-5 / 25400 = 1e-9. Any
// unit name but "mil" counts as micrometres, and the divisor must not be 0; AskUnits lets neither
// another name nor a count of 0 through.
UnitsValues UnitsFor(const JobParameters& job) {
  if (job.standardUnits) return {0.001, 1e-9};
  const double metres = job.unitName == "mil" ? 2.54e-5 : 1e-6;
  return {1 / job.calmaUnitsPerUnit, metres / job.calmaUnitsPerUnit};
}

void AskNames(StrmoutRun& run) {
  console::Console& c = *run.console;
  JobParameters& job = run.job;
  job.libraryName = LibraryNameFrom(LineInput(c, 8, kTextColumn, 15, kAskDrawingName));
  job.drawingPath = console::NormalisePath(LineInput(c, 10, kTextColumn, 14, kAskDrawingPath));
  for (;;) {
    job.streamName = console::UpperCase(LineInput(c, 12, kTextColumn, 10, kAskStreamName));
    // The name becomes the stream file's name with .CSF added, so an empty one is asked again; the
    // two answers above are taken even when empty.
    if (!job.streamName.empty()) break;
    console::BeforeAskingAgain(c, kAskStreamName);
    console::PaintPanelRow(c, 12);
  }
}

// Takes the stream file's lock, then the drawing's, before reading any of the drawing, and stops
// at the first step that fails. Both locks are kept in the run and not in this function, so they
// outlast the call and still hold during the conversion.
bool LoadDrawing(StrmoutRun& run) {
  console::Console& c = *run.console;
  // The stream file's folder is put in order when no one holds it, and the
  // file is this run's alone to write.
  const std::string streamFile = run.job.streamName + ".CSF";
  platform::TidyDirectoryOf(streamFile);
  if (!run.streamFileLock.Acquire(streamFile)) {
    console::ShowBoxedMessage(c, kStreamFileInUse, 15, 4, 16);
    return false;
  }
  bool locked = false;
  console::RunStep(c, kStepOther, [&] {
    locked = celldb::LockDrawing(run.job.drawingPath, celldb::DrawingUse::kRead, run.drawingLock);
  });
  if (!locked) {
    console::ShowBoxedMessage(c, kDrawingInUse, 15, 4, 16);
    return false;
  }
  // A file there that cannot be read ends the run through the trap.
  std::optional<celldb::DrawingConstants> constants;
  console::RunStep(c, kStepConstants, [&] {
    constants = celldb::ReadConstants(run.job.drawingPath, celldb::ConstantsReading::kWholeFirstLine);
  });
  if (!constants) {
    console::ShowBoxedMessage(c, kConstantsMissing, 15, 4, 16);
    return false;
  }
  run.constants = *constants;
  celldb::CatalogueRead read;
  console::RunStep(c, kStepCatalogue, [&] { read = celldb::ReadCatalogue(run.job.drawingPath, run.catalogue); });
  if (read.status == celldb::CatalogueStatus::kMissing) {
    console::ShowBoxedMessage(c, kCatalogueMissing, 15, 4, 16);
    return false;
  }
  if (read.status == celldb::CatalogueStatus::kRefused) {
    console::ShowBoxedMessage(c, CatalogueRefusedMessage(read), 15, 4, 16);
    return false;
  }
  // Lower case, because AskUnits and UnitsFor compare the name with "um" and "mil" exactly.
  run.job.unitName = console::LowerCase(run.constants.unitName);
  run.job.dravUnitsPerUnit = run.constants.unitsPerPhysical;
  return true;
}

// Repeats the whole screen until the units can be used. Answers are written straight into the job,
// so after a refusal the last ones given come back as the defaults.
void AskUnits(StrmoutRun& run) {
  console::Console& c = *run.console;
  JobParameters& job = run.job;
  for (;;) {
    console::DrawScreenFrame(c);
    WriteLines(c, 5, kUnitsText);
    // Counts down the panel as questions are added, since the custom questions and the line for
    // mils appear only in some cases.
    int row = 9;
    Prompt(c, row, 10);
    job.standardUnits = console::AskYesNo(c, kAskStandardUnits, "y");
    if (!job.standardUnits) {
      row += 2;
      Prompt(c, row, 10);
      job.unitName = console::LowerCase(console::AskWithDefault(c, kAskUnitName, job.unitName));
      row += 2;
      Prompt(c, row, 10);
      job.calmaUnitsPerUnit = console::AskNumberWithDefault(c, kAskCalmaUnits, job.calmaUnitsPerUnit);
    }
    if (job.standardUnits) {
      // The UNITS record then says 1000 CALMA units per micrometre; a drawing
      // kept in mils is scaled by 25.4 micrometres per mil so that it holds.
      job.calmaUnitsPerUnit = job.unitName == "mil" ? 25400 : 1000;
      if (job.unitName == "mil") {
        row += 2;
        console::WriteAt(c, row, kTextColumn, 11, kPanel, MilStandardUnitsLine(job.calmaUnitsPerUnit));
      }
    }
    row += 2;
    Prompt(c, row, 10);
    job.dravUnitsPerUnit =
        static_cast<float>(console::AskNumberWithDefault(c, kAskDravUnits, job.dravUnitsPerUnit));
    // CALMA units per DRAV unit: 1000 against 4 gives 250. It is computed before the checks
    // because they also test the quotient, which can overflow or reach 0 although both counts are
    // good.
    job.scaleFactor = static_cast<float>(job.calmaUnitsPerUnit / job.dravUnitsPerUnit);
    // Standard units keep the name read from the drawing, so a name other than these two is
    // refused there as well; answering no to standard units is the way to enter another.
    const bool knownUnit = job.unitName == "um" || job.unitName == "mil";
    const bool positive = job.calmaUnitsPerUnit > 0 && job.dravUnitsPerUnit > 0;
    // A unit count beyond the 32-bit real, or a scale that comes to 0 in
    // it, would put every point of the drawing at the origin.
    const bool held = std::isfinite(job.calmaUnitsPerUnit) && std::isfinite(job.dravUnitsPerUnit) &&
                      std::isfinite(job.scaleFactor) && job.scaleFactor > 0;
    if (knownUnit && positive && held) return;
    row += 2;
    // Only the first reason is shown: the unit name, then the sign, then the size.
    const std::string_view refusal = !knownUnit ? kUnknownUnits : !positive ? kUnitsNotPositive : kOverflow;
    console::WriteAt(c, row, kTextColumn, 12, kPanel, refusal);
    console::ReportNotice(c, refusal);
    console::ShowPausedContinue(c);
    console::BeforeAskingAgain(c, kAskStandardUnits);
  }
}

void AskLayerAndDatatype(StrmoutRun& run) {
  console::Console& c = *run.console;
  console::DrawScreenFrame(c);
  WriteLines(c, 5, kLayerText);
  run.job.relocatedLayer = IntegerInput(c, 8, 9, kAskRelocatedLayer);
  console::DrawScreenFrame(c);
  WriteLines(c, 5, kDatatypeText);
  run.job.datatype = IntegerInput(c, 8, 14, kAskDatatype);
}

// Reads cell names until an empty answer. No names at all means that the conversion takes every
// cell, and the question about lesser cells is then left out.
void AskCells(StrmoutRun& run) {
  console::Console& c = *run.console;
  JobParameters& job = run.job;
  console::DrawScreenFrame(c);
  WriteLines(c, 5, kCellsText);
  console::WriteAt(c, 10, kCellColumn, 11, kPanel, kCellsToConvert);
  int row = kCellFirstRow;
  for (;;) {
    const std::string answer = LineInput(c, row, kCellColumn, 11, kAskCell);
    if (answer.empty()) break;
    job.namedCells.push_back(CellNameFrom(answer));
    // The list keeps the names in the order given, repeats included; the set serves the lookup
    // made for each catalogue entry, so a name given twice selects its cell once.
    run.namedSet.insert(job.namedCells.back());
    if (++row == kCellPageRow) {
      // A full page is cleared and filled again from the top; the names already given stay in the
      // job.
      for (int r = kCellFirstRow; r <= kCellPageRow; ++r) console::PaintPanelRow(c, r);
      row = kCellFirstRow;
    }
  }
  if (job.namedCells.empty()) return;
  console::DrawScreenFrame(c);
  WriteLines(c, 5, kLesserText);
  Prompt(c, 8, 14);
  job.addLesserCells = console::AskYesNo(c, kAskLesserCells, "y");
}

void AskReport(StrmoutRun& run) {
  console::Console& c = *run.console;
  JobParameters& job = run.job;
  console::DrawScreenFrame(c);
  WriteLines(c, 6, kPrintText);
  Prompt(c, 9, 13);
  job.printing = console::AskYesNo(c, kAskPrint, "n");
  WriteLines(c, 11, kPauseText);
  Prompt(c, 14, 9);
  job.pausing = console::AskYesNo(c, kAskPause, "y");
  // The console holds its own copy of both choices, so a later change to the job alone would not
  // reach it.
  c.printing = job.printing;
  c.choices.listPauseOption = job.pausing;
}

}  // namespace strmout
