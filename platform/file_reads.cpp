#include "platform/file_reads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <vector>

#include "platform/dos_path.h"
#include "platform/errno_codes.h"
#include "platform/files_internal.h"
#include "platform/run_time_error.h"

namespace platform {
using namespace files_detail;

namespace {

// Opens a file for reading, which must be a regular file: a FIFO or a device
// would block the run or never end, so it is refused (75) without waiting.
// It is looked at before it is opened, since even a non-blocking open can act
// on a device (a serial line's modem signals, a tape's rewind) or be seen by a
// FIFO's writer; the check after the open covers a file swapped in between.
// With `looked`, st already holds a stat of host made a moment before (the
// one that resolved it), which stands for this look.
int OpenRegularForReading(const std::string& host, struct stat& st, bool looked = false) {
  if ((looked || ::stat(host.c_str(), &st) == 0) && !S_ISREG(st.st_mode)) {
    ThrowRunTimeError(kPathFileAccessError, host + ": not a regular file");
  }
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) ThrowErrno(errno, host);
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    ThrowErrno(err, host);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    ThrowRunTimeError(kPathFileAccessError, host + ": not a regular file");
  }
  return fd;
}

// Reads at most maxBytes + 1 bytes, so a file that grows while it is read
// cannot fill memory; nothing when it holds more than maxBytes.
std::optional<std::string> ReadOpened(int fd, const std::string& host, const struct stat& st,
                                      std::int64_t maxBytes) {
  if (st.st_size > maxBytes) {
    ::close(fd);
    return std::nullopt;
  }
  // Read straight into the result, sized from the file's length; a file that
  // grows while it is read grows it block by block.
  std::string out;
  const auto cap = static_cast<std::size_t>(maxBytes) + 1;
  SizeFor(fd, host, out, std::min(cap, st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : kBlock));
  const std::optional<std::size_t> used =
      ReadToEnd(fd, host, out, [cap](std::size_t size) { return size >= cap ? 0 : std::min(cap, size * 2); });
  if (!used) return std::nullopt;
  out.resize(*used);
  return out;
}

// Resolves dosPath into host and opens it as OpenRegularForReading does.
int ResolveAndOpen(std::string_view dosPath, std::string& host, struct stat& st) {
  bool looked = false;
  host = ResolveExisting(dosPath, st, looked);
  return OpenRegularForReading(host, st, looked);
}

}  // namespace

int OpenRegularForReading(const std::string& hostPath, std::int64_t& length) {
  struct stat st {};
  const int fd = OpenRegularForReading(hostPath, st);
  length = static_cast<std::int64_t>(st.st_size);
  return fd;
}

std::string ReadWholeFile(std::string_view dosPath) {
  std::string host;
  struct stat st {};
  const int fd = ResolveAndOpen(dosPath, host, st);
  std::optional<std::string> bytes = ReadOpened(fd, host, st, std::numeric_limits<std::int64_t>::max() - 1);
  if (!bytes) ThrowRunTimeError(kOutOfMemory, host);
  return std::move(*bytes);
}

namespace {

// A file longer than any of its kind: refused by its length, unread.
[[noreturn]] void ThrowTooLarge(std::string_view dosPath, std::int64_t maxBytes) {
  ThrowRunTimeError(kFileTooLarge, std::string(dosPath) + ": longer than any such file (" +
                                       std::to_string(maxBytes) + " bytes at most), not read");
}

// ResolveAndOpen, refusing a file longer than maxBytes (none when negative)
// before a byte of it is read.
int ResolveAndOpenUpTo(std::string_view dosPath, std::string& host, struct stat& st, std::int64_t maxBytes) {
  const int fd = ResolveAndOpen(dosPath, host, st);
  if (maxBytes >= 0 && st.st_size > maxBytes) {
    ::close(fd);
    ThrowTooLarge(dosPath, maxBytes);
  }
  return fd;
}

}  // namespace

std::string_view ReadWholeFileInto(std::string_view dosPath, std::vector<char>& buffer, std::int64_t maxBytes) {
  std::string host;
  struct stat st {};
  const int fd = ResolveAndOpenUpTo(dosPath, host, st, maxBytes);
  // Room for one byte more than the file's length, so that its end is seen
  // without growing; a file that grows while it is read grows the buffer.
  const std::size_t wanted = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : kBlock;
  if (buffer.size() < wanted) SizeFor(fd, host, buffer, std::max(wanted, kBlock));
  const std::optional<std::size_t> used =
      ReadToEnd(fd, host, buffer, [](std::size_t size) { return std::max(size * 2, kBlock); });
  return {buffer.data(), used.value_or(0)};
}

