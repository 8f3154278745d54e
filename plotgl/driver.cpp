#include "plotgl/driver.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "celldb/cell_files.h"
#include "celldb/open_drawing.h"
#include "console/console.h"
#include "console/drawing_templates.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "console/prompts.h"
#include "console/text_case.h"
#include "platform/dos_path.h"
#include "platform/key_codes.h"
#include "platform/number_form.h"
#include "platform/ordered_work.h"
#include "platform/run_time_error.h"
#include "platform/threads.h"
#include "plotgl/cell_traversal.h"
#include "plotgl/configure_dialogue.h"
#include "plotgl/decoded_cells.h"
#include "plotgl/drawing_settings.h"
#include "plotgl/help_screen.h"
#include "plotgl/hpgl_encoder.h"
#include "plotgl/messages.h"
#include "plotgl/pcf_file.h"
#include "plotgl/plotgl_run.h"
#include "plotgl/status_panel.h"
#include "plotgl/trap_table.h"

namespace plotgl {

namespace {

constexpr int kColumn = 6;

void ShowError(console::Console& c, std::string_view text, std::string_view detail = {}) {
  console::ShowBoxedMessage(c, text, 15, 4, c.frame.messageRow, detail);
  console::ShowPausedContinue(c);
}

// The ending of every run, also of every "ends the program".
int Ending(PlotglRun& run, int status) {
  console::Console& c = *run.console;
  run.link.file.reset();  // a plot file not closed by now is not put in place
  ClosePort(run.link);
  console::ClearMessageArea(c, 18);
  console::ShowFinished(c, 20);
  console::ShowPausedExit(c);
  return status;
}

int EndWithError(PlotglRun& run, std::string_view text, std::string_view detail = {}) {
  ShowError(*run.console, text, detail);
  return Ending(run, console::kExitFailed);
}

void Place(console::Console& c, int row, int column, int colour) {
  c.screen.SetColours(colour, c.frame.panelBackground);
  c.screen.Locate(row, column);
}

// A question with no value of its own: the typed line, blanks around it
// dropped; empty for Enter alone or at the end of input.
std::string AskLine(console::Console& c, int row, int column, int colour, std::string_view prompt) {
  Place(c, row, column, colour);
  c.screen.Write(prompt);
  if (!prompt.ends_with(' ')) c.screen.Write("? ");
  return console::ReadTrimmedAnswer(c);
}

Extent OutlineExtent(const PlotglRun& run, int index) {
  const celldb::CatalogueEntry& e = run.catalogue.slots[static_cast<std::size_t>(index)];
  const float u = run.constants.unitsPerPhysical;
  return {e.outline[0] / u, e.outline[2] / u, e.outline[1] / u, e.outline[3] / u};
}

// `detail` gets the host's words when a file could not be read.
bool ReadDatabase(PlotglRun& run, std::string_view& problem, std::string& detail) {
  // Read under a shared lock: other readers may plot or export meanwhile,
  // no program may change the drawing. When no other run holds it, the
  // folder (where plot files go by default) is put in order first.
  platform::TidyDirectoryOf("");
  celldb::DrawingNeeds needs;
  needs.parts = {celldb::DrawingPart::kLock, celldb::DrawingPart::kLimits, celldb::DrawingPart::kCatalogue,
                 celldb::DrawingPart::kConstants};
  needs.use = celldb::DrawingUse::kRead;
  needs.initialLimits = celldb::kPlotterInitialLimits;
  needs.constantsReading = celldb::ConstantsReading::kWithColours;
  needs.runStep = [&run](celldb::DrawingPart, const std::string&, const std::function<void()>& step) {
    return static_cast<bool>(console::RunStep(*run.console, kStepOther, step));
  };
  celldb::OpenedDrawing drawing = celldb::OpenDrawing("", needs);
  run.drawingLock = std::move(drawing.lock);
  run.catalogue = std::move(drawing.catalogue);
  if (drawing.status == celldb::DrawingStatus::kInUse) {
    problem = kDrawingInUse;
    return false;
  }
  if (!drawing.Opened()) {
    detail = drawing.ErrorDetail();
    switch (drawing.part) {
      case celldb::DrawingPart::kLock:
      case celldb::DrawingPart::kLimits: problem = kFormMissing; break;
      case celldb::DrawingPart::kCatalogue: problem = kCatalogueMissing; break;
      case celldb::DrawingPart::kConstants: problem = kConstantsMissing; break;
    }
    return false;
  }
  run.tables = std::make_unique<celldb::CellTables>(drawing.limits);
  run.constants = std::move(drawing.constants);
  return true;
}

// Interactive: the cell is asked until one of the catalogue is named; an
// empty answer ends the run.
bool AskCell(PlotglRun& run) {
  console::Console& c = *run.console;
  for (bool again = false;; again = true) {
    DrawPlotterFrame(c, kTitlePlotSetup);
    const std::string answer = console::UpperCase(AskLine(c, 5, kColumn, 15, kAskCellname));
    // Input that ends after a name not in the catalogue has not chosen to
    // leave: the script's cell is missing.
    if (again) console::BeforeAskingAgain(c, kAskCellname);
    if (answer.empty()) return false;
    const int index = run.catalogue.FindCell(answer);
    if (index > 0) {
      run.cellName = answer;
      run.extent = OutlineExtent(run, index);
      return true;
    }
    Place(c, 5, kColumn, 15);
    c.screen.WriteRepeated(' ', 76 - kColumn + 1);
  }
}

// "Configuration File" until a .PCF loads; false when the operator chose
// to leave.
bool LoadConfiguration(PlotglRun& run) {
  console::Console& c = *run.console;
  std::vector<std::string> missing;
  for (bool again = false;; again = true) {
    if (again) console::BeforeAskingAgain(c, kAskConfigFile);
    DrawPlotterFrame(c, kTitlePlotSetup);
    Place(c, 5, kColumn, 15);
    run.config.configTitle =
        console::UpperCase(console::AskWithDefault(c, kAskConfigFile, run.config.configTitle, true));
    const console::StepOutcome loaded = LoadPlotConfig(c, run.config, run.config.configTitle);
    if (loaded) {
      // A configuration missing at first but found in the end needs no copy.
      for (const std::string& title : missing) console::RemoveRunHint(c, PlotTemplateHint(title));
      return true;
    }
    missing.push_back(run.config.configTitle);
    HintPlotTemplate(c, run.config.configTitle);
    console::ShowBoxedMessage(c, kPcfNotFound, 15, 1, c.frame.messageRow, loaded.Detail());
    const int key = console::WaitAnyKey(c);
    DrawPlotterFrame(c, kTitlePlotSetup);
    if (key == platform::kKeyEscape) return false;
  }
}

// Part of the plot setup that may ask the operator; the problem that
// refuses the plot, if any.
SetupProblem ComputePlotSetup(PlotglRun& run, int lastQuestionRow) {
  console::Console& c = *run.console;
  const Extent& e = run.extent;
  run.setupInput = SetupInputFrom(run.config, run.constants, e.xmin, e.xmax, e.ymin, e.ymax);
  SetupProblem p = BeginPlotSetup(run.setupInput, run.setup);
  if (p != SetupProblem::kNone) return p;
  if (!run.setup.unitsKnown) {
    const int bg = c.frame.panelBackground;
    console::WriteAt(c, 19, kColumn, 14, bg, kUnitsUnknown);
    console::WriteAt(c, 20, kColumn, 14, bg, AreaWidthText(run.setup.areaWidthInches));
    const std::string width = AskLine(c, 21, kColumn, 15, kAskUnknownWidth);
    SetPaperWidthPhys(run.setup, static_cast<float>(platform::ValueOfText(width)));
    console::ClearMessageArea(c, 18);
  }
  p = ComputeMaxScales(run.setupInput, run.setup);
  if (p != SetupProblem::kNone) return p;
  std::string newScale;
  bool rotate = false;
  if (run.runMode == RunMode::kInteractive) {
    const int row = lastQuestionRow + 2;
    const int bg = c.frame.panelBackground;
    console::WriteAt(c, row, kColumn, 11, bg, kMaximumScale);
    console::WriteAt(c, row + 1, kColumn, 11, bg, MaxScaleNormalText(run.setup.maxScaleNormal));
    console::WriteAt(c, row + 2, kColumn, 11, bg, MaxScaleRotatedText(run.setup.maxScaleRotated));
    newScale = AskLine(c, row + 4, kColumn, 10, kAskNewScale);
    Place(c, row + 6, kColumn, 10);
    rotate = console::AskYesNo(c, kAskRotate, "n");
  }
  p = FinishPlotSetup(run.setupInput, rotate, newScale, run.setup);
  if (p != SetupProblem::kNone) return p;
  // The raised minimum spacings hold for the rest of the run.
  run.config.dashSpacing = run.setup.dashSpacing;
  run.config.fillSpacing = run.setup.fillSpacing;
  return SetupProblem::kNone;
}

// What the placement walk asks of the program: keys, cell files, the
// status panel and the lines of the message panel.
class DriverHost : public TraversalHost {
 public:
  explicit DriverHost(PlotglRun& run) : run_(run), c_(*run.console) {}
  ~DriverHost() override {
    ahead_.reset();
    decoded_.Reclaim(*run_.tables);
  }
  DriverHost(const DriverHost&) = delete;
  DriverHost& operator=(const DriverHost&) = delete;

