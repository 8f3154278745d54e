#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/errno_codes.h"
#include "platform/run_time_error.h"
#include "platform/text_case.h"

namespace platform {
namespace {

struct SplitPath {
  bool absolute = false;
  std::vector<std::string> components;
  bool trailingSeparator = false;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A leading drive letter and colon names no directory on this system.
SplitPath Split(std::string_view dosPath) {
  if (dosPath.empty()) ThrowRunTimeError(kBadFileName, "empty file name");
  if (dosPath.size() >= 2 && dosPath[1] == ':' &&
      ((dosPath[0] >= 'A' && dosPath[0] <= 'Z') || (dosPath[0] >= 'a' && dosPath[0] <= 'z'))) {
    ThrowRunTimeError(kPathNotFound, std::string(dosPath) + ": a drive letter has no meaning here");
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

// Names of one directory by their upper-case form, built on the first miss
// and kept while the directory is unchanged, so a run that creates many files
// in one directory does not read it once per file.
struct DirectoryIndex {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  std::unordered_map<std::string, std::vector<std::string>> byUpperName;
};

std::unordered_map<std::string, DirectoryIndex>& Indexes() {
  static std::unordered_map<std::string, DirectoryIndex> indexes;
  return indexes;
}

// Files are looked up and created from several threads at once.
std::mutex& IndexesLock() {
  static std::mutex lock;
  return lock;
}

bool SameVersion(const DirectoryIndex& index, const struct stat& st) {
  return index.device == st.st_dev && index.inode == st.st_ino && index.modified.tv_sec == st.st_mtim.tv_sec &&
         index.modified.tv_nsec == st.st_mtim.tv_nsec;
}

const DirectoryIndex* IndexOf(const std::string& dir) {
  const std::string host = dir.empty() ? "." : dir;
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return nullptr;
  auto& indexes = Indexes();
  auto found = indexes.find(host);
  if (found != indexes.end() && SameVersion(found->second, st)) return &found->second;
  DIR* d = ::opendir(host.c_str());
  if (d == nullptr) return nullptr;
  DirectoryIndex index;
  index.device = st.st_dev;
  index.inode = st.st_ino;
  index.modified = st.st_mtim;
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    index.byUpperName[UpperCase(name)].push_back(name);
  }
  ::closedir(d);
  return &(indexes[host] = std::move(index));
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
  std::vector<std::string> candidates;
  {
    const std::lock_guard<std::mutex> hold(IndexesLock());
    const DirectoryIndex* index = IndexOf(dir);
    if (index == nullptr) return {};
    const auto found = index->byUpperName.find(UpperCase(name));
    if (found == index->byUpperName.end()) return {};
    candidates = found->second;
  }
  std::string best;
  for (const std::string& candidate : candidates) {
    // The index may be older than a change made within the same clock tick.
    if ((best.empty() || candidate < best) && Exists(Join(dir, candidate))) best = candidate;
  }
  return best;
}

// Resolves every directory on the way; throws 76 when one is missing.
std::string ResolveDirectories(const SplitPath& split, std::size_t count, std::string_view dosPath) {
  std::string host = split.absolute ? "/" : "";
  // Names as given that exist match exactly at every level: no walk needed.
  std::string given = host;
  for (std::size_t i = 0; i < count; ++i) given = Join(given, split.components[i]);
  struct stat direct {};
  if (count > 0 && Exists(given, &direct) && S_ISDIR(direct.st_mode)) return given;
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

OwnChange BeginOwnChange(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  OwnChange change;
  change.dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : hostPath.substr(0, slash));
  change.name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  const std::lock_guard<std::mutex> hold(IndexesLock());
  const auto found = Indexes().find(change.dir);
  struct stat st {};
  change.indexCurrent =
      found != Indexes().end() && ::stat(change.dir.c_str(), &st) == 0 && SameVersion(found->second, st);
  return change;
}

void EndOwnChange(const OwnChange& change, bool created) {
  const std::lock_guard<std::mutex> hold(IndexesLock());
  auto& indexes = Indexes();
  const auto found = indexes.find(change.dir);
  if (found == indexes.end()) return;
  struct stat st {};
  if (!change.indexCurrent || ::stat(change.dir.c_str(), &st) != 0) {
    indexes.erase(found);
    return;
  }
  // Only our own change happened since the index was current: take it in.
  found->second.modified = st.st_mtim;
  if (!created) return;
  auto& names = found->second.byUpperName[UpperCase(change.name)];
  for (const std::string& n : names) {
    if (n == change.name) return;
  }
  names.push_back(change.name);
}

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

std::vector<std::string> FilesWithExtension(std::string_view dosPrefix, std::string_view extension) {
  std::string host = ".";
  if (!dosPrefix.empty()) {
    host = ResolveExisting(dosPrefix);
    struct stat st {};
    if (!Exists(host, &st) || !S_ISDIR(st.st_mode)) ThrowRunTimeError(kPathNotFound, std::string(dosPrefix));
  }
  DIR* d = ::opendir(host.c_str());
  if (d == nullptr) {
    const int err = errno;
    ThrowRunTimeError(RunTimeCodeFromErrno(err), host + ": " + std::strerror(err));
  }
  const std::string upperExtension = UpperCase(std::string(extension));
  // By upper-case name: the first in name order, as a lookup that finds no
  // exact match takes it; an exact lookup of its own name takes it as well.
  std::unordered_map<std::string, std::string> byUpper;
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    if (name.size() <= upperExtension.size()) continue;
    const std::string upper = UpperCase(name);
    if (upper.compare(upper.size() - upperExtension.size(), std::string::npos, upperExtension) != 0) continue;
    struct stat st {};
    if (Exists(Join(host, name), &st) && S_ISDIR(st.st_mode)) continue;
    auto [it, added] = byUpper.emplace(upper, name);
    if (!added && name < it->second) it->second = name;
  }
  ::closedir(d);
  std::vector<std::string> names;
  names.reserve(byUpper.size());
  for (auto& [upper, name] : byUpper) names.push_back(std::move(name));
  std::sort(names.begin(), names.end());
  return names;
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
