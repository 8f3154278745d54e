#include "pxf/driver.h"

#include <optional>

#include "celldb/drawing_lock.h"
#include "celldb/form_limits.h"
#include "console/console.h"
#include "console/drawing_templates.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "platform/dos_path.h"
#include "pxf/export_job.h"
#include "pxf/help_screen.h"
#include "pxf/import_job.h"
#include "pxf/messages.h"
#include "pxf/pxf_run.h"
#include "pxf/run_steps.h"
#include "pxf/screen_rows.h"
#include "pxf/trap_table.h"

namespace pxf {

console::FrameChoices PxfFrameChoices() {
  console::FrameChoices f;
  f.shadeChar = 177;
  f.separatorRows = {11, 15};
  f.messageRow = kMessageTopRow;
  f.listFirstColumn = 5;
  f.listLastColumn = 76;
  return f;
}

namespace {

void DrawFrame(console::Console& c) {
  console::DrawScreenFrame(c);
  console::DrawPanelTitle(c, 3, 36, kTitleProcess);
  console::DrawPanelTitle(c, 11, 32, kTitleFilesGenerated);
  console::DrawPanelTitle(c, 15, 36, kTitleMessages);
  console::ShowWorking(c);
}

// FORM.DBD sizes every table; a directory that does not exist is a path
// error rather than a missing file.
bool LoadLimits(PxfRun& run) {
  console::Console& c = *run.console;
  const std::string& dir = run.params.Exports() ? run.params.sourceDir : run.params.destDir;
  bool exists = false;
  console::RunStep(c, kStepOther, [&] { exists = platform::DirectoryExists(dir); });
  if (!exists) {
    ShowFatalBox(c, kPathIncorrect, NoSuchDirectoryText(dir));
    run.pathError = true;
    run.Abort();
    return false;
  }
  // Export only reads its drawing and writes its PXF folder; import changes
  // its drawing and reads its PXF folder. One folder that is both is held
  // once, as the writer must hold it.
  const bool exports = run.params.Exports();
  const std::string& pxfDir = exports ? run.params.destDir : run.params.sourceDir;
  bool pxfDirExists = false;
  bool sameFolder = false;
  console::RunStep(c, kStepOther, [&] {
    pxfDirExists = platform::DirectoryExists(pxfDir);
    sameFolder = pxfDirExists && platform::SameDirectory(dir, pxfDir);
  });
  const celldb::DrawingUse use = exports && !sameFolder ? celldb::DrawingUse::kRead : celldb::DrawingUse::kWrite;
  bool locked = false;
  if (!console::RunStep(c, kStepOther, [&] { locked = celldb::LockDrawing(dir, use, run.drawingLock); })) return false;
  if (!locked) {
    ShowFatalBox(c, kDrawingInUse);
    run.drawingInUse = true;
    return false;
  }
  if (pxfDirExists && !sameFolder) {
    const platform::LockKind kind = exports ? platform::LockKind::kExclusive : platform::LockKind::kShared;
    if (!console::RunStep(c, kStepOther, [&] { locked = run.pxfFolderLock.Acquire(pxfDir, kind); })) return false;
    if (!locked) {
      ShowFatalBox(c, kPxfFolderInUse);
      run.drawingInUse = true;
      return false;
    }
  }
  std::optional<celldb::FormLimits> limits;
  run.fileInHand = dir + "FORM.DBD";
  if (!console::RunStep(c, kStepOpenForReading, [&] { limits = celldb::ReadFormLimits(dir); })) {
    run.formMissing = true;
    console::HintDrawingTemplates(c, dir);
    return false;
  }
  if (!limits) {
    ShowWarning(c, MissingFileText(run.fileInHand));
    run.formMissing = true;
    console::HintDrawingTemplates(c, dir);
    return false;
  }
  run.tables = celldb::CellTables(*limits);
  return true;
}

void AskLesserCells(PxfRun& run) {
  const bool exporting = run.params.Exports();
  const std::string_view verb = exporting ? kLesserQuestionMake : kLesserQuestionReplace;
  const std::string_view answer = exporting ? "y" : "n";
  const std::string text = std::string(kLesserQuestionStart) + std::string(verb) + std::string(kLesserQuestionEnd) +
                           std::string(answer) + std::string(kQuestionClose);
  run.lesserCells = AskQuestion(run, 10, text, answer);
}

// How the run ended, for the summary line, when it did not complete.
SummaryEnding Ending(const PxfRun& run, int status) {
  if (status == console::kExitCompleted) return SummaryEnding::kCompleted;
  if (run.Aborted() && !run.pathError) return SummaryEnding::kAborted;
  // A path error ends the job; the cells it kept out were not merely skipped.
  if (run.cellsSkipped && !run.majorError && !run.cellListError && !run.pathError) {
    return SummaryEnding::kCellsLeftOut;
  }
  return SummaryEnding::kFailed;
}

// The summary line's words: how many cells went where, and how the run ended
// when it did not complete.
std::string SummaryWords(const PxfRun& run, int status) {
  const bool exporting = run.params.Exports();
  const std::size_t cells = exporting ? run.writtenNames.size() : static_cast<std::size_t>(run.cellsStored);
  return SummaryText(cells, exporting, run.params.sourceShown, run.params.destShown, run.declined, Ending(run, status));
}

// The end of a run, by the first case that holds; the exit status.
int EndRun(PxfRun& run) {
  console::Console& c = *run.console;
  int status = console::kExitFailed;
  if (run.Aborted() && !run.pathError) {
    console::PrintCentredLine(c, kAbortedLineRow, 14, kAbortedLine);
  } else if (run.majorError) {
    ShowFatalBox(c, kMajorError);
  } else if (run.cellListError) {
    ShowFatalBox(c, kCellListError);
  } else if (!run.pathError && !run.formMissing && !run.constsMissing && !run.drawingInUse) {
    status = console::kExitCompleted;
  }
  if (status != console::kExitCompleted) console::ShowPausedExit(c);
  if (status == console::kExitCompleted && run.cellsSkipped) status = console::kExitFailed;
  console::SetRunSummary(c, SummaryWords(run, status));
  return status;
}

int RunJob(PxfRun& run, const std::vector<std::string>& words) {
  console::Console& c = *run.console;
  console::DrawBanner(c, kToolTitle);
  run.params = ParseCommandLine(words);
  if (!run.params.usable) {
    console::SetRunSummary(c, std::string(kSummaryHelpShown));
    ShowHelpScreens(c);
    return console::kExitBadCommandLine;
  }
  DrawFrame(c);
  if (!run.params.namesPastTheTenth.empty()) {
    // Cells asked for and left out: said before anything is done, and the
    // run fails.
    std::string all;
    for (const std::string& name : run.params.namesPastTheTenth) all += (all.empty() ? "" : " ") + name;
    const std::string text = NamesNotProcessedText(run.params.namesPastTheTenth);
    // Standard error gets every name where the panel had to cut the list.
    const bool cut = text.compare(0, all.size(), all) != 0;
    ShowWarning(c, text, cut ? all : "");
    run.cellsSkipped = true;
  }
  if (LoadLimits(run)) {
    console::PrintCentredLine(c, kProcessLineRow, 14, ProcessLineText(run.params));
    if (run.params.Named()) AskLesserCells(run);
    if (run.params.Exports()) {
      ExportJob(run);
    } else {
      ImportJob(run);
    }
  }
  return EndRun(run);
}

}  // namespace

int RunPxf(const std::vector<std::string>& words, std::unique_ptr<platform::ConsoleDevice> device) {
  PxfRun run;
  std::unique_ptr<console::Console> c = console::StartConsole(PxfFrameChoices(), PxfTrapTable(run), std::move(device));
  if (!c) return console::kExitFailed;
  run.console = c.get();
  // A signal at a question ends the run as Esc does: the abort line, the
  // exit pause.
  c->escEnding = [&run](console::Console&) { EndRun(run); };
  return console::RunProgram(*c, [&] { return RunJob(run, words); });
}

}  // namespace pxf
