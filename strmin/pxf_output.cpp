#include "strmin/pxf_output.h"

#include <functional>
#include <memory>

#include "console/console.h"
#include "console/error_trap.h"
#include "platform/files.h"
#include "platform/run_time_error.h"
#include "strmin/messages.h"
#include "strmin/screens.h"
#include "strmin/trap_table.h"

namespace strmin {

namespace {

void NotWritten(StrminRun& run, const std::string& fileName, int code) {
  run.writeFailed = true;
  // A wrong path has had its message from the trap already.
  if (code == platform::kPathNotFound) return;
  const console::Message m = NotWrittenMessage(fileName, code);
  ShowPausedMessage(run, m);
  PrintStructureWarning(run, m.text);
}

// A file this large is worth a request of its own to the disk as soon as it
// is written, so that the disk writes it while the next ones are converted;
// smaller ones go to the disk together at the commit.
constexpr std::size_t kWriteBackNowBytes = std::size_t{64} << 10;

platform::PreparedFile Prepared(const std::string& dosPath, std::string_view text) {
  return text.size() >= kWriteBackNowBytes ? platform::FileCommit::PrepareWritingBack(dosPath, text)
                                           : platform::FileCommit::Prepare(dosPath, text);
}

// Runs a file operation as the writing step; the code of its failure, 0
// when it completed.
int RunWriting(console::Console& c, const std::function<void()>& operation) {
  const console::StepOutcome written = console::RunStep(c, kStepWriting, operation);
  if (written) return 0;
  return written.Code() != 0 ? written.Code() : platform::kDeviceIoError;
}

}  // namespace

PreparedPxf PreparePxfFile(const std::string& dosPath, std::string_view text) {
  PreparedPxf prepared;
  try {
    prepared.file = Prepared(dosPath, text);
  } catch (...) {
    prepared.error = std::current_exception();
  }
  return prepared;
}

bool WritePxfFile(StrminRun& run, std::string_view text, PreparedPxf* ahead) {
  console::Console& c = *run.console;
  if (!run.pxfFiles) run.pxfFiles = std::make_unique<platform::FileCommit>();
  const std::string fileName = run.structure.dosName + ".PXF";
  const int code = RunWriting(c, [&] {
    if (ahead == nullptr) {
      run.pxfFiles->Stage(Prepared(run.params.destPath + fileName, text), run.structure.tableIndex);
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