  bool PollAbort() override {
    console::PollKeys(c_);
    return run_.Aborted();
  }

  // A cell's files are read and decoded once a run; the passes after the
  // first walk what was decoded. A file that could not be read is tried again
  // (and reported once), as before.
  bool LoadCellRefs(int cell, int level) override {
    if (decoded_.CopyRefs(cell, level, *run_.tables)) return true;
    celldb::CellFileRead read;
    bool failed = false;
    console::RunStep(c_, failed, kStepOther,
                     [&] { read = celldb::ReadCellRefs("", run_.catalogue, cell, level, *run_.tables, buffer_); });
    if (!failed && read.status == celldb::CellFileStatus::kLoaded) {
      decoded_.KeepRefs(cell, level, *run_.tables);
      return true;
    }
    run_.tables->refLists[static_cast<std::size_t>(level)].count = 0;
    Report(failed, read, cell, ".CEL");
    return false;
  }

  void LoadCellGeometry(int cell) override {
    if (decoded_.LendGeometry(cell, *run_.tables)) return;
    if (std::optional<DecodedCells::Geometry> read = TakeReadAhead(cell)) {
      decoded_.Adopt(cell, std::move(*read));
      decoded_.LendGeometry(cell, *run_.tables);
      return;
    }
    decoded_.Reclaim(*run_.tables);
    celldb::CellFileRead read;
    bool failed = false;
    console::RunStep(c_, failed, kStepOther,
                     [&] { read = celldb::ReadCellGeometry("", run_.catalogue, cell, *run_.tables, buffer_); });
    if (!failed && read.status == celldb::CellFileStatus::kLoaded) {
      decoded_.KeepGeometry(cell, *run_.tables);
      return;
    }
    celldb::CellTables& t = *run_.tables;
    t.loadedCell = 0;
    t.nBoxes = t.nPaths = t.nVertices = 0;
    Report(failed, read, cell, ".BPV");
  }

