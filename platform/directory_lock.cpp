#include "platform/directory_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/dos_path.h"
#include "platform/errno_codes.h"
#include "platform/files.h"
#include "platform/run_time_error.h"

namespace platform {
namespace {

bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Removes the regular files of temporary naming in the locked directory
// that no live run holds: a writer holds each temporary while it is open,
// and the temporaries it has closed lie in a directory it holds locked, so
// under this run's exclusive lock only a killed run's are free to take.
void RemoveUnheldTemporaries(const std::string& host) {
  DIR* d = ::opendir(host.c_str());
  if (d == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(d)) {
    if (IsReplacementTemporaryName(entry->d_name)) stale.emplace_back(entry->d_name);
  }
  ::closedir(d);
  for (const std::string& name : stale) {
    const std::string path = host + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Still the file of that name: it was not replaced meanwhile.
      struct stat now {};
      if (::lstat(path.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev) {
        const OwnChange change = BeginOwnChange(path);
        (void)::unlink(path.c_str());
        EndOwnChange(change, false);
      }
    }
    ::close(fd);
  }
}

// What the holder of a directory's exclusive lock does first.
void PutInOrder(const std::string& host) {
  CompleteInterruptedCommit(host);
  RemoveUnheldTemporaries(host);
}

// flock without waiting on another run; a run that holds a folder only for
// a moment (to put it in order) is waited for that moment.
int LockWithoutWaiting(int fd, int operation) {
  constexpr int kTries = 20;
  for (int attempt = 0;; ++attempt) {
    if (::flock(fd, operation | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || attempt == kTries) return errno;
    ::usleep(5000);
  }
}

std::string HostDirectory(std::string_view dosDir) {
  if (dosDir.empty()) return ".";
  try {
    return ResolveExisting(dosDir);
  } catch (const RunTimeError& e) {
    // A directory that is not there is a path that is not there.
    if (e.code == kFileNotFound) ThrowRunTimeError(kPathNotFound, e.detail);
    throw;
  }
}

}  // namespace

bool IsReplacementTemporaryName(std::string_view name) {
  constexpr std::size_t kSuffix = 7;  // ".XXXXXX"
  if (!name.starts_with(kTemporaryPrefix) || name.size() < kTemporaryPrefix.size() + 1 + kSuffix) return false;
  const std::string_view suffix = name.substr(name.size() - kSuffix);
  if (suffix[0] != '.') return false;
  for (char c : suffix.substr(1)) {
    if (!IsLetterOrDigit(c)) return false;
  }
  return true;
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool DirectoryLock::Acquire(std::string_view dosDir, LockKind kind) {
  Release();
  const std::string host = HostDirectory(dosDir);
  const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    ThrowRunTimeError(err == ENOTDIR ? kPathNotFound : RunTimeCodeFromErrno(err, true), host + ": " + std::strerror(err));
  }
  const int err = LockWithoutWaiting(fd, kind == LockKind::kExclusive ? LOCK_EX : LOCK_SH);
  if (err != 0) {
    ::close(fd);
    if (err == EWOULDBLOCK) return false;
    // A file system without locks cannot keep two runs apart, but it is no
    // reason to refuse the job.
    if (err == ENOLCK || err == EOPNOTSUPP || err == EINVAL) return true;
    ThrowRunTimeError(RunTimeCodeFromErrno(err), host + ": " + std::strerror(err));
  }
  if (kind == LockKind::kExclusive) {
    PutInOrder(host);
  } else if (HasInterruptedCommit(host)) {
    // A reader never sees a commit half made: it finishes it, as a writer
    // would, when no other run holds the folder, and is refused otherwise.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return false;
    }
    PutInOrder(host);
    (void)::flock(fd, LOCK_SH);
  }
  fd_ = fd;
  return true;
}

void DirectoryLock::Release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool FileNameLock::Acquire(std::string_view dosPath) {
  Release();
  std::string target;
  try {
    target = ResolveForCreate(dosPath);
  } catch (const RunTimeError&) {
    return true;  // the write says what is wrong with the path
  }
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // One lock whatever the letter case, as the name resolves without it.
  for (char& ch : base) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  const std::string path = (slash == std::string::npos ? std::string() : dir) + std::string(kTemporaryPrefix) + base +
                           ".LOCKED";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const OwnChange created = BeginOwnChange(path);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    EndOwnChange(created, fd >= 0);
    if (fd < 0) return true;
    if (LockWithoutWaiting(fd, LOCK_EX) != 0) {
      ::close(fd);
      return false;
    }
    // The file may have been removed by its last holder, or as a killed
    // run's, between the open and the lock: then the lock is on nothing.
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev && S_ISREG(held.st_mode)) {
      fd_ = fd;
      path_ = path;
      return true;
    }
    ::close(fd);
  }
  return true;
}

void FileNameLock::Release() {
  if (fd_ < 0) return;
  // Removed while held, so the next run's lock is never on a removed file.
  const OwnChange removed = BeginOwnChange(path_);
  ::unlink(path_.c_str());
  EndOwnChange(removed, false);
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

bool SameDirectory(std::string_view dosDirA, std::string_view dosDirB) {
  try {
    struct stat a {};
    struct stat b {};
    return ::stat(HostDirectory(dosDirA).c_str(), &a) == 0 && ::stat(HostDirectory(dosDirB).c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  } catch (const RunTimeError&) {
    return false;
  }
}

void TidyDirectoryOf(std::string_view dosFilePath) {
  try {
    const std::size_t separator = dosFilePath.find_last_of("\\/");
    const std::string host =
        HostDirectory(separator == std::string_view::npos ? std::string_view() : dosFilePath.substr(0, separator + 1));
    const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) PutInOrder(host);
    ::close(fd);
  } catch (const RunTimeError&) {
    // A folder that cannot be put in order is left as it is.
  }
}

}  // namespace platform
