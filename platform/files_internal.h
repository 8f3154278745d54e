#pragma once
// What the file layer's parts share and no one else uses.
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/errno_codes.h"
#include "platform/run_time_error.h"

namespace platform::files_detail {

constexpr std::size_t kBlock = 1 << 16;
// Below this, a staged file's write-back is started by its commit together
// with every other's rather than at its close: one call per file as each is
// written keeps the disk busy with one small request at a time.
constexpr std::int64_t kSmallFileBytes = 1 << 20;

// The error a failed call on hostPath raises.
inline RunTimeError ErrnoError(int err, const std::string& hostPath, bool directoryMissing = false) {
  return {RunTimeCodeFromErrno(err, directoryMissing), hostPath + ": " + std::strerror(err)};
}

[[noreturn]] inline void ThrowErrno(int err, const std::string& hostPath, bool directoryMissing = false) {
  throw ErrnoError(err, hostPath, directoryMissing);
}

// Closes the descriptors, each the last reference to the old version of a
// replaced file, in a process of its own that frees them after this one
// has gone on: freeing a file's cached pages and blocks is most of what
// replacing it costs. Returns once that process holds nothing else of the
// run's; where no process can be made they are closed here.
void ReleaseInOtherProcess(const int* fds, std::size_t count);

// The host path of dosPath, or nothing when there is no such file or
// folder; any other failure to resolve it is thrown.
std::optional<std::string> ResolveIfPresent(std::string_view dosPath);

inline std::string DirectoryOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

inline std::string BaseOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// Sizes `bytes` (a std::string or std::vector<char>) for the read; closes
// fd and throws 7 when memory runs out.
template <typename Bytes>
void SizeFor(int fd, const std::string& host, Bytes& bytes, std::size_t size) {
  try {
    bytes.resize(size);
  } catch (const std::exception&) {
    ::close(fd);
    ThrowRunTimeError(kOutOfMemory, host);
  }
}

// Reads the open file to its end into `bytes`, which `grow` gives its next
// size each time it is full (0: no more room, the read is given up), and
// closes it. How many bytes were read; nothing when given up.
template <typename Bytes, typename Grow>
std::optional<std::size_t> ReadToEnd(int fd, const std::string& host, Bytes& bytes, Grow grow) {
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      const std::size_t next = grow(bytes.size());
      if (next == 0) {
        ::close(fd);
        return std::nullopt;
      }
      SizeFor(fd, host, bytes, next);
    }
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      ThrowErrno(err, host);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return used;
}

// Takes a temporary off the list that a signal handler clears, once it is
// in place or a commit record answers for it.
void ForgetPending(const char* path);

// How the files of the file system holding `path` are made durable, once
// the data of every one has been written:
enum class Durability {
  // One journal commit holds the metadata of every file changed before it,
  // so an fsync of one file makes all of them durable (ext4, XFS; tmpfs has
  // nothing to make durable).
  kOneJournalCommit,
  // No journal orders the changes, but one sync of the whole file system
  // (syncfs) makes all of them durable with one flush: ext4 made without a
  // journal, where each file's own fsync would flush the disk's cache once a
  // file.
  kOneFileSystemSync,
  // Each file by its own fsync.
  kEachFile,
};
Durability DurabilityOf(const char* path);
// Waits until the file's data has been written; with `dataOnly` false (or
// where that wait cannot be had) its own fsync makes it durable. The errno,
// or 0.
int WaitForWriteBack(int fd, bool dataOnly);

}  // namespace platform::files_detail
