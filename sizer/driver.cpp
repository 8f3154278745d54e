#include "sizer/driver.h"

#include <optional>

#include "celldb/catalogue.h"
#include "celldb/constants.h"
#include "celldb/form_limits.h"
#include "console/console.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "sizer/cell_loop.h"
#include "sizer/help_screen.h"
#include "sizer/messages.h"
#include "sizer/sizer_run.h"
#include "sizer/trap_table.h"

namespace sizer {

namespace {

constexpr std::string_view kTitle = "DRAV Box and Path Expander";
constexpr int kFinishedRow = 21;

// The message that ends the run, then the wait before the exit.
int EndWithMessage(console::Console& c, const SizerMessage& m) {
  console::ShowBoxedMessage(c, m.text, m.foreground, m.background, c.frame.messageRow);
  console::ShowPausedExit(c);
  return console::kExitFailed;
}

int RunJob(SizerRun& run) {
  console::Console& c = *run.console;
  console::DrawBanner(c, kTitle);
  if (run.command.showHelp) {
    ShowHelpScreen(c);
    return console::kExitBadCommandLine;
  }
  console::DrawScreenFrame(c);

  bool failed = false;
  std::optional<celldb::FormLimits> limits;
  console::RunStep(c, failed, 0, [&] { limits = celldb::ReadFormLimits(run.dir); });
  if (failed || !limits) return EndWithMessage(c, FormMissingMessage());
  run.limits = *limits;
  run.tables = std::make_unique<celldb::CellTables>(run.limits);
  run.work = std::make_unique<OutlineWork>(run.limits.vtx);

  const std::optional<std::int16_t> layer = LayerFromWord(run.command.layerWord);
  if (!layer) return EndWithMessage(c, IncorrectLayerMessage());
  run.layer = *layer;
  const std::optional<float> distance = DistanceFromWord(run.command.distanceWord);
  if (!distance) return EndWithMessage(c, IncorrectDistanceMessage());
  run.physicalDistance = *distance;

  celldb::CatalogueRead catalogue;
  console::RunStep(c, failed, 0, [&] { catalogue = celldb::ReadCatalogue(run.dir, run.catalogue); });
  if (failed || catalogue.status != celldb::CatalogueStatus::kLoaded)
    return EndWithMessage(c, CatalogueMissingMessage());

  std::optional<celldb::DrawingConstants> constants;
  console::RunStep(c, failed, 0, [&] {
    constants = celldb::ReadConstants(run.dir, celldb::ConstantsReading::kFirstTextItem);
  });
  if (failed || !constants) return EndWithMessage(c, ConstantsMissingMessage());
  run.constants = *constants;

  const std::optional<DrawingDistance> units = DistanceInUnits(run.physicalDistance, run.constants.unitsPerPhysical);
  if (!units) return EndWithMessage(c, IncorrectDistanceMessage());
  run.distanceF = units->distanceF;
  run.distanceI = units->distanceI;

  run.cellsToDo = run.command.allCells ? run.catalogue.count : static_cast<int>(run.command.cellNames.size());

  console::DrawScreenFrame(c);
  ShowCounterLabels(c);
  RunCellLoop(run);

  console::ShowWorking(c);
  console::ShowFinished(c, kFinishedRow);
  console::ShowPausedExit(c);
  return run.aborted || run.cellSkipped ? console::kExitFailed : console::kExitCompleted;
}

}  // namespace

console::FrameChoices SizerFrameChoices() {
  console::FrameChoices f;
  f.shadeChar = 176;
  f.separatorRows = {9, 18};
  f.titles = {{3, 35, " Operation "}, {9, 36, " Counter "}, {18, 36, " Messages "}};
  f.messageRow = 20;
  f.clearMessagesOnWorking = true;
  f.frameShowsWorking = true;
  return f;
}

int RunSizer(const std::vector<std::string>& words, std::unique_ptr<platform::ConsoleDevice> device,
             const std::string& dir) {
  std::unique_ptr<console::Console> c =
      console::StartConsole(SizerFrameChoices(), SizerTrapTable(), std::move(device));
  if (!c) return console::kExitFailed;
  auto run = std::make_unique<SizerRun>();
  run->console = c.get();
  run->dir = dir;
  run->command = ParseCommandWords(words);
  return console::RunProgram(*c, [&] { return RunJob(*run); });
}

}  // namespace sizer
