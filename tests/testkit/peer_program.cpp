/*
 * Finds a program by trying each PATH directory in order and reads an environment switch that
 * counts as set only for the exact value 1.
 */
#include "tests/testkit/peer_program.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace testkit {

std::optional<std::string> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::istringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // A shell would read an empty entry as the current directory; here it is skipped.
    if (dir.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(dir) / program;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
  }
  return std::nullopt;
}

bool PeersRequired() {
  const char* v = std::getenv("DRAV_REQUIRE_PEERS");
  return v != nullptr && std::string(v) == "1";
}

}  // namespace testkit
