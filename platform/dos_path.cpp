#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/errno_codes.h"
#include "platform/run_time_error.h"

namespace platform {
namespace {

struct SplitPath {
  bool absolute = false;
  std::vector<std::string> components;
  bool trailingSeparator = false;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// A leading drive letter and colon names no directory on this system.
SplitPath Split(std::string_view dosPath) {
  if (dosPath.empty()) ThrowRunTimeError(kBadFileName, "empty file name");
  if (dosPath.size() >= 2 && dosPath[1] == ':' &&
      ((dosPath[0] >= 'A' && dosPath[0] <= 'Z') || (dosPath[0] >= 'a' && dosPath[0] <= 'z'))) {
    ThrowRunTimeError(kBadFileName, std::string(dosPath) + ": a drive letter has no meaning here");
  }
  if (dosPath.find('\0') != std::string_view::npos) ThrowRunTimeError(kBadFileName, "NUL in file name");
  SplitPath split;
  split.absolute = IsSeparator(dosPath[0]);
  std::string current;
  for (char c : dosPath) {
    if (IsSeparator(c)) {
      if (!current.empty()) split.components.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) split.components.push_back(current);
  split.trailingSeparator = IsSeparator(dosPath.back());
  return split;
}

std::string Join(const std::string& base, const std::string& name) {
  if (base.empty()) return name;
  if (base == "/") return "/" + name;
  return base + "/" + name;
}

bool Exists(const std::string& hostPath, struct stat* info = nullptr) {
  struct stat st {};
  const bool ok = ::stat(hostPath.c_str(), &st) == 0;
  if (ok && info != nullptr) *info = st;
  return ok;
}

// The name of `dir` that matches `name`: the exact name when it exists,
// else the first case-insensitive match in name order. Empty when none.
std::string MatchInDirectory(const std::string& dir, const std::string& name) {
  const std::string exact = Join(dir, name);
  if (Exists(exact)) return name;
  // A directory we may not search is a permission fault, not a missing path.
  if (errno != ENOENT && errno != ENOTDIR) {
    const int err = errno;
    ThrowRunTimeError(RunTimeCodeFromErrno(err), exact + ": " + std::strerror(err));
  }
  if (name == "." || name == "..") return {};
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string best;
  while (const dirent* entry = ::readdir(d)) {
    const std::string candidate = entry->d_name;
    if (SameIgnoringCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  ::closedir(d);
  return best;
}

// Resolves every directory on the way; throws 76 when one is missing.
std::string ResolveDirectories(const SplitPath& split, std::size_t count, std::string_view dosPath) {
  std::string host = split.absolute ? "/" : "";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string match = MatchInDirectory(host, split.components[i]);
    if (match.empty()) ThrowRunTimeError(kPathNotFound, std::string(dosPath));
    host = Join(host, match);
    struct stat st {};
    if (!Exists(host, &st) || !S_ISDIR(st.st_mode)) ThrowRunTimeError(kPathNotFound, std::string(dosPath));
  }
  return host;
}

}  // namespace

std::string ResolveExisting(std::string_view dosPath) {
  const SplitPath split = Split(dosPath);
  if (split.components.empty()) return split.absolute ? "/" : ".";
  const std::size_t last = split.components.size() - 1;
  const std::string dir = ResolveDirectories(split, last, dosPath);
  const std::string match = MatchInDirectory(dir, split.components[last]);
  if (match.empty()) ThrowRunTimeError(kFileNotFound, std::string(dosPath));
  return Join(dir, match);
}

std::string ResolveForCreate(std::string_view dosPath) {
  const SplitPath split = Split(dosPath);
  if (split.components.empty() || split.trailingSeparator) {
    ThrowRunTimeError(kBadFileName, std::string(dosPath) + ": no file name");
  }
  const std::size_t last = split.components.size() - 1;
  const std::string dir = ResolveDirectories(split, last, dosPath);
  const std::string& name = split.components[last];
  const std::string match = MatchInDirectory(dir, name);
  return Join(dir, match.empty() ? name : match);
}

bool FileExists(std::string_view dosPath) {
  try {
    struct stat st {};
    return Exists(ResolveExisting(dosPath), &st) && !S_ISDIR(st.st_mode);
  } catch (const RunTimeError&) {
    return false;
  }
}

bool DirectoryExists(std::string_view dosPrefix) {
  if (dosPrefix.empty()) return true;
  try {
    struct stat st {};
    return Exists(ResolveExisting(dosPrefix), &st) && S_ISDIR(st.st_mode);
  } catch (const RunTimeError&) {
    return false;
  }
}

}  // namespace platform
