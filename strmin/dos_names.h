#pragma once
// DOS file names for the structures, and the probe of PXF files already in
// the destination directory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "strmin/structure_table.h"

namespace strmin {

inline constexpr int kDosNameLength = 8;

// The window of `name` that ends `shift` characters before its end.
std::string DosNameCandidate(std::string_view name, int shift);

// Usable as a file-name stem: the one DOS file name rule of every program
// (platform/dos_name.h: 1 to 8 characters, none of code 32 or below nor of
// the 17 DOS forbids, no device name in any letter case), and not P or B.
bool CheckDosName(std::string_view candidate);

// One naming failure, for its message.
struct NamingFailure {
  enum Kind { kRenaming, kIllegalCharacter } kind;
  std::string structName;
  std::string dosName;
};

// Gives every structure its DOS name. Names already given are compared
// without regard to letter case, since they name files of a file system that
// does not tell case apart. Returns the failures in table order.
std::vector<NamingFailure> MakeDosNames(StructureTable& t);

// Longer than any PXF file a drawing can give (about 12 MiB at the largest
// FORM.DBD allocation): a file in the destination longer than this is not
// read, and counts as not present.
inline constexpr std::int64_t kMaxPresentPxfBytes = std::int64_t{16} << 20;

// Header of a PXF file already present.
struct ProbeResult {
  bool found = false;
  int rank = 1;
  std::array<std::int16_t, 4> extent = {-1, -1, 1, 1};
};

// Reads the header of the PXF file `text` (the whole file). A file without
// an "=H" line (one that is not its last line), or whose header is cut
// short, is not present.
ProbeResult ProbePxfHeader(std::string_view text);

// The header is a file's last part as this tool writes it, so a probe reads
// the file's last kProbeTailBytes first: ProbePxfTail looks for a complete
// header in such a tail (its first, cut line left out) and gives what
// ProbePxfHeader gives for the whole file when the file holds no "=H" line
// before the tail. Only when the tail holds no complete header is the whole
// file read. ProbePxfTailFirst is that rule over a text in memory.
inline constexpr std::size_t kProbeTailBytes = 4096;
ProbeResult ProbePxfTail(std::string_view tail);
ProbeResult ProbePxfTailFirst(std::string_view text, std::size_t tailBytes = kProbeTailBytes);

}  // namespace strmin
