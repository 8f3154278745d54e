#include "strmout/driver.h"

#include <optional>

#include "celldb/form_limits.h"
#include "console/console.h"
#include "console/drawing_templates.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "platform/dos_path.h"
#include "strmout/conversion.h"
#include "strmout/dialogue.h"
#include "strmout/help_screen.h"
#include "strmout/lesser_cells.h"
#include "strmout/messages.h"
#include "strmout/report.h"
#include "strmout/strmout_run.h"
#include "strmout/trap_table.h"

namespace strmout {

namespace {

void ShowConfiguration(StrmoutRun& run) {
  console::Console& c = *run.console;
  const celldb::FormLimits& l = run.limits;
  console::WriteAt(c, 5, 6, 9, 6, kConfiguredFor);
  console::WriteAt(c, 6, 6, 15, 6, LimitsLine(l.box, l.path, l.vtx, l.cell, l.rank));
}

// The summary line: what was written, from where, and how the run ended.
std::string SummaryWords(const StrmoutRun& run) {
  return SummaryText({run.nothingToWrite, run.Aborted(), run.missingFile, run.missingFileName, run.structuresWritten,
                      run.job.streamName, run.streamLength, run.job.drawingPath, run.scaled.rounded,
                      run.elementRefused});
}

int RunJob(StrmoutRun& run, const std::vector<std::string>& words) {
  console::Console& c = *run.console;
  console::DrawBanner(c, kBanner);
  if (WantsHelpScreen(words)) {
    console::SetRunSummary(c, std::string(kSummaryHelpShown));
    ShowHelpScreen(c);
    return console::kExitBadCommandLine;
  }
  console::DrawScreenFrame(c);
  console::ShowStatus(c, "");
  console::SetRunSummary(c, std::string(kSummaryNoStreamFile));

  // FORM.DBD of the current directory sizes the tables before the drawing
  // is named; the run ends when it is missing (the trap ends it when it is
  // there but cannot be read). Where no file stands, the hint comes first.
  if (!platform::FileExists("FORM.DBD")) console::HintDrawingTemplates(c, "");
  std::optional<celldb::FormLimits> limits;
  console::RunStep(c, kStepFormLimits, [&] { limits = celldb::ReadFormLimits(""); });
  if (!limits) {
    console::ShowBoxedMessage(c, kFormMissing, 15, 4, 16);
    console::ShowPausedExit(c);
    return console::kExitFailed;
  }
  run.limits = *limits;
  run.tables = std::make_unique<celldb::CellTables>(run.limits);
  ShowConfiguration(run);

  AskNames(run);
  if (!LoadDrawing(run)) {
    console::ShowPausedExit(c);
    return console::kExitFailed;
  }
  AskUnits(run);
  AskLayerAndDatatype(run);
  AskCells(run);
  AskReport(run);
  c.choices.workingText = WorkingText(run.job.streamName);
  PrintReportHeader(run);
  if (run.job.addLesserCells) AddLesserCells(run);

  int status = RunConversion(run);
  std::string summary = SummaryWords(run);
  if (run.streamLength > 0 || run.nothingToWrite) {
    // A typed name the drawing does not hold was asked for and not done: the
    // run must not report success.
    std::string unknown;
    for (const std::string& name : run.job.namedCells) {
      if (run.catalogue.FindCell(name) != 0) continue;
      console::ReportNotice(c, NamedCellNotFoundMessage(name));
      unknown += " " + name;
    }
    if (!unknown.empty()) {
      summary += std::string(kSummaryNotInDrawing) + unknown;
      status = console::kExitFailed;
    }
  }
  console::SetRunSummary(c, summary);
  console::ShowPausedExit(c);
  return status;
}

}  // namespace

console::FrameChoices StrmoutFrameChoices() {
  console::FrameChoices f;
  f.shadeChar = 176;
  f.messageRow = 16;
  f.listTopRow = 13;
  f.listColumn = 10;
  f.paging = console::ListPaging::kPauseThenRestart;
  f.listRepaintFromRow = 12;
  return f;
}

int RunStrmout(const std::vector<std::string>& words, std::unique_ptr<platform::ConsoleDevice> device) {
  std::unique_ptr<console::Console> c = console::StartConsole(StrmoutFrameChoices(), StrmoutTrapTable(), std::move(device));
  if (!c) return console::kExitFailed;
  auto run = std::make_unique<StrmoutRun>();
  run->console = c.get();
  // Questions are asked only before the stream file is opened: a run cut
  // short at one leaves no file and says so where the Esc ending stands.
  c->escEnding = [](console::Console& con) {
    console::SetRunSummary(con, std::string(kSummaryAbortedNoStreamFile));
    console::ClearMessageArea(con, 12);
    const std::string text(kAbortedNoFile);
    console::WriteAt(con, 16, console::CentringColumn(41, static_cast<int>(text.size())), 14, 6, text);
    console::ShowPausedExit(con);
  };
  return console::RunProgram(*c, [&] { return RunJob(*run, words); });
}

}  // namespace strmout