  std::optional<LayerElements> ElementsOfLayer(int layer) override {
    return decoded_.ElementsOfLayer(run_.tables->loadedCell, layer);
  }

  void BeginLayerPass(int layer) override {
    run_.currentLayer = static_cast<std::int16_t>(layer);
    DrawStatusPanel(run_);
  }

  void ShowPlacedCell(int cell) override {
    const std::string text = PlotingText(CellName(cell));
    console::WriteAt(c_, 20, 34, 15, c_.frame.panelBackground, text);
    const int next = 34 + static_cast<int>(text.size());
    if (next <= 60) c_.screen.WriteRepeated(' ', 60 - next + 1);
  }

  void PlacedCellDrawn() override { console::BlinkMarker(c_); }

  // Every cell file of the walk was read and decoded: the later passes may
  // read what was decoded on other threads, which the tables no longer borrow.
  const DecodedGeometry* CellsForPassesAhead() override {
    ahead_.reset();
    if (anyFailed_) return nullptr;
    decoded_.Reclaim(*run_.tables);
    return &decoded_;
  }

  // Every cell of the walk taken from the read-ahead, in its order, the pass
  // thread reading along; when all of them and their reference lists were
  // read, the first pass is formed ahead like the others. Otherwise the first
  // pass finds what was read among the decoded cells and reads the rest
  // itself, in its place, where a file that cannot be read is reported as
  // before. The keys are polled meanwhile: Esc or a pause as in a pass.
  const DecodedGeometry* CellsForAllPasses() override {
    if (!ahead_ || anyFailed_) return nullptr;
    bool all = refsReadAhead_;
    for (std::size_t i = static_cast<std::size_t>(nextJob_); i < cellsAhead_.size(); ++i) {
      if (PollAbort()) return nullptr;
      nextJob_ = static_cast<int>(i) + 1;
      std::optional<std::optional<DecodedCells::Geometry>> done = ahead_->Take(i);
      // A job no thread has begun is the pass thread's own.
      if (!done) done = ReadOne(cellsAhead_[i], *readers_[0]);
      if (*done) {
        decoded_.Adopt(cellsAhead_[i], std::move(**done));
      } else {
        all = false;
      }
    }
    ahead_.reset();
    if (!all) return nullptr;
    decoded_.Reclaim(*run_.tables);
    return &decoded_;
  }

