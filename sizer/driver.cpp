/*
 * Runs the sizer from its command words to an exit code. RunSizer starts the console and hands
 * RunJob a SizerRun, the state that every later step fills or reads. RunJob opens the drawing in
 * two rounds: lock and limits first, which give the table sizes, then catalogue and constants,
 * which give the cells and the scale. Between and after them it checks the layer and distance, and
 * a failure on the way leaves through EndWithMessage. Only when all of this has succeeded does
 * RunCellLoop change cells, and its outcome decides the summary and exit code.
 */
#include "sizer/driver.h"

#include <optional>

#include "celldb/open_drawing.h"
#include "console/console.h"
#include "console/drawing_templates.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "platform/number_form.h"
#include "sizer/cell_loop.h"
#include "sizer/help_screen.h"
#include "sizer/messages.h"
#include "sizer/sizer_run.h"
#include "sizer/trap_table.h"

namespace sizer {

namespace {

constexpr int kFinishedRow = 21;

// The message that ends the run, then the wait before the exit.
int EndWithMessage(console::Console& c, const console::Message& m, std::string_view detail = {}) {
  console::ShowBoxedMessage(c, m.text, m.foreground, m.background, c.frame.messageRow, detail);
  console::ShowPausedExit(c);
  return console::kExitFailed;
}

// The summary line's words: the cells rewritten, the operation, the drawing.
std::string SummaryWords(const SizerRun& run, bool aborted) {
  return SummaryText({run.cellsDone, run.layer, run.physicalDistance, run.constants.unitName, run.dir,
                      run.totalBoxesExpanded, run.totalPathsExpanded, aborted, run.cellSkipped});
}

// The parts of the drawing the run needs, each as a step of its own.
celldb::OpenedDrawing OpenSizerDrawing(SizerRun& run, std::vector<celldb::DrawingPart> parts) {
  celldb::DrawingNeeds needs;
  needs.parts = std::move(parts);
  needs.use = celldb::DrawingUse::kWrite;
  needs.constantsReading = celldb::ConstantsReading::kFirstTextItem;
  // Each part is read inside RunStep, so a failure comes back as false for OpenDrawing to report
  // in its result.
  needs.runStep = [&run](celldb::DrawingPart, const std::string&, const std::function<void()>& step) {
    return static_cast<bool>(console::RunStep(*run.console, kStepOther, step));
  };
  return celldb::OpenDrawing(run.dir, needs);
}

int RunJob(SizerRun& run, const std::vector<std::string>& words) {
  console::Console& c = *run.console;
  console::DrawBanner(c, kTitle);
  run.command = ParseCommandWords(words);
  if (run.command.showHelp) {
    console::SetRunSummary(c, std::string(run.command.wordsAfterDot ? kSummaryWordAfterDot : kSummaryHelpShown));
    ShowHelpScreen(c);
    return console::kExitBadCommandLine;
  }
  console::DrawScreenFrame(c);
  // Set early so that each exit before the cell loop already has a true summary; SummaryWords
  // replaces it once the loop has run.
  console::SetRunSummary(c, NothingExpandedSummary(run.dir));

  celldb::OpenedDrawing drawing = OpenSizerDrawing(run, {celldb::DrawingPart::kLock, celldb::DrawingPart::kLimits});
  // The lock moves into the run because `drawing` is assigned again for the second round, while
  // the lock has to last until the cells are written.
  run.drawingLock = std::move(drawing.lock);
  // Tested before Opened(), as a drawing in use has a message of its own and would otherwise be
  // reported as a missing form.
  if (drawing.status == celldb::DrawingStatus::kInUse) return EndWithMessage(c, DrawingInUseMessage());
  // A file there but unreadable (cut short, too large) keeps the screen's
  // words; standard error says why. A drawing folder that is not there lacks
  // FORM.DBD too.
  if (!drawing.Opened()) {
    console::HintDrawingTemplates(c, run.dir);
    const bool why = drawing.part == celldb::DrawingPart::kLimits;
    return EndWithMessage(c, FormMissingMessage(), why ? drawing.ErrorDetail() : "");
  }
  run.limits = drawing.limits;
  // Both allocations depend on the limits just read, and the cell loop dereferences both pointers
  // without a test.
  run.tables = std::make_unique<celldb::CellTables>(run.limits);
  run.work = std::make_unique<OutlineWork>(run.limits.vtx);

  // The layer and distance words are judged before the second round, so a wrong word is reported
  // even when the catalogue is missing too.
  const std::optional<std::int16_t> layer = LayerFromWord(run.command.layerWord);
  if (!layer) return EndWithMessage(c, IncorrectLayerMessage());
  run.layer = *layer;
  const std::optional<float> distance = DistanceFromWord(run.command.distanceWord);
  if (!distance) return EndWithMessage(c, IncorrectDistanceMessage());
  run.physicalDistance = *distance;

  drawing = OpenSizerDrawing(run, {celldb::DrawingPart::kCatalogue, celldb::DrawingPart::kConstants});
  run.catalogue = std::move(drawing.catalogue);
  if (!drawing.Opened()) {
    const std::string why = drawing.ErrorDetail();
    if (drawing.part == celldb::DrawingPart::kCatalogue) return EndWithMessage(c, CatalogueMissingMessage(), why);
    console::HintDrawingTemplates(c, run.dir);
    return EndWithMessage(c, ConstantsMissingMessage(), why);
  }
  run.constants = std::move(drawing.constants);

  // A distance that passed as a number can still fail at this scale: with 4 units, 0.1 becomes 0.4
  // and rounds to 0, so nothing would change.
  const std::optional<DrawingDistance> units = DistanceInUnits(run.physicalDistance, run.constants.unitsPerPhysical);
  if (!units) return EndWithMessage(c, IncorrectDistanceMessage());
  run.distanceF = units->distanceF;
  run.distanceI = units->distanceI;

  // The loop counts from 1 in both cases, over catalogue slots 1 to count or over the named cells,
  // of which there are at most ten.
  run.cellsToDo = run.command.allCells ? run.catalogue.count : static_cast<int>(run.command.cellNames.size());

  console::DrawScreenFrame(c);
  ShowCounterLabels(c);
  if (!run.command.namesPastTheTenth.empty()) {
    // Cells asked for and left out: said before the others are done, and
    // the run fails.
    std::string all;
    for (const std::string& name : run.command.namesPastTheTenth) all += (all.empty() ? "" : " ") + name;
    const console::Message m = NamesNotProcessedMessage(run.command.namesPastTheTenth);
    // Standard error gets every name where the panel had to cut the list.
    const bool cut = m.text.compare(0, all.size(), all) != 0;
    console::ShowBoxedMessage(c, m.text, m.foreground, m.background, c.frame.messageRow, cut ? all : "");
    console::ShowPausedContinue(c);
    // Set before the loop, so the exit code is a failure even if all ten accepted cells succeed.
    run.cellSkipped = true;
  }
  const bool aborted = !RunCellLoop(run);
  // The summary has to wait for the loop to return, because putting the staged files in place can
  // still lower cellsDone.
  console::SetRunSummary(c, SummaryWords(run, aborted));

  console::ShowWorking(c);
  console::ShowFinished(c, kFinishedRow);
  console::ShowPausedExit(c);
  return aborted || run.cellSkipped ? console::kExitFailed : console::kExitCompleted;
}

}  // namespace

console::FrameChoices SizerFrameChoices() {
  console::FrameChoices f;
  f.shadeChar = 176;
  // Rows 9 and 18 carry both a separator and a title, and the message row 20 lies below the second
  // one, under the messages title.
  f.separatorRows = {9, 18};
  f.titles = {{3, 35, std::string(kTitleOperation)},
              {9, 36, std::string(kTitleCounter)},
              {18, 36, std::string(kTitleMessages)}};
  f.messageRow = 20;
  f.clearMessagesOnWorking = true;
  f.frameShowsWorking = true;
  return f;
}

int RunSizer(const std::vector<std::string>& words, std::unique_ptr<platform::ConsoleDevice> device) {
  auto run = std::make_unique<SizerRun>();
  std::unique_ptr<console::Console> c =
      console::StartConsole(SizerFrameChoices(), SizerTrapTable(), std::move(device));
  if (!c) return console::kExitFailed;
  // The run only borrows the console, and the pointer must be set before RunProgram, as RunJob
  // dereferences it at once.
  run->console = c.get();
  return console::RunProgram(*c, [&] { return RunJob(*run, words); });
}

}  // namespace sizer
