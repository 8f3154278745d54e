#include "pxf/run_steps.h"

#include <algorithm>
#include <optional>

#include "console/error_trap.h"
#include "console/frame.h"
#include "console/prompts.h"
#include "platform/files.h"
#include "pxf/messages.h"
#include "pxf/trap_table.h"

namespace pxf {

void ShowStepLine(PxfRun& run, std::string_view text) {
  console::PrintCentredLine(*run.console, kStepLineRow, 15, text);
  console::Present(*run.console);
}

void ShowFilesLine(PxfRun& run, std::string_view text) {
  console::PrintCentredLine(*run.console, kFilesLineRow, 10, text);
}

bool AskQuestion(PxfRun& run, int column, std::string_view text, std::string_view defaultAnswer) {
  console::Console& c = *run.console;
  console::WriteAt(c, kQuestionRow, column, 10, 6, text);
  // The line input drops blanks around the answer, as the system's has always done.
  std::string answer = console::ReadTrimmedAnswer(c);
  if (answer.empty()) answer = std::string(defaultAnswer);
  console::ClearMessageArea(c, kMessagePanelRow);
  return console::IsYes(answer);
}

bool AskReplaceQuestion(PxfRun& run) {
  const bool yes = AskQuestion(run, 7, std::string(kReplaceQuestion) + "n" + std::string(kQuestionClose), "n");
  if (!yes) run.declined = true;
  return yes;
}

celldb::CatalogueStatus LoadCatalogue(PxfRun& run, const std::string& dir, bool& failed) {
  celldb::CatalogueRead read;
  run.fileInHand = dir + "CELLS.DBD";
  console::RunStep(*run.console, failed, kStepOpenForReading,
                   [&] { read = celldb::ReadCatalogue(dir, run.catalogue); });
  if (failed) return celldb::CatalogueStatus::kRefused;
  if (read.status == celldb::CatalogueStatus::kMissing) ShowWarning(*run.console, MissingFileText(run.fileInHand));
  if (read.status == celldb::CatalogueStatus::kRefused) ShowWarning(*run.console, CatalogueRefusedText(read));
  return read.status;
}

bool ReadFileStep(PxfRun& run, const std::string& fullName, std::string& bytes, std::int64_t maxBytes) {
  run.fileInHand = fullName;
  std::optional<std::string> read;
  if (!console::RunStep(*run.console, kStepOpenForReading,
                        [&] { read = platform::ReadWholeFileUpTo(fullName, maxBytes); })) {
    return false;
  }
  if (!read) {
    ShowWarning(*run.console, TooLargeText(fullName));
    return false;
  }
  bytes = std::move(*read);
  return true;
}

std::int64_t MaxPxfFileBytes(const celldb::FormLimits& limits) {
  // Each record at its longest printed form (a name or marker line and
  // numbers of up to seven characters and a blank), eight times over for
  // other systems' spacing, and a megabyte for the header and comments.
  const std::int64_t records = 64 * std::int64_t{std::max<std::int16_t>(limits.cell, 0)} +
                               64 * std::int64_t{std::max<std::int16_t>(limits.box, 0)} +
                               32 * std::int64_t{std::max<std::int16_t>(limits.path, 0)} +
                               16 * std::int64_t{std::max<std::int16_t>(limits.vtx, 0)};
  return (1 << 20) + 8 * records;
}

}  // namespace pxf
