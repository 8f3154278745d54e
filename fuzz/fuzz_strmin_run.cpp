// strmin over a whole stream file, in-process through the console seam: the
// dialogue answered as a script would (a destination folder, the file, every
// other answer its default), the hierarchy passes, the listing, the
// conversion into PXF files and their commit. Every file must end the run
// with status 0 or 1; a program error (status 3), a crash or a run slower
// than -timeout is a finding.
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/quiet_device.h"
#include "strmin/driver.h"

namespace {

struct Folders {
  std::filesystem::path root, dest;
};

// One folder for the whole fuzzing run, on a memory file system when there is one.
const Folders& TheFolders() {
  static const Folders* f = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && *tmp != '\0' ? tmp : std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/strmin-run-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) fuzz::Broken("no temporary folder");
    auto* folders = new Folders{pattern, std::filesystem::path(pattern) / "out"};
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(TheFolders().root, ignored);
    });
    return folders;
  }();
  return *f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Folders& f = TheFolders();
  std::filesystem::remove_all(f.dest);
  std::filesystem::create_directory(f.dest);
  std::ofstream(f.root / "in.csf", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                           static_cast<std::streamsize>(size));
  setenv("SOURCE_DATE_EPOCH", "795182400", 1);
  // The hierarchy's pass limit is a net that must never catch anything.
  std::vector<std::string> notSettled;
  const int status = strmin::RunStrmin({}, std::make_unique<fuzz::ScriptedDevice>(
      std::deque<std::string>{f.dest.string(), (f.root / "in").string(), "", "", "", "", "", "", "y", "n"},
      "Hierarchy Not Settled", notSettled));
  FUZZ_CHECK(status == 0 || status == 1);
  FUZZ_CHECK(notSettled.empty());
  return 0;
}
