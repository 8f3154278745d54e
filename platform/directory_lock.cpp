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

// Removes the regular files of temporary naming in the locked directory.
void RemoveStaleTemporaries(const std::string& host) {
  DIR* d = ::opendir(host.c_str());
  if (d == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(d)) {
    if (IsReplacementTemporaryName(entry->d_name)) stale.emplace_back(entry->d_name);
  }
  ::closedir(d);
  for (const std::string& name : stale) {
    const std::string path = host + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const OwnChange change = BeginOwnChange(path);
    (void)::unlink(path.c_str());
    EndOwnChange(change, false);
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
  std::string host = ".";
  if (!dosDir.empty()) {
    try {
      host = ResolveExisting(dosDir);
    } catch (const RunTimeError& e) {
      // A directory that is not there is a path that is not there.
      if (e.code == kFileNotFound) ThrowRunTimeError(kPathNotFound, e.detail);
      throw;
    }
  }
  const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    ThrowRunTimeError(err == ENOTDIR ? kPathNotFound : RunTimeCodeFromErrno(err, true), host + ": " + std::strerror(err));
  }
  int rc;
  do {
    rc = ::flock(fd, (kind == LockKind::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return false;
    // A file system without locks cannot keep two runs apart, but it is no
    // reason to refuse the job.
    if (err == ENOLCK || err == EOPNOTSUPP || err == EINVAL) return true;
    ThrowRunTimeError(RunTimeCodeFromErrno(err), host + ": " + std::strerror(err));
  }
  fd_ = fd;
  if (kind == LockKind::kExclusive) RemoveStaleTemporaries(host);
  return true;
}

void DirectoryLock::Release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace platform