  // The cells of the first pass read and decoded ahead of it on other
  // threads, in the order it takes them, so that it finds most of them ready.
  // The reference lists the walk needs to know its cells are read first, here;
  // a file that cannot be read ahead says nothing: the pass reads it again in
  // its place, where it is reported as before.
  void ReadAhead(const std::string& cellName, const TraversalSettings& settings) {
    const int threads = platform::WorkerThreads();
    if (threads < 2) return;
    std::vector<int> cells = CellsOfAPass(run_.catalogue, *run_.tables, cellName, settings,
                                          [this](int cell, int level, celldb::CellTables& t) {
                                            try {
                                              const celldb::CellFileRead read =
                                                  celldb::ReadCellRefs("", run_.catalogue, cell, level, t, buffer_);
                                              if (read.status != celldb::CellFileStatus::kLoaded) {
                                                refsReadAhead_ = false;
                                                return false;
                                              }
                                            } catch (const platform::RunTimeError&) {
                                              refsReadAhead_ = false;
                                              return false;
                                            }
                                            decoded_.KeepRefs(cell, level, t);
                                            return true;
                                          });
    if (cells.empty()) return;
    jobOf_.assign(static_cast<std::size_t>(run_.catalogue.count) + 1, -1);
    for (std::size_t i = 0; i < cells.size(); ++i) jobOf_[static_cast<std::size_t>(cells[i])] = static_cast<int>(i);
    nextJob_ = 0;
    readers_.clear();
    for (int t = 0; t < threads; ++t) readers_.push_back(std::make_unique<Reader>(run_.tables->limits));
    const std::size_t count = cells.size();
    cellsAhead_ = std::move(cells);
    ahead_ = std::make_unique<platform::OrderedWork<std::optional<DecodedCells::Geometry>>>(
        count, threads, count,
        [this](std::size_t i, std::size_t t) { return ReadOne(cellsAhead_[i], *readers_[t]); });
  }

