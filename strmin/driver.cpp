#include "strmin/driver.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "console/report_printer.h"
#include "platform/dos_path.h"
#include "platform/number_form.h"
#include "platform/threads.h"
#include "stream/stream_reader.h"
#include "strmin/conversion_ahead.h"
#include "strmin/dialogue.h"
#include "strmin/help_screen.h"
#include "strmin/hierarchy.h"
#include "strmin/messages.h"
#include "strmin/passes.h"
#include "strmin/pxf_output.h"
#include "strmin/screens.h"
#include "strmin/strmin_run.h"
#include "strmin/structure_table.h"
#include "strmin/trap_table.h"
#include "strmin/value_checks.h"
#include "strmin/unheld.h"

namespace strmin {

namespace {

constexpr int kEndingRow = 21;

void PrintEnding(console::Console& c, const std::string& text) {
  console::PrintReportLine(c, "");
  console::PrintReportLine(c, "");
  console::PrintReportLine(c, text);
  console::PrintReportLine(c, "");
}

// The summary line's words: files made, from which stream file, where to.
std::string SummaryWords(const StrminRun& run, bool aborted) {
  const std::string unheld = UnheldSummaryWords(run.results.unheld);
  return SummaryText({run.results.filesMade, !run.params.streamName.empty(), run.params.streamFile,
                      run.params.destPath, run.values.limited, run.values.rounded, unheld, aborted, run.writeFailed,
                      run.askedNotFound, run.cellsMissing, run.duplicateStructures});
}

int AbortEnding(StrminRun& run) {
  console::Console& c = *run.console;
  // The files finished before the abort stay.
  CommitPxfFiles(run);
  ShowRoundedValues(run);
  console::SetRunSummary(c, SummaryWords(run, true));
  const std::string text = AbortedEndingText(run.lastLookedUp, run.results.filesMade);
  console::PrintCentredLine(c, kEndingRow, 14, text);
  PrintEnding(c, text);
  console::ShowPausedExit(c);
  return console::kExitFailed;
}

// Frames of the working screens: separators at rows 14 and 18.
void WorkingFrame(StrminRun& run, std::string_view title) {
  console::Console& c = *run.console;
  console::DrawScreenFrame(c);
  // The separators belong to these two screens, not to every frame.
  for (const int row : {14, 18})
    console::WriteAt(c, row, 1, 7, c.frame.panelBackground,
                     std::string(80, static_cast<char>(c.choices.shadeChar)));
  console::DrawPanelTitle(c, 3, 36, title);
  console::DrawPanelTitle(c, 14, 34, kTitleCsfLocation);
  console::DrawPanelTitle(c, 18, 36, kTitleMessages);
}

void CounterScreen(StrminRun& run) {
  console::Console& c = *run.console;
  WorkingFrame(run, kTitleCounter);
  const int bg = c.frame.panelBackground;
  console::PrintCentredLine(c, 5, 15, kGeneratingPxfFiles);
  console::WriteAt(c, 6, 6, 10, bg, kPxfFilesLabel);
  for (int i = 0; i < 6; ++i) console::WriteAt(c, 8, 12 + 10 * i, 11, bg, kCounterHeads[i]);
  console::WriteAt(c, 11, 12, 10, bg, kTotalsLabel);
  console::WriteAt(c, 12, 12, 10, bg, kMaximumsLabel);
  if (c.printing) {
    console::PrintReportLine(c, "");
    console::PrintReportLine(c, kPxfFilesLabel);
    console::PrintReportLine(c, "");
    std::string line;
    static constexpr int kColumns[] = {4, 14, 24, 34, 44, 54};
    for (int i = 0; i < 6; ++i) {
      PadToColumn(line, kColumns[i]);
      line += kCounterHeads[i];
    }
    console::PrintReportLine(c, line);
  }
}

int RunJob(StrminRun& run, const std::vector<std::string>& words) {
  console::Console& c = *run.console;
  console::DrawBanner(c, kTitle);
  if (WantsHelpScreen(words)) {
    console::SetRunSummary(c, std::string(kSummaryHelpShown));
    ShowHelpScreen(c);
    return console::kExitBadCommandLine;
  }
  console::DrawScreenFrame(c);
  console::ShowStatus(c, " ");
  ShowLimits(run);
  RunDialogue(run);
  const std::vector<std::string> asked = run.selections.structureList;
  // The PXF folder is this run's alone before it is looked into; a missing
  // one is reported where it is first needed.
  bool locked = true;
  console::RunStep(c, kStepOther, [&] {
    if (platform::DirectoryExists(run.params.destPath))
      locked = run.pxfFolderLock.Acquire(run.params.destPath, platform::LockKind::kExclusive);
  });
  if (!locked) {
    ShowPausedMessage(run, PxfFolderInUseMessage());
    return AbortEnding(run);
  }

  WorkingFrame(run, kTitleProcess);
  console::PrintCentredLine(c, 5, 15, kGeneratingCollection);
  console::ShowWorking(c);

  stream::StreamReader reader;
  bool opened = false, failed = false;
  console::RunStep(c, failed, kStepOther,
                   [&] { opened = stream::OpenStream(reader, run.params.streamFile, run.params.vaxFilter); });
  if (c.frame.abortRequested) return AbortEnding(run);
  if (!opened) {
    ShowPausedMessage(run,
                      failed ? CsfFileUnreadableMessage() : CsfFileMissingMessage(),
                      run.params.streamName + ".CSF");
    return AbortEnding(run);
  }
  if (!BuildHierarchy(run, reader)) return AbortEnding(run);
  // A name typed wrong would otherwise make nothing and say nothing.
  for (const std::string& name : asked) {
    const int k = FindStructure(run.table, name);
    if (k != 0 && run.table[k].inStream) continue;
    run.askedNotFound = true;
    const console::Message m = StructureNotInStreamMessage(name);
    ShowPausedMessage(run, m);
    console::PrintReportLine(c, m.text);
  }
  ListCollection(run);

  CounterScreen(run);
  console::ShowWorking(c);
  bool converted = false;
  {
    // Its threads are stopped, and the files it wrote but were not taken
    // dropped, before an abort puts the finished ones in place.
    ConversionAhead ahead(run, reader, platform::WorkerThreads());
    converted = RunPass(run, reader, PassKind::kConversion, &ahead);
  }
  // Which units would have kept every value: worth a look at the file only
  // when values were rounded.
  if (run.values.rounded > 0 && !reader.vaxFilter) run.values.grid = GridOfValues(reader.data);
  if (!converted) return AbortEnding(run);
  stream::CloseStream(reader);
  CommitPxfFiles(run);
  ShowRoundedValues(run);

  console::SetRunSummary(c, SummaryWords(run, false));
  c.frame.runMarker = 2;
  const std::string text = FinishedEndingText(run.results.filesMade);
  console::PrintCentredLine(c, kEndingRow, 10, text);
  PrintEnding(c, text);
  console::ShowPausedExit(c);
  // Geometry turned, unmagnified, dropped or with other ends fails the run,
  // and so does a value limited to 16 bits.
  const bool lost = UnheldGeometryLost(run.results.unheld) || run.values.limited > 0;
  return run.writeFailed || run.cellsMissing || run.askedNotFound || run.duplicateStructures || lost
             ? console::kExitFailed
             : console::kExitCompleted;
}

}  // namespace

console::FrameChoices StrminFrameChoices() {
  console::FrameChoices f;
  f.shadeChar = 176;
  f.messageRow = 20;
  return f;
}

int RunStrmin(const std::vector<std::string>& words, std::unique_ptr<platform::ConsoleDevice> device) {
  std::unique_ptr<console::Console> c = console::StartConsole(StrminFrameChoices(), StrminTrapTable(), std::move(device));
  if (!c) return console::kExitFailed;
  auto run = std::make_unique<StrminRun>();
  run->console = c.get();
  // A signal that cuts a question short ends the run as Esc would.
  c->escEnding = [&run](console::Console&) { AbortEnding(*run); };
  return console::RunProgram(*c, [&] { return RunJob(*run, words); });
}

}  // namespace strmin