FileText ReadFileTailFirst(std::string_view dosPath, std::size_t tailBytes, std::vector<char>& buffer,
                           const std::function<bool(std::string_view tail)>& tailSuffices,
                           std::int64_t maxBytes) {
  std::string host;
  struct stat st {};
  const int fd = ResolveAndOpenUpTo(dosPath, host, st, maxBytes);
  const auto length = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
  if (length > tailBytes) {
    if (buffer.size() < tailBytes) SizeFor(fd, host, buffer, std::max(tailBytes, kBlock));
    std::size_t got = 0;
    while (got < tailBytes) {
      const ssize_t n = ::pread(fd, buffer.data() + got, tailBytes - got, static_cast<off_t>(length - tailBytes + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int err = errno;
        ::close(fd);
        ThrowErrno(err, host);
      }
      if (n == 0) break;  // the file shrank: read it whole
      got += static_cast<std::size_t>(n);
    }
    if (got == tailBytes && tailSuffices({buffer.data(), tailBytes})) {
      ::close(fd);
      return {{buffer.data(), tailBytes}, false};
    }
    if (::lseek(fd, 0, SEEK_SET) < 0) {
      const int err = errno;
      ::close(fd);
      ThrowErrno(err, host);
    }
  }
  const std::size_t wanted = length + 1;
  if (buffer.size() < wanted) SizeFor(fd, host, buffer, std::max(wanted, kBlock));
  const std::optional<std::size_t> used =
      ReadToEnd(fd, host, buffer, [](std::size_t size) { return std::max(size * 2, kBlock); });
  return {{buffer.data(), used.value_or(0)}, true};
}

std::optional<std::string> ReadWholeFileUpTo(std::string_view dosPath, std::int64_t maxBytes) {
  std::string host;
  struct stat st {};
  const int fd = ResolveAndOpen(dosPath, host, st);
  return ReadOpened(fd, host, st, std::max<std::int64_t>(maxBytes, 0));
}

FileRead ReadFileIfPresent(std::string_view dosPath, std::string& bytes, std::int64_t maxBytes) {
  try {
    if (maxBytes < 0) {
      bytes = ReadWholeFile(dosPath);
      return FileRead::kRead;
    }
    std::optional<std::string> read = ReadWholeFileUpTo(dosPath, maxBytes);
    if (!read) return FileRead::kTooLarge;
    bytes = std::move(*read);
    return FileRead::kRead;
  } catch (const RunTimeError& e) {
    if (e.code != kFileNotFound) throw;
    return FileRead::kMissing;
  }
}

FileRead ReadFileIfPresentInto(std::string_view dosPath, std::vector<char>& buffer, std::string_view& bytes,
                               std::int64_t maxBytes) {
  bytes = {};
  try {
    std::string host;
    struct stat st {};
    const int fd = ResolveAndOpen(dosPath, host, st);
    // As ReadWholeFileUpTo: refused by its length unread, and never read
    // beyond one byte more than maxBytes.
    const std::size_t cap = maxBytes < 0 ? std::numeric_limits<std::size_t>::max()
                                         : static_cast<std::size_t>(maxBytes) + 1;
    if (maxBytes >= 0 && st.st_size > maxBytes) {
      ::close(fd);
      return FileRead::kTooLarge;
    }
    const std::size_t wanted = std::min(cap, st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : kBlock);
    if (buffer.size() < wanted) SizeFor(fd, host, buffer, wanted);
    const std::optional<std::size_t> used = ReadToEnd(
        fd, host, buffer, [cap](std::size_t size) { return size >= cap ? 0 : std::min(cap, std::max(size * 2, kBlock)); });
    if (!used || *used >= cap) return FileRead::kTooLarge;
    bytes = std::string_view(buffer.data(), *used);
    return FileRead::kRead;
  } catch (const RunTimeError& e) {
    if (e.code != kFileNotFound) throw;
    return FileRead::kMissing;
  }
}

std::string ReadSmallFile(std::string_view dosPath, std::int64_t maxBytes) {
  std::optional<std::string> read = ReadWholeFileUpTo(dosPath, maxBytes);
  if (!read) ThrowTooLarge(dosPath, maxBytes);
  return std::move(*read);
}

bool ReadSmallFileIfPresent(std::string_view dosPath, std::string& bytes, std::int64_t maxBytes) {
  switch (ReadFileIfPresent(dosPath, bytes, std::max<std::int64_t>(maxBytes, 0))) {
    case FileRead::kRead: return true;
    case FileRead::kMissing: return false;
    case FileRead::kTooLarge: break;
  }
  ThrowTooLarge(dosPath, maxBytes);
}

std::int64_t FileLength(std::string_view dosPath) {
  const std::string host = ResolveExisting(dosPath);
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) ThrowErrno(errno, host);
  return static_cast<std::int64_t>(st.st_size);
}

}  // namespace platform
