#pragma once
// What every fuzz target shares. A reader may refuse its input with a
// RunTimeError (reading past the end, a bad name): that is the expected
// answer to a bad file and the target returns. Anything else escaping a
// reader (another exception, a crash, a sanitizer report, an input that takes
// longer than -timeout) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string_view>

namespace fuzz {

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A property the reader promises does not hold: a finding like a crash.
[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "fuzz: broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  do {                        \
    if (!(condition)) ::fuzz::Broken(#condition); \
  } while (0)
