#include "strmin/pxf_output.h"

#include <functional>
#include <memory>

#include "console/console.h"
#include "console/error_trap.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/run_time_error.h"
#include "pxfformat/pxf_writer.h"
#include "strmin/messages.h"
#include "strmin/screens.h"
#include "strmin/trap_table.h"

namespace strmin {

std::string_view FormatStructure(StrminRun& run) {
  StructureOutput& s = run.structure;
  pxfformat::PxfHeader h;
  h.name = s.dosName;
  h.drawingVersion = std::string(console::kVersion);
  h.converterVersion = std::string(console::kVersion);
  h.unitsPerPhysical = UnitsSingle(run);
  h.unitName = "um";
  h.date = platform::DateText();
  h.time = platform::TimeText();
  h.rank = s.rank;
  for (int i = 0; i < 4; ++i) h.outline[i] = s.extent[static_cast<std::size_t>(i)];
  h.boxes = s.counts[kBoxes];
  h.paths = s.counts[kPaths];
  h.vertices = s.counts[kVertices];
  h.references = s.counts[kPlacements];
  s.writer.Header(h);
  return s.writer.View();
}

namespace {

void NotWritten(StrminRun& run, const std::string& fileName, int code) {
  run.writeFailed = true;
  // A wrong path has had its message from the trap already.
  if (code == platform::kPathNotFound) return;
  const std::string reason =
      code == platform::kPathFileAccessError ? std::string("Not a Regular File, Left Alone!") : FileErrorText(code);
  const console::Message m = {fileName + " Not Written ... " + reason, 15, 4};
  ShowPausedMessage(run, m);
  PrintStructureWarning(run, m.text);
}

// Runs a file operation as the writing step; the code of its failure, 0
// when it completed.
int RunWriting(console::Console& c, const std::function<void()>& operation) {
  const console::StepOutcome written = console::RunStep(c, kStepWriting, operation);
  if (written) return 0;
  return written.Code() != 0 ? written.Code() : platform::kDeviceIoError;
}

}  // namespace

PreparedPxf PreparePxfFile(StrminRun& run) {
  PreparedPxf prepared;
  try {
    prepared.file =
        platform::FileCommit::Prepare(run.params.destPath + run.structure.dosName + ".PXF", FormatStructure(run));
  } catch (...) {
    prepared.error = std::current_exception();
  }
  return prepared;
}

bool WritePxfFile(StrminRun& run, PreparedPxf* ahead) {
  console::Console& c = *run.console;
  if (!run.pxfFiles) run.pxfFiles = std::make_unique<platform::FileCommit>();
  const std::string fileName = run.structure.dosName + ".PXF";
  const int code = RunWriting(c, [&] {
    if (ahead == nullptr) {
      run.pxfFiles->Stage(run.params.destPath + fileName, FormatStructure(run), run.structure.tableIndex);
      return;
    }
    // Its failure reaches the trap here, in its turn, as if it happened now.
    if (ahead->error) std::rethrow_exception(ahead->error);
    run.pxfFiles->Stage(std::move(ahead->file), run.structure.tableIndex);
  });
  if (code == 0) return true;
  NotWritten(run, fileName, code);
  return false;
}

void CommitPxfFiles(StrminRun& run) {
  if (!run.pxfFiles || run.pxfFiles->Empty()) return;
  console::Console& c = *run.console;
  const int code = RunWriting(c, [&] { run.pxfFiles->Commit(); });
  if (code != 0) {
    for (const int k : run.pxfFiles->FailedTags()) {
      --run.results.filesMade;
      NotWritten(run, run.table[k].dosName + ".PXF", code);
    }
  }
  run.pxfFiles.reset();
}

}  // namespace strmin