  // The plot is over (an abort in the first pass among the ways): nothing
  // more is read ahead.
  void StopReadingAhead() { ahead_.reset(); }

  // The plot is formed: the decoded cells are let go of before the plot
  // file is put in place, not after, when the process that lets go of the
  // old plot shares this one's pages and every page freed here is a copy.
  void LetGoOfDecodedCells() {
    decoded_.Reclaim(*run_.tables);
    decoded_ = DecodedCells();
    readers_.clear();
  }

 private:
  // What one thread reads cell files into.
  struct Reader {
    explicit Reader(const celldb::FormLimits& limits) : tables(limits) {}
    celldb::CellTables tables;
    std::vector<char> buffer;
  };

  std::optional<DecodedCells::Geometry> ReadOne(int cell, Reader& reader) const {
    try {
      const celldb::CellFileRead read = celldb::ReadCellGeometry("", run_.catalogue, cell, reader.tables, reader.buffer);
      if (read.status != celldb::CellFileStatus::kLoaded) return std::nullopt;
    } catch (const platform::RunTimeError&) {
      return std::nullopt;
    }
    return DecodedCells::FromTables(reader.tables);
  }

  // The geometry of `cell` as read ahead, when it was, once, in order.
  std::optional<DecodedCells::Geometry> TakeReadAhead(int cell) {
    if (!ahead_ || cell < 1 || static_cast<std::size_t>(cell) >= jobOf_.size()) return std::nullopt;
    const int job = jobOf_[static_cast<std::size_t>(cell)];
    // A job passed by is not begun again: what the pass takes out of order
    // it reads itself.
    if (job < nextJob_) return std::nullopt;
    nextJob_ = job + 1;
    std::optional<std::optional<DecodedCells::Geometry>> done = ahead_->Take(static_cast<std::size_t>(job));
    if (!done || !*done) return std::nullopt;
    return std::move(**done);
  }

  std::string CellName(int cell) const { return run_.catalogue.slots[static_cast<std::size_t>(cell)].name; }

  // The walk goes on without the file; the run no longer counts as complete.
  // A file is read again at every placement and in every layer pass: it is
  // reported (and the operator made to pause) only the first time.
  void Report(bool failed, const celldb::CellFileRead& read, int cell, std::string_view extension) {
    run_.somethingFailed = true;
    anyFailed_ = true;
    const std::string file = read.fileName.empty() ? CellName(cell) + std::string(extension) : read.fileName;
    if (!reported_.insert(file).second) return;
    std::string text;
    if (failed) {
      text = CellFileUnreadableText(file);
    } else if (read.status == celldb::CellFileStatus::kTooLong) {
      text = CellFileTooLongText(file, celldb::FormKey(read.exceeded),
                                 celldb::LimitValue(run_.tables->limits, read.exceeded));
    } else {
      text = CellFileMissingText(file);
    }
    ShowError(c_, text);
    console::ClearMessageArea(c_, 18);
  }

