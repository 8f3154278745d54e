/*
 * Holds the program's name in one static buffer that the setter overwrites and the getter points
 * into.
 */
#include "platform/program_name.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

char programName[32] = "drav";

}  // namespace

void SetProgramName(std::string_view name) {
  // At most 31 characters are kept, which leaves room for the terminator.
  const std::size_t n = std::min(name.size(), sizeof programName - 1);
  std::memcpy(programName, name.data(), n);
  programName[n] = '\0';
}

const char* ProgramName() { return programName; }

}  // namespace platform
