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

// What one resolution has already seen of the folder it looks in, a moment
// before: a stat of the folder, and whether the name as given is missing
// there. Taking them stands for the same look taken again, so each is made
// once per resolution rather than twice.
struct FolderSeen {
  const struct stat* folder = nullptr;
  bool exactMissing = false;
};

const DirectoryIndex* IndexOf(const std::string& dir, const struct stat* seen) {
  const std::string host = dir.empty() ? "." : dir;
  struct stat st {};
  if (seen != nullptr) {
    st = *seen;
  } else if (::stat(host.c_str(), &st) != 0) {
    return nullptr;
  }
  auto& indexes = Indexes();
  auto found = indexes.find(host);
  if (found != indexes.end() && SameVersion(found->second, st)) return &found->second;
  // What the caller saw, before it took the indexes, may be older than a
  // change another thread made since and took in: look again before the
  // folder is read anew, and date what is read by what is seen now.
  if (seen != nullptr) {
    if (::stat(host.c_str(), &st) != 0) return nullptr;
    if (found != indexes.end() && SameVersion(found->second, st)) return &found->second;
  }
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
std::string MatchInDirectory(const std::string& dir, const std::string& name, const FolderSeen& seen = {}) {
  const std::string exact = Join(dir, name);
  if (seen.exactMissing) {
    errno = ENOENT;
  } else if (Exists(exact)) {
    return name;
  }
  // A directory we may not search is a permission fault, not a missing path.
  if (errno != ENOENT && errno != ENOTDIR) {
    const int err = errno;
    ThrowRunTimeError(RunTimeCodeFromErrno(err), exact + ": " + std::strerror(err));
  }
  if (name == "." || name == "..") return {};
  std::vector<std::string> candidates;
  {
    const std::lock_guard<std::mutex> hold(IndexesLock());
    const DirectoryIndex* index = IndexOf(dir, seen.folder);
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

// The path of the first `count` components as given.
std::string GivenPath(const SplitPath& split, std::size_t count) {
  std::string given = split.absolute ? "/" : "";
  for (std::size_t i = 0; i < count; ++i) given = Join(given, split.components[i]);
  return given;
}

// Resolves every directory on the way; throws 76 when one is missing. When
// the names as given are the way, `asGiven` (if given) is set true and
// `folder` receives the stat of the folder they lead to.
std::string ResolveDirectories(const SplitPath& split, std::size_t count, std::string_view dosPath,
                               bool* asGiven = nullptr, struct stat* folder = nullptr) {
  std::string host = split.absolute ? "/" : "";
  // Names as given that exist match exactly at every level: no walk needed.
  const std::string given = GivenPath(split, count);
  struct stat direct {};
  if (count > 0 && Exists(given, &direct) && S_ISDIR(direct.st_mode)) {
    if (asGiven != nullptr) *asGiven = true;
    if (folder != nullptr) *folder = direct;
    return given;
  }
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
  // Held until EndOwnChange: threads creating files side by side would
  // otherwise each see the other's change as a stranger's, and drop and
  // read again the index of the folder they share for nearly every file.
  IndexesLock().lock();
  const auto found = Indexes().find(change.dir);
  struct stat st {};
  change.indexCurrent =
      found != Indexes().end() && ::stat(change.dir.c_str(), &st) == 0 && SameVersion(found->second, st);
  return change;
}

void EndOwnChange(const OwnChange& change, bool created) {
  const std::lock_guard<std::mutex> hold(IndexesLock(), std::adopt_lock);  // taken by BeginOwnChange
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

void ForgetFolderIndex(const std::string& hostDir) {
  const std::lock_guard<std::mutex> hold(IndexesLock());
  Indexes().erase(hostDir.empty() ? "." : hostDir);
}

namespace {

// The name of the last component in the folder the others lead to, as
// MatchInDirectory gives it, with the folder. A path that exists as given
// matches exactly at every level: one stat settles it. Otherwise the
// folder is resolved, and when it is the one given, what that first stat
// and the folder's stat showed are not looked at again.
// When that one stat found it, `found` (if given) receives what it showed
// and `foundAsGiven` is set.
std::pair<std::string, std::string> MatchLast(const SplitPath& split, std::string_view dosPath,
                                              struct stat* found = nullptr, bool* foundAsGiven = nullptr) {
  const std::size_t last = split.components.size() - 1;
  const std::string whole = GivenPath(split, split.components.size());
  struct stat st {};
  if (Exists(whole, &st)) {
    if (found != nullptr) *found = st;
    if (foundAsGiven != nullptr) *foundAsGiven = true;
    return {GivenPath(split, last), split.components[last]};
  }
  const bool wholeMissing = errno == ENOENT;
  bool asGiven = false;
  struct stat folder {};
  const std::string dir = ResolveDirectories(split, last, dosPath, &asGiven, &folder);
  FolderSeen seen;
  if (asGiven) {
    seen.folder = &folder;
    seen.exactMissing = wholeMissing;
  }
  return {dir, MatchInDirectory(dir, split.components[last], seen)};
}

}  // namespace

std::string ResolveExisting(std::string_view dosPath) {
  bool seen = false;
  struct stat st {};
  return ResolveExisting(dosPath, st, seen);
}

std::string ResolveExisting(std::string_view dosPath, struct stat& found, bool& seen) {
  seen = false;
  const SplitPath split = Split(dosPath);
  if (split.components.empty()) return split.absolute ? "/" : ".";
  const auto [dir, match] = MatchLast(split, dosPath, &found, &seen);
  if (match.empty()) ThrowRunTimeError(kFileNotFound, std::string(dosPath));
  return Join(dir, match);
}

std::string ResolveForCreate(std::string_view dosPath) {
  const SplitPath split = Split(dosPath);
  if (split.components.empty() || split.trailingSeparator) {
    ThrowRunTimeError(kBadFileName, std::string(dosPath) + ": no file name");
  }
  const auto [dir, match] = MatchLast(split, dosPath);
  return Join(dir, match.empty() ? split.components.back() : match);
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
