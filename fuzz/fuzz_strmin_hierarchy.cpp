// strmin's hierarchy passes over a whole stream file, in-process through the
// console seam (a device with no operator): the passes, the ranks, the DOS
// names and the probe of the destination (an empty folder). Every file must
// end them, with the hierarchy built or the run aborted after its message;
// a program error (status 3) is a finding, as is a pass that never ends
// (-timeout).
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/error_trap.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/quiet_device.h"
#include "stream/stream_reader.h"
#include "strmin/driver.h"
#include "strmin/hierarchy.h"
#include "strmin/strmin_run.h"
#include "strmin/trap_table.h"

namespace {

// One empty destination folder for the whole fuzzing run.
const std::string& Destination() {
  static const std::string* dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/strmin-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) fuzz::Broken("no temporary folder");
    std::atexit([] { ::rmdir(Destination().c_str()); });
    return new std::string(pattern + "/");
  }();
  return *dir;
}

}  // namespace

namespace {

// The passes over the file once; the VAX filter also takes the passes that
// read every record again instead of replaying those the first one used.
void BuildOnce(std::string_view bytes, bool vaxFilter) {
  std::unique_ptr<console::Console> c = console::StartConsole(
      strmin::StrminFrameChoices(), strmin::StrminTrapTable(), std::make_unique<fuzz::QuietDevice>());
  FUZZ_CHECK(c != nullptr);
  auto run = std::make_unique<strmin::StrminRun>();
  run->console = c.get();
  run->params.destPath = Destination();
  run->params.streamName = "FUZZ";
  run->params.vaxFilter = vaxFilter;
  run->selections.layers.acceptAll = true;
  run->selections.datatypes.acceptAll = true;
  stream::StreamReader reader;
  stream::OpenMemoryStream(reader, std::string(bytes), vaxFilter);
  const int status = console::RunProgram(*c, [&] {
    const bool built = strmin::BuildHierarchy(*run, reader);
    // The pass limit is a net that must never catch anything: every pass
    // that asks for another adds a name or raises a rank, both bounded.
    FUZZ_CHECK(run->reading.passNumber <= strmin::kMaxHierarchyPasses);
    if (!built) return console::kExitFailed;
    for (int k = 1; k <= run->table.structureCount; ++k) {
      const int rank = run->table[k].rank;
      FUZZ_CHECK(rank >= 1 && rank <= 15);
      FUZZ_CHECK(!run->table[k].dosName.empty());
    }
    return console::kExitCompleted;
  });
  FUZZ_CHECK(status == console::kExitCompleted || status == console::kExitFailed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BuildOnce(fuzz::Bytes(data, size), false);
  BuildOnce(fuzz::Bytes(data, size), true);
  return 0;
}