  PlotglRun& run_;
  console::Console& c_;
  std::set<std::string> reported_;
  bool anyFailed_ = false;
  DecodedCells decoded_;
  std::vector<char> buffer_;  // the pass thread's reads
  std::vector<std::unique_ptr<Reader>> readers_;
  std::vector<int> jobOf_;  // by catalogue index: its job ahead, -1 none
  std::vector<int> cellsAhead_;  // by job
  bool refsReadAhead_ = true;  // every reference list the walk needs
  int nextJob_ = 0;
  std::unique_ptr<platform::OrderedWork<std::optional<DecodedCells::Geometry>>> ahead_;
};

// Plot steps 1 to 7; the exit status of the run so far.
int Plot(PlotglRun& run) {
  console::Console& c = *run.console;
  DrawPlotterFrame(c, kTitlePlotting);
  bool failed = false;
  if (run.config.outputKind == "F") {
    // A run aborted before its plot began (the screen log was lost) has
    // nothing to put in a plot file: the old one stays as it was.
    if (run.Aborted()) {
      console::SetRunSummary(c, AbortedBeforeItBeganSummary(run.cellName));
      return Ending(run, console::kExitFailed);
    }
    const std::string plotFile = run.plotFileName + ".PGL";
    platform::TidyDirectoryOf(plotFile);
    if (!run.plotFileLock.Acquire(plotFile)) return EndWithError(run, kPlotFileInUse);
    const console::StepOutcome opened =
        console::RunStep(c, failed, kStepOther, [&] { OpenPlotFile(run.link, run.plotFileName); });
    if (failed) return EndWithError(run, kPlotFileNotWritten, opened.Detail());
  }
  console::ShowWorking(c);
  bool started = true;
  if (!run.link.toFile) {
    console::RunStep(c, failed, kStepOther, [&] { started = StartPort(run.link, run.config); });
    if (failed) {
      ShowError(c, kPortNotAvailable);
      c.frame.abortRequested = true;
      started = false;
    }
  }

  HpglEncoder encoder(run.link, HpglSettingsFrom(run.config, run.setup));
  const TraversalSettings settings = TraversalSettingsFrom(run.config, run.selection, run.setup);
  DriverHost host(run);
  // A plot file takes the passes as fast as they come: the cells are read
  // ahead. A plotter paces the plot, which reads them as it goes.
  if (run.link.toFile && started && !run.Aborted()) host.ReadAhead(run.cellName, settings);
  // The plot, then the closing of its file: why the output was lost.
  console::StepOutcome output = console::RunStep(c, failed, kStepOther, [&] {
    if (started && !run.Aborted()) {
      encoder.EmitPlotStart();
      PlotAllLayers(run.catalogue, *run.tables, run.cellName, settings, encoder, host);
    }
    encoder.EmitPlotEnd(run.Aborted());
  });
  host.StopReadingAhead();
  host.LetGoOfDecodedCells();
  bool written = !failed;
  if (failed) run.link.file.reset();

  run.currentLayer = 0;
  DrawStatusPanel(run);
  bool oldKept = false;
  if (written && run.link.toFile && run.Aborted()) {
    bool present = false;
    console::RunStep(c, failed, kStepOther, [&] { present = platform::FileExists(run.plotFileName + ".PGL"); });
    if (present) {
      run.link.file.reset();
      oldKept = true;
      ShowError(c, OldPlotFileKeptText(run.plotFileName + ".PGL"));
    }
  }
  if (written && run.link.toFile && !oldKept) {
    output = console::RunStep(c, failed, kStepOther, [&] { ClosePlotFile(run.link); });
    written = !failed;
  }
  if (!written) {
    ShowError(c, run.link.toFile ? kPlotFileNotWritten : kPortNotAvailable, output.Detail());
  }
  const bool complete = written && !run.Aborted() && !run.somethingFailed;
  const std::string where =
      run.link.toFile ? IntoFileWhere(run.plotFileName + ".PGL") : OnPortWhere(run.config.portNumber);
  if (oldKept) {
    console::SetRunSummary(c, PlotFileKeptSummary(run.cellName, run.plotFileName + ".PGL"));
  } else if (run.Aborted()) {
    console::SetRunSummary(c, AbortedSummary(run.cellName, where));
  } else if (written) {
    console::SetRunSummary(c, PlottedSummary(run.cellName, where));
  }
  return Ending(run, complete ? console::kExitCompleted : console::kExitFailed);
}

int RunJob(PlotglRun& run, const std::vector<std::string>& words) {
  console::Console& c = *run.console;
  console::DrawBanner(c, kBannerTitle);
  DrawPlotterFrame(c, kTitlePlotSetup);
  console::ShowStatus(c, " ");
  console::SetRunSummary(c, std::string(kSummaryNothingPlotted));

  // An unusable command line gets the usage wherever the program runs,
  // before the drawing is looked for.
  run.command = ParsePlotCommand(words);
  run.runMode = run.command.runMode;
  if (run.runMode == RunMode::kUnusable) {
    console::SetRunSummary(c, std::string(kSummaryHelpShown));
    ShowHelpScreen(c);
    return Ending(run, console::kExitBadCommandLine);
  }

  std::string_view problem;
  // A file there but unreadable (cut short, too large) keeps the screen's
  // words; standard error says why.
  std::string detail;
  if (!ReadDatabase(run, problem, detail)) {
    if (problem == kFormMissing || problem == kConstantsMissing) console::HintDrawingTemplates(c, "");
    return EndWithError(run, problem, detail);
  }

  switch (run.runMode) {
    case RunMode::kUnusable:
      break;  // answered above
    case RunMode::kCellOnly: {
      run.cellName = console::UpperCase(run.command.cellName);
      const int index = run.catalogue.FindCell(run.cellName);
      if (index == 0) return EndWithError(run, MissingCellText(run.cellName));
      run.extent = OutlineExtent(run, index);
      break;
    }
    case RunMode::kCellWindow: {
      run.cellName = console::UpperCase(run.command.cellName);
      if (!IsAcceptableWindowCellName(run.cellName, run.catalogue.count) ||
          run.catalogue.FindCell(run.cellName) == 0) {
        return EndWithError(run, MissingCellText(run.cellName));
      }
      run.extent = WindowExtent(run.command);
      break;
    }
    case RunMode::kInteractive: {
      Place(c, 5, kColumn, 15);
      if (console::AskYesNo(c, kAskConfigure, "n")) {
        const DialogueResult result = ConfigureDialogue(c, run.config, run.constants.layerColours);
        if (!result.stored) {
          run.somethingFailed = true;
          ShowError(c, kPcfNotWritten, result.notStoredDetail);
        }
      }
      if (!AskCell(run)) return Ending(run, run.somethingFailed ? console::kExitFailed : console::kExitCompleted);
      break;
    }
  }

  if (!LoadConfiguration(run)) return Ending(run, console::kExitFailed);

  run.selection = ParseLayerList(run.config.layersToDraw);
  int lastQuestionRow = 5;
  if (run.config.outputKind == "F") {
    const std::string name = AskLine(c, 7, kColumn, 15, kAskPlotFile);
    run.plotFileName = name.empty() ? run.cellName : console::UpperCase(name);
    lastQuestionRow = 7;
  }
  const SetupProblem p = ComputePlotSetup(run, lastQuestionRow);
  if (p != SetupProblem::kNone) return EndWithError(run, SetupProblemMessage(p));

  Place(c, 20, 23, 14);
  if (!console::AskYesNo(c, kAskReady, "n")) {
    return Ending(run, run.somethingFailed ? console::kExitFailed : console::kExitCompleted);
  }
  return Plot(run);
}

}  // namespace

console::FrameChoices PlotglFrameChoices() {
  console::FrameChoices f;
  f.shadeChar = 176;
  f.separatorRows = {17};
  f.workingText = std::string(kWorkingPauseOrAbort);
  f.messageRow = 19;
  f.setsPalette9 = false;
  f.keys = console::KeyConvention::kPlotterPause;
  f.confirmRow = 20;
  f.confirmColumn = 26;
  f.confirmClearFromRow = 18;
  return f;
}

int RunPlotgl(const std::vector<std::string>& words, std::unique_ptr<platform::ConsoleDevice> device) {
  auto run = std::make_unique<PlotglRun>();
  std::unique_ptr<console::Console> c =
      console::StartConsole(PlotglFrameChoices(), PlotglTrapTable(), std::move(device));
  if (!c) return console::kExitFailed;
  run->console = c.get();
  run->link.console = c.get();
  run->link.ports = HostPortOps();
  // A signal that cuts a question short ends the run the way every other
  // ending does.
  c->escEnding = [&run](console::Console&) { Ending(*run, console::kExitFailed); };
  return console::RunProgram(*c, [&] { return RunJob(*run, words); });
}

}  // namespace plotgl
