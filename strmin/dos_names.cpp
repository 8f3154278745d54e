#include "strmin/dos_names.h"

#include <cmath>
#include <unordered_map>

#include "console/text_case.h"
#include "platform/dos_name.h"
#include "platform/run_time_error.h"
#include "platform/text_items.h"

namespace strmin {

std::string DosNameCandidate(std::string_view name, int shift) {
  const int L = static_cast<int>(name.size());
  int len = kDosNameLength;
  int start = L - len - shift + 1;
  while (start < 1 && len >= 1) {
    --len;
    start = L - len - shift + 1;
  }
  if (len < 1) len = 1;
  if (start < 1) start = 1;
  if (start > L) return {};
  return std::string(name.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len)));
}

bool CheckDosName(std::string_view candidate) {
  // P and B are this tool's own refusals, kept as they always were; the
  // rest is the one rule of a DOS file name.
  return platform::IsDosFileStem(candidate) && candidate != "P" && candidate != "B";
}

std::vector<NamingFailure> MakeDosNames(StructureTable& t) {
  std::vector<NamingFailure> failures;
  std::unordered_map<std::string, int> given;  // upper-cased DOS name -> entry
  given.reserve(static_cast<std::size_t>(t.structureCount) * 2);
  for (int k = 1; k <= t.structureCount; ++k) {
    StructureEntry& e = t[k];
    const int length = static_cast<int>(e.structName.size());
    int shift = 0;
    std::string candidate = DosNameCandidate(e.structName, 0);
    while (given.count(console::UpperCase(candidate)) > 0 && shift < length) {
      ++shift;
      candidate = DosNameCandidate(e.structName, shift);
    }
    e.dosName = candidate;
    given[console::UpperCase(candidate)] = k;
    if (shift >= length) failures.push_back({NamingFailure::kRenaming, e.structName, e.dosName});
    if (!CheckDosName(e.dosName)) failures.push_back({NamingFailure::kIllegalCharacter, e.structName, e.dosName});
  }
  return failures;
}

namespace {

std::int16_t Saturated(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::nearbyint(v);
  if (v < -32768) return -32768;
  if (v > 32767) return 32767;
  return static_cast<std::int16_t>(v);
}

}  // namespace

ProbeResult ProbePxfHeader(std::string_view text) {
  ProbeResult r;
  // The first line that is exactly "=H" and not the last line of the file
  // (a line is read first and the end tested next). Found by searching, as
  // the header of a file this tool wrote is at its end.
  std::size_t at = 0;
  for (;; at += 2) {
    at = text.find("=H", at);
    if (at == std::string_view::npos) return r;
    if (at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r') continue;
    std::size_t end = at + 2;
    if (end < text.size() && text[end] == '\r') ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    if (end == at + 2 && end < text.size()) continue;  // more on the same line
    if (end >= text.size()) return r;                   // the last line
    at = end;
    break;
  }
  platform::ItemReader items(text.substr(at));
  try {
    for (int i = 0; i < 7; ++i) items.NextText();
    double values[5];
    for (double& v : values) v = items.NextNumber();
    const double rank = std::isfinite(values[0]) ? std::nearbyint(values[0]) : 0;
    // Ranks are 4-bit on disk; a value outside 1 to 15 is taken as its low bits.
    int bits = rank >= 1 && rank <= kMaxRank ? static_cast<int>(rank)
                                             : static_cast<int>(static_cast<long long>(std::fmod(rank, 16.0))) & 15;
    r.rank = bits;
    for (int i = 0; i < 4; ++i) r.extent[static_cast<std::size_t>(i)] = Saturated(values[i + 1]);
    r.found = true;
  } catch (const platform::RunTimeError&) {
    // A header cut short: the file counts as not present.
    r = ProbeResult{};
  }
  return r;
}

ProbeResult ProbePxfTail(std::string_view tail) {
  // The tail starts within a line: the first line that starts in it.
  const std::size_t end = tail.find_first_of("\r\n");
  if (end == std::string_view::npos) return {};
  std::size_t start = end + 1;
  if (tail[end] == '\r' && start < tail.size() && tail[start] == '\n') ++start;
  return ProbePxfHeader(tail.substr(start));
}

ProbeResult ProbePxfTailFirst(std::string_view text, std::size_t tailBytes) {
  if (text.size() > tailBytes) {
    const ProbeResult r = ProbePxfTail(text.substr(text.size() - tailBytes));
    if (r.found) return r;
  }
  return ProbePxfHeader(text);
}

}  // namespace strmin
