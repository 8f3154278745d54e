#include "strmout/driver.h"

#include <optional>

#include "celldb/form_limits.h"
#include "console/console.h"
#include "console/drawing_templates.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "platform/dos_path.h"
#include "strmout/command_line.h"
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
  if (run.nothingToWrite) {
    return std::string(run.Aborted() ? "aborted, " : "") + "no stream file written: not one structure to write to " +
           run.job.streamName + ".CSF";
  }
  const int n = run.structuresWritten;
  std::string words = std::to_string(n) + (n == 1 ? " structure" : " structures") + " written to " +
                      run.job.streamName + ".CSF (" + std::to_string(run.streamLength) + " bytes) from " +
                      (run.job.drawingPath.empty() ? std::string(".") : run.job.drawingPath);
  if (run.missingFile) return "stopped at missing " + run.missingFileName + ", " + words;
  if (run.Aborted()) return "aborted, " + words;
  if (run.scaled.rounded > 0) words += ", " + std::to_string(run.scaled.rounded) + " values rounded";
  if (run.elementRefused) return words + ", some elements left out";
  return words;
}

int RunJob(StrmoutRun& run, const std::vector<std::string>& words) {
  console::Console& c = *run.console;
  console::DrawBanner(c, kBanner);
  if (WantsHelpScreen(words)) {
    console::SetRunSummary(c, "help shown: the tool takes no command line");
    ShowHelpScreen(c);
    return console::kExitBadCommandLine;
  }
  console::DrawScreenFrame(c);
  console::ShowStatus(c, "");
  console::SetRunSummary(c, "no stream file written");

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
      summary += ", not in the drawing:" + unknown;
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
    console::SetRunSummary(con, "aborted, no stream file written");
    console::ClearMessageArea(con, 12);
    const std::string text(kAbortedNoFile);
    console::WriteAt(con, 16, console::CentringColumn(41, static_cast<int>(text.size())), 14, 6, text);
    console::ShowPausedExit(con);
  };
  return console::RunProgram(*c, [&] { return RunJob(*run, words); });
}

}  // namespace strmout
