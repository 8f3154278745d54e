#pragma once
// The state of one plotter run: the command line, the drawing's tables, the
// configuration and plot setup, the output link and what the status panel
// shows.
#include <cstdint>
#include <memory>
#include <string>

#include "celldb/catalogue.h"
#include "celldb/cell_tables.h"
#include "celldb/constants.h"
#include "console/console.h"
#include "platform/directory_lock.h"
#include "plotgl/command_line.h"
#include "plotgl/output_link.h"
#include "plotgl/plot_config.h"
#include "plotgl/plot_setup.h"

namespace plotgl {

// Step numbers: the plotter's trap tells no steps apart.
enum PlotglStep : int {
  kStepOther = 0,
};

struct PlotglRun {
  console::Console* console = nullptr;
  platform::DirectoryLock drawingLock;
  platform::FileNameLock plotFileLock;  // no other run writes the plot file meanwhile
  PlotCommand command;
  RunMode runMode = RunMode::kUnusable;

  celldb::Catalogue catalogue;
  celldb::DrawingConstants constants;
  std::unique_ptr<celldb::CellTables> tables;

  PlotConfig config;
  LayerSelection selection;
  std::string cellName;
  std::string plotFileName;  // without ".PGL"; file output only
  Extent extent;             // physical units
  PlotSetupInput setupInput;
  PlotSetup setup;
  OutputLink link;
  std::int16_t currentLayer = 0;

  // Something asked for was not done (a store that failed, a cell file that
  // could not be read): the run ends as usual but does not report success.
  bool somethingFailed = false;

  bool Aborted() const { return console->frame.abortRequested; }
};

}  // namespace plotgl
