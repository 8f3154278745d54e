#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/dos_path.h"
#include "platform/errno_codes.h"
#include "platform/run_time_error.h"

namespace platform {
namespace {

constexpr std::size_t kBlock = 1 << 16;

[[noreturn]] void ThrowErrno(int err, const std::string& hostPath, bool directoryMissing = false) {
  ThrowRunTimeError(RunTimeCodeFromErrno(err, directoryMissing), hostPath + ": " + std::strerror(err));
}

// A file-size limit must show as a full disk (EFBIG), not end the process.
void IgnoreFileSizeSignal() {
  static const bool done = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)done;
}

// Temporary files being written, for a signal handler that ends the run:
// plain fixed slots, since it may only unlink.
struct PendingTemporary {
  volatile std::sig_atomic_t used = 0;
  char path[PATH_MAX] = {};
};
PendingTemporary pendingTemporaries[16];

void NotePending(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  for (PendingTemporary& slot : pendingTemporaries) {
    if (slot.used == 0) {
      std::memcpy(slot.path, path.c_str(), path.size() + 1);
      slot.used = 1;
      return;
    }
  }
}

void ForgetPending(const std::string& path) {
  for (PendingTemporary& slot : pendingTemporaries) {
    if (slot.used != 0 && path == slot.path) {
      slot.used = 0;
      return;
    }
  }
}

std::string DirectoryOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

std::string BaseOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

std::string ReadWholeFile(std::string_view dosPath) {
  const std::string host = ResolveExisting(dosPath);
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, host);
  // Read straight into the result, sized from the file's length; a file that
  // grows while it is read, or reports no length, grows it block by block.
  std::string out;
  std::size_t used = 0;
  try {
    struct stat st {};
    const std::size_t expected =
        ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    out.resize(expected > 0 ? expected + 1 : kBlock);
  } catch (const std::exception&) {
    ::close(fd);
    ThrowRunTimeError(kOutOfMemory, host);
  }
  for (;;) {
    if (used == out.size()) {
      try {
        out.resize(out.size() * 2);
      } catch (const std::exception&) {
        ::close(fd);
        ThrowRunTimeError(kOutOfMemory, host);
      }
    }
    const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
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
  out.resize(used);
  return out;
}

std::int64_t FileLength(std::string_view dosPath) {
  const std::string host = ResolveExisting(dosPath);
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) ThrowErrno(errno, host);
  return static_cast<std::int64_t>(st.st_size);
}

void DeleteFile(std::string_view dosPath) {
  const std::string host = ResolveExisting(dosPath);
  const OwnChange change = BeginOwnChange(host);
  const int rc = ::unlink(host.c_str());
  const int err = errno;
  EndOwnChange(change, false);
  if (rc != 0) ThrowErrno(err, host);
}

void DeleteFileIfPresent(std::string_view dosPath) {
  std::string host;
  try {
    host = ResolveExisting(dosPath);
  } catch (const RunTimeError& e) {
    if (e.code == kFileNotFound || e.code == kPathNotFound) return;
    throw;
  }
  const OwnChange change = BeginOwnChange(host);
  const int rc = ::unlink(host.c_str());
  const int err = errno;
  EndOwnChange(change, false);
  if (rc != 0 && err != ENOENT) ThrowErrno(err, host);
}

AtomicFileWriter::AtomicFileWriter(std::string_view dosPath) {
  IgnoreFileSizeSignal();
  target_ = ResolveForCreate(dosPath);
  // Replacing a link replaces the file it names, not the link.
  struct stat linkInfo {};
  if (::lstat(target_.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
    if (char* real = ::realpath(target_.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  // A read-only file stays as it is, although its directory would allow the rename.
  if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0) {
    ThrowErrno(errno, target_);
  }
  // The temporary name starts with ".~" so it can never be a DOS name that a
  // tool looks for, and the same directory keeps the rename atomic.
  std::string pattern = DirectoryOf(target_) + "/.~" + BaseOf(target_) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  change_ = BeginOwnChange(target_);
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    const int err = errno;
    ThrowErrno(err, target_, err == ENOENT);
  }
  temporary_ = name.data();
  NotePending(temporary_);
  struct stat old {};
  const mode_t mode = ::stat(target_.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
  if (::fchmod(fd_, mode) != 0) {
    // A mode the file system refuses is no reason to lose the data.
  }
  buffer_.reserve(kBlock * 4);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (!done_) Abandon();
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (done_) ThrowRunTimeError(kBadFileNumber, target_ + ": written after it was closed");
  written_ += static_cast<std::int64_t>(bytes.size());
  // Large pieces go straight out rather than through a copy.
  if (buffer_.size() + bytes.size() >= kBlock * 4) {
    Flush();
    if (bytes.size() >= kBlock * 4) {
      WriteOut(bytes);
      return;
    }
  }
  buffer_.append(bytes);
}

void AtomicFileWriter::WriteOut(std::string_view bytes) {
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + offset, bytes.size() - offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      Abandon();
      ThrowErrno(err, target_);
    }
    offset += static_cast<std::size_t>(n);
  }
}

void AtomicFileWriter::Flush() {
  WriteOut(buffer_);
  buffer_.clear();
}

void AtomicFileWriter::Commit() {
  if (done_) ThrowRunTimeError(kBadFileNumber, target_ + ": committed after it was closed");
  Flush();
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    const int err = errno;
    Abandon();
    ThrowErrno(err, target_);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    const int err = errno;
    Abandon();
    ThrowErrno(err, target_);
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    Abandon();
    ThrowErrno(err, target_);
  }
  done_ = true;
  ForgetPending(temporary_);
  EndOwnChange(change_, true);
  // The rename itself survives a crash only once the directory is synced.
  const int dir = ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
}

void AtomicFileWriter::Abandon() {
  if (done_) return;
  done_ = true;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    ForgetPending(temporary_);
    EndOwnChange(change_, false);
  }
  buffer_.clear();
}

void RemovePendingTemporaries() {
  for (PendingTemporary& slot : pendingTemporaries) {
    if (slot.used != 0) {
      ::unlink(slot.path);
      slot.used = 0;
    }
  }
}

void ReplaceFile(std::string_view dosPath, std::string_view bytes) {
  AtomicFileWriter writer(dosPath);
  // The whole content is at hand: one write, without a copy through the buffer.
  writer.written_ += static_cast<std::int64_t>(bytes.size());
  writer.WriteOut(bytes);
  writer.Commit();
}

}  // namespace platform
