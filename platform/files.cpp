#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>
#include <thread>
#include <system_error>

#include "platform/directory_lock.h"
#include "platform/dos_path.h"
#include "platform/threads.h"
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

// Temporary files being written or waiting to be committed, for a signal
// handler that ends the run: fixed slots holding paths that stay put, since
// it may only unlink. Writers on several threads take slots at once, so a
// slot is claimed by exchange; lock-free atomics stay usable in the handler.
constexpr std::size_t kPendingSlots = 1024;
std::atomic<const char*> pendingTemporaries[kPendingSlots] = {};
static_assert(std::atomic<const char*>::is_always_lock_free);

void NotePending(const char* path) {
  for (std::atomic<const char*>& slot : pendingTemporaries) {
    const char* expected = nullptr;
    if (slot.compare_exchange_strong(expected, path)) return;
  }
}

void ForgetPending(const char* path) {
  for (std::atomic<const char*>& slot : pendingTemporaries) {
    const char* expected = path;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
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

// The mask is read once: the program never sets one of its own, and reading
// it means setting it twice.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

}  // namespace

namespace {

// Opens a file for reading, which must be a regular file: a FIFO or a device
// would block the run or never end, so it is refused (75) without waiting.
// It is looked at before it is opened, since even a non-blocking open can act
// on a device (a serial line's modem signals, a tape's rewind) or be seen by a
// FIFO's writer; the check after the open covers a file swapped in between.
int OpenRegularForReading(const std::string& host, struct stat& st) {
  if (::stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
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

}  // namespace

int OpenRegularForReading(const std::string& hostPath, std::int64_t& length) {
  struct stat st {};
  const int fd = OpenRegularForReading(hostPath, st);
  length = static_cast<std::int64_t>(st.st_size);
  return fd;
}

std::string ReadWholeFile(std::string_view dosPath) {
  const std::string host = ResolveExisting(dosPath);
  struct stat st {};
  const int fd = OpenRegularForReading(host, st);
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

}  // namespace

std::string_view ReadWholeFileInto(std::string_view dosPath, std::vector<char>& buffer, std::int64_t maxBytes) {
  const std::string host = ResolveExisting(dosPath);
  struct stat st {};
  const int fd = OpenRegularForReading(host, st);
  if (maxBytes >= 0 && st.st_size > maxBytes) {
    ::close(fd);
    ThrowTooLarge(dosPath, maxBytes);
  }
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
  const std::string host = ResolveExisting(dosPath);
  struct stat st {};
  const int fd = OpenRegularForReading(host, st);
  if (maxBytes >= 0 && st.st_size > maxBytes) {
    ::close(fd);
    ThrowTooLarge(dosPath, maxBytes);
  }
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
  const std::string host = ResolveExisting(dosPath);
  struct stat st {};
  const int fd = OpenRegularForReading(host, st);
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

namespace {

// A file that is to be replaced must be a plain file we may write: replacing
// a symbolic link would write through it to wherever it points (or swap the
// link for a file), and a FIFO or device is no file of the drawing's. Without
// a write permission bit a file is read-only for root as well.
// Returns the mode the replacement takes: the old file's, or a new file's.
mode_t CheckReplaceable(const std::string& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return NewFileMode();  // a new file
  if (S_ISLNK(st.st_mode)) ThrowRunTimeError(kPathFileAccessError, target + ": a symbolic link is not replaced");
  if (!S_ISREG(st.st_mode)) ThrowRunTimeError(kPathFileAccessError, target + ": not a regular file");
  if ((st.st_mode & 0222) == 0) ThrowErrno(EACCES, target);
  if (::access(target.c_str(), W_OK) != 0) ThrowErrno(errno, target);
  return st.st_mode & 07777;
}

}  // namespace

void CheckReplaceable(std::string_view dosPath) { CheckReplaceable(ResolveForCreate(dosPath)); }

AtomicFileWriter::AtomicFileWriter(std::string_view dosPath) {
  IgnoreFileSizeSignal();
  target_ = ResolveForCreate(dosPath);
  const mode_t mode = CheckReplaceable(target_);
  // The temporary name starts with ".~" so it can never be a DOS name that a
  // tool looks for, and the same directory keeps the rename atomic.
  std::string pattern = DirectoryOf(target_) + "/" + std::string(kTemporaryPrefix) + BaseOf(target_) + ".XXXXXX";
  temporary_ = std::make_unique<char[]>(pattern.size() + 1);
  std::memcpy(temporary_.get(), pattern.c_str(), pattern.size() + 1);
  // Each change to the directory is taken into its name index at once, so
  // that a run holding many temporaries does not read the directory anew for
  // every file it creates.
  OwnChange created = BeginOwnChange(pattern);
  fd_ = ::mkostemp(temporary_.get(), O_CLOEXEC);
  if (fd_ < 0) {
    const int err = errno;
    temporary_.reset();
    EndOwnChange(created, false);
    ThrowErrno(err, target_, err == ENOENT);
  }
  created.name = BaseOf(temporary_.get());
  EndOwnChange(created, true);
  NotePending(temporary_.get());
  // Held while it is open, so that a run putting the directory in order
  // knows it for a live run's and leaves it.
  (void)::flock(fd_, LOCK_EX | LOCK_NB);
  if (::fchmod(fd_, mode) != 0) {
    // A mode the file system refuses is no reason to lose the data.
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  if (!done_) Abandon();
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (done_) ThrowRunTimeError(kBadFileNumber, target_ + ": written after it was closed");
  written_ += static_cast<std::int64_t>(bytes.size());
  // The buffer is made on the first write: a writer given its whole content
  // at once (and every one a commit holds) never needs it.
  if (buffer_.capacity() < kBlock * 4) buffer_.reserve(kBlock * 4);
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
  sent_ += static_cast<std::int64_t>(bytes.size());
#ifdef SYNC_FILE_RANGE_WRITE
  // A large file's write-back starts while it is still being written, as a
  // commit's files do once staged, so the wait at the end finds it done.
  constexpr std::int64_t kWriteBackPiece = 8 << 20;
  if (sent_ - writeBackFrom_ >= kWriteBackPiece) {
    (void)::sync_file_range(fd_, writeBackFrom_, sent_ - writeBackFrom_, SYNC_FILE_RANGE_WRITE);
    writeBackFrom_ = sent_;
  }
#endif
}

void AtomicFileWriter::Flush() {
  WriteOut(buffer_);
  buffer_.clear();
}

void AtomicFileWriter::Finish(bool durable) {
  if (done_ || finished_) ThrowRunTimeError(kBadFileNumber, target_ + ": committed after it was closed");
  Flush();
  if (durable) {
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
      const int err = errno;
      Abandon();
      ThrowErrno(err, target_);
    }
  } else {
#ifdef SYNC_FILE_RANGE_WRITE
    // Start the write-back now, so that the wait for it at the commit of the
    // whole group finds most of it done.
    (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    const int err = errno;
    Abandon();
    ThrowErrno(err, target_);
  }
  finished_ = true;
}

void AtomicFileWriter::PutInPlace() {
  const OwnChange renamed = BeginOwnChange(target_);
  if (::rename(temporary_.get(), target_.c_str()) != 0) {
    const int err = errno;
    EndOwnChange(renamed, false);
    Abandon();
    ThrowErrno(err, target_);
  }
  EndOwnChange(renamed, true);
  done_ = true;
  ForgetPending(temporary_.get());
}

namespace {
bool JournalCoversAllFiles(const char* path);
int WaitForWriteBack(int fd, bool dataOnly);
}  // namespace

void AtomicFileWriter::Commit() {
  // Where one journal commit carries every change (ext4, XFS), the file's
  // data is only waited for here, and the directory's fsync after the rename
  // makes the data, the file and its new name durable with one flush;
  // elsewhere the file gets its own fsync first.
  if (!done_ && !finished_ && JournalCoversAllFiles(temporary_.get())) {
    Flush();
    if (const int err = WaitForWriteBack(fd_, true); err != 0) {
      Abandon();
      ThrowErrno(err, target_);
    }
    Finish(false);
  } else {
    Finish(true);
  }
  // The old version is let go of beside the directory's sync rather than in
  // the rename: freeing a large file's cached pages and blocks is most of
  // what replacing it costs.
  const int oldVersion = ::open(target_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  try {
    PutInPlace();
  } catch (...) {
    if (oldVersion >= 0) ::close(oldVersion);
    throw;
  }
  std::thread release;
  if (oldVersion >= 0) {
    try {
      release = StartQuietThread([oldVersion] { ::close(oldVersion); });
    } catch (const std::system_error&) {
      ::close(oldVersion);
    }
  }
  SyncDirectory(DirectoryOf(target_));
  if (release.joinable()) release.join();
}

void AtomicFileWriter::Abandon() {
  if (done_) return;
  done_ = true;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (temporary_) {
    const OwnChange removed = BeginOwnChange(temporary_.get());
    ::unlink(temporary_.get());
    EndOwnChange(removed, false);
    ForgetPending(temporary_.get());
  }
  buffer_.clear();
}

void SyncDirectory(const std::string& hostDir) {
  // A rename survives a crash only once its directory is synced.
  const int dir = ::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
}

void RemovePendingTemporaries() {
  for (std::atomic<const char*>& slot : pendingTemporaries) {
    if (const char* path = slot.exchange(nullptr)) ::unlink(path);
  }
}

void ReplaceFile(std::string_view dosPath, std::string_view bytes) {
  AtomicFileWriter writer(dosPath);
  // The whole content is at hand: one write, without a copy through the buffer.
  writer.written_ += static_cast<std::int64_t>(bytes.size());
  writer.WriteOut(bytes);
  writer.Commit();
}

// ---- FileCommit

namespace {

// True where one journal commit holds the metadata of every file changed
// before it, so that an fsync of one file, once the data of all has been
// written, makes all of them durable.
bool JournalCoversAllFiles(const char* path) {
#ifdef __linux__
  struct statfs fs {};
  if (::statfs(path, &fs) != 0) return false;
  constexpr long kExt4 = 0xEF53;
  constexpr long kXfs = 0x58465342;
  constexpr long kTmpfs = 0x01021994;  // nothing to make durable
  return fs.f_type == kExt4 || fs.f_type == kXfs || fs.f_type == kTmpfs;
#else
  (void)path;
  return false;
#endif
}

// Waits until the file's data has been written; with `dataOnly` false (or
// where that wait cannot be had) its own fsync makes it durable.
int WaitForWriteBack(int fd, bool dataOnly) {
#ifdef SYNC_FILE_RANGE_WRITE
  if (dataOnly) {
    if (::sync_file_range(fd, 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0) {
      return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ESPIPE) return errno;
  }
#else
  (void)dataOnly;
#endif
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return errno;
  return 0;
}

}  // namespace

struct FileCommit::Staged {
  std::unique_ptr<AtomicFileWriter> writer;  // empty for a deletion
  std::string deletion;                      // host path of a file to delete
  int tag = 0;
};

FileCommit::FileCommit() = default;
FileCommit::~FileCommit() { Discard(); }

void FileCommit::Stage(std::string_view dosPath, std::string_view bytes, int tag) {
  Stage(Prepare(dosPath, bytes), tag);
}

PreparedFile FileCommit::Prepare(std::string_view dosPath, std::string_view bytes) {
  PreparedFile file;
  file.writer_ = std::make_unique<AtomicFileWriter>(dosPath);
  file.writer_->written_ += static_cast<std::int64_t>(bytes.size());
  file.writer_->WriteOut(bytes);
  file.writer_->Finish(false);
  return file;
}

void FileCommit::Stage(PreparedFile file, int tag) {
  if (file) staged_.push_back({std::move(file.writer_), {}, tag});
}

void FileCommit::StageDelete(std::string_view dosPath, int tag) {
  std::string host;
  try {
    host = ResolveExisting(dosPath);
  } catch (const RunTimeError& e) {
    if (e.code == kFileNotFound || e.code == kPathNotFound) return;
    throw;
  }
  staged_.push_back({nullptr, std::move(host), tag});
}

namespace {

// The old versions the renames and deletions of a commit let go of, held
// until all are done and then let go of side by side: freeing the blocks of
// a replaced file is most of what replacing it costs, and separate files
// are freed in parallel.
class OldVersions {
 public:
  OldVersions() = default;
  OldVersions(const OldVersions&) = delete;
  OldVersions& operator=(const OldVersions&) = delete;
  ~OldVersions() { Release(); }

  void Hold(const std::string& hostPath) {
    if (held_.size() >= kMostHeld) return;
    const int fd = ::open(hostPath.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) held_.push_back(fd);
  }

  void Release() {
    constexpr std::size_t kFilesPerThread = 16;
    const std::size_t threads =
        std::min<std::size_t>(static_cast<std::size_t>(WorkerThreads()), held_.size() / kFilesPerThread);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      for (std::size_t i; (i = next++) < held_.size();) ::close(held_[i]);
    };
    std::vector<std::thread> others;
    try {
      for (std::size_t t = 1; t < threads; ++t) others.push_back(StartQuietThread(work));
    } catch (const std::system_error&) {
      // Fewer threads only take longer.
    }
    work();
    for (std::thread& t : others) t.join();
    held_.clear();
  }

 private:
  static constexpr std::size_t kMostHeld = 256;  // well within the open-file limit
  std::vector<int> held_;
};

}  // namespace

namespace {

constexpr std::string_view kRecordStart{"DRAV commit 1\0", 14};
constexpr std::string_view kRecordEnd{"end\0", 4};

// The record's bytes: fields end in a NUL, which no file name holds.
void AddField(std::string& record, std::string_view field) {
  record.append(field);
  record.push_back('\0');
}

int WriteAll(int fd, std::string_view bytes) {
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + offset, bytes.size() - offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    offset += static_cast<std::size_t>(n);
  }
  return 0;
}

int SyncFile(int fd) { return ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS ? errno : 0; }

void RemoveRecord(const std::string& path) {
  const OwnChange change = BeginOwnChange(path);
  ::unlink(path.c_str());
  EndOwnChange(change, false);
}

}  // namespace

void FileCommit::Commit() {
  failedTags_.clear();
  std::optional<RunTimeError> first;
  const auto fail = [&](const RunTimeError& e, int tag) {
    failedTags_.push_back(tag);
    if (!first) first = e;
  };
  const auto failErrno = [&](int err, const std::string& path, int tag) {
    try {
      ThrowErrno(err, path);
    } catch (const RunTimeError& e) {
      fail(e, tag);
    }
  };
  const auto dropFailed = [&] {
    for (Staged& s : staged_) {
      if (std::find(failedTags_.begin(), failedTags_.end(), s.tag) == failedTags_.end()) continue;
      if (s.writer) s.writer->Abandon();
      s.writer.reset();
      s.deletion.clear();
    }
  };
  const auto directoryOf = [](const Staged& s) {
    return s.writer ? DirectoryOf(s.writer->target_) : s.deletion.empty() ? std::string() : DirectoryOf(s.deletion);
  };
  // Every new file is durable before any is renamed into place. First the
  // wait for the write-back started when each was staged; then, where one
  // journal commit carries the metadata of every file (ext4, XFS), a single
  // fsync makes them all durable with one flush of the disk's cache;
  // elsewhere each file gets its own fsync.
  // One commit serves only files of one such file system.
  bool oneCommitServesAll = true;
  dev_t device = 0;
  bool firstFile = true;
  std::string lastDirectory;
  for (Staged& s : staged_) {
    if (!s.writer) continue;
    // Files of one directory lie on one file system: it is asked once.
    std::string dir = DirectoryOf(s.writer->target_);
    if (!firstFile && dir == lastDirectory) continue;
    lastDirectory = std::move(dir);
    struct stat st {};
    if (!JournalCoversAllFiles(s.writer->temporary_.get()) || ::stat(s.writer->temporary_.get(), &st) != 0 ||
        (!firstFile && st.st_dev != device)) {
      oneCommitServesAll = false;
      break;
    }
    device = st.st_dev;
    firstFile = false;
  }
  int last = -1;
  for (Staged& s : staged_) {
    if (!s.writer) continue;
    const int fd = ::open(s.writer->temporary_.get(), O_RDONLY | O_CLOEXEC);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0) {
      err = WaitForWriteBack(fd, oneCommitServesAll);
      ::close(fd);
    }
    if (err != 0) {
      failErrno(err, s.writer->target_, s.tag);
    } else {
      last = static_cast<int>(&s - staged_.data());
    }
  }
  dropFailed();

  // The record of each directory where more than one change is made; one
  // rename alone needs none. It is written after the files' data, so that
  // the one flush that makes it durable makes them durable too.
  struct Record {
    std::string dir;
    std::string path;
    std::string bytes;
    int changes = 0;
    bool written = false;
  };
  std::vector<Record> records;
  for (const Staged& s : staged_) {
    const std::string dir = directoryOf(s);
    if (dir.empty()) continue;
    auto r = std::find_if(records.begin(), records.end(), [&](const Record& x) { return x.dir == dir; });
    if (r == records.end()) {
      records.push_back({dir, dir + "/" + std::string(kCommitRecordName), std::string(kRecordStart), 0, false});
      r = records.end() - 1;
    }
    ++r->changes;
    if (s.writer) {
      AddField(r->bytes, "R");
      AddField(r->bytes, BaseOf(s.writer->temporary_.get()));
      AddField(r->bytes, BaseOf(s.writer->target_));
    } else {
      AddField(r->bytes, "D");
      AddField(r->bytes, BaseOf(s.deletion));
    }
  }
  int recordErr = 0;
  int lastRecordFd = -1;
  for (Record& r : records) {
    if (r.changes < 2 || recordErr != 0) continue;
    r.bytes.append(kRecordEnd);
    // A record no one finished is finished before this one takes its place.
    if (HasInterruptedCommit(r.dir)) CompleteInterruptedCommit(r.dir);
    // From here on a temporary named in the record is the record's: a signal
    // that ends the run leaves it for the next run to put in place.
    for (const Staged& s : staged_) {
      if (s.writer && directoryOf(s) == r.dir) ForgetPending(s.writer->temporary_.get());
    }
    const OwnChange created = BeginOwnChange(r.path);
    const int fd = ::open(r.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    EndOwnChange(created, fd >= 0);
    if (fd < 0) {
      recordErr = errno;
      break;
    }
    r.written = true;
    int err = WriteAll(fd, r.bytes);
    if (err == 0 && !oneCommitServesAll) {
      err = SyncFile(fd);
      if (err == 0) SyncDirectory(r.dir);
    }
    if (err != 0) {
      ::close(fd);
      recordErr = err;
      break;
    }
    if (lastRecordFd >= 0) ::close(lastRecordFd);
    lastRecordFd = fd;
  }
  // The one flush: of the last record where there is one, else of the last file.
  if (oneCommitServesAll && recordErr == 0) {
    int fd = lastRecordFd;
    if (fd < 0 && last >= 0 && staged_[static_cast<std::size_t>(last)].writer) {
      fd = ::open(staged_[static_cast<std::size_t>(last)].writer->temporary_.get(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) recordErr = errno;
    }
    if (fd >= 0) {
      recordErr = SyncFile(fd);
      if (fd != lastRecordFd) ::close(fd);
    }
  }
  if (lastRecordFd >= 0) ::close(lastRecordFd);
  if (recordErr != 0) {
    // Nothing is known to be durable: no staged file goes into place. The
    // records go first, so that none ever names a temporary removed.
    for (Record& r : records) {
      if (r.written) RemoveRecord(r.path);
    }
    for (Staged& s : staged_) {
      const std::string dir = directoryOf(s);
      if (!dir.empty()) failErrno(recordErr, s.writer ? s.writer->target_ : s.deletion, s.tag);
    }
    dropFailed();
    staged_.clear();
    if (first) throw *first;
    return;
  }

  std::vector<std::string> directories;
  OldVersions old;
  for (Staged& s : staged_) {
    std::string dir;
    try {
      if (s.writer) {
        dir = DirectoryOf(s.writer->target_);
        old.Hold(s.writer->target_);
        s.writer->PutInPlace();
      } else if (!s.deletion.empty()) {
        dir = DirectoryOf(s.deletion);
        old.Hold(s.deletion);
        const OwnChange change = BeginOwnChange(s.deletion);
        const int rc = ::unlink(s.deletion.c_str());
        const int err = errno;
        EndOwnChange(change, false);
        if (rc != 0 && err != ENOENT) ThrowErrno(err, s.deletion);
      }
    } catch (const RunTimeError& e) {
      fail(e, s.tag);
    }
    if (!dir.empty() && std::find(directories.begin(), directories.end(), dir) == directories.end()) {
      directories.push_back(dir);
    }
  }
  staged_.clear();
  for (const std::string& dir : directories) SyncDirectory(dir);
  // Where the journal keeps the order of changes, the record's removal is
  // durable before anything a later run does there; elsewhere it is synced.
  for (Record& r : records) {
    if (!r.written) continue;
    RemoveRecord(r.path);
    if (!oneCommitServesAll) SyncDirectory(r.dir);
  }
  old.Release();
  if (first) throw *first;
}

namespace {

bool PresentEntry(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A name of the record's names one entry of the directory itself.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace

bool HasInterruptedCommit(const std::string& hostDir) {
  return PresentEntry(hostDir + "/" + std::string(kCommitRecordName));
}

bool CompleteInterruptedCommit(const std::string& hostDir) {
  const std::string path = hostDir + "/" + std::string(kCommitRecordName);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  std::string bytes;
  if (S_ISREG(st.st_mode) && st.st_size < (1 << 24)) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) {
      try {
        SizeFor(fd, path, bytes, static_cast<std::size_t>(st.st_size) + 1);
        const std::optional<std::size_t> used =
            ReadToEnd(fd, path, bytes, [](std::size_t size) { return size < (1 << 24) ? size * 2 : 0; });
        bytes.resize(used.value_or(0));
      } catch (const RunTimeError&) {
        bytes.clear();  // read as not whole
      }
    }
  }
  struct Change {
    bool rename;
    std::string temporary;
    std::string target;
  };
  std::vector<Change> changes;
  bool whole = bytes.starts_with(kRecordStart) && bytes.ends_with(kRecordEnd);
  if (whole) {
    std::string_view rest = std::string_view(bytes).substr(kRecordStart.size());
    rest.remove_suffix(kRecordEnd.size());
    const auto field = [&](std::string& out) {
      const std::size_t nul = rest.find('\0');
      if (nul == std::string_view::npos) return false;
      out.assign(rest.substr(0, nul));
      rest.remove_prefix(nul + 1);
      return true;
    };
    while (whole && !rest.empty()) {
      std::string kind;
      Change c;
      whole = field(kind);
      if (whole && kind == "R") {
        c.rename = true;
        whole = field(c.temporary) && field(c.target) && IsReplacementTemporaryName(c.temporary) &&
                PlainName(c.target);
      } else if (whole && kind == "D") {
        c.rename = false;
        whole = field(c.target) && PlainName(c.target);
      } else {
        whole = false;
      }
      if (whole) changes.push_back(std::move(c));
    }
  }
  if (whole) {
    // The changes were made in order, and a temporary goes only by its
    // rename: the last one missing marks how far the commit came.
    std::size_t from = 0;
    for (std::size_t i = changes.size(); i-- > 0;) {
      if (changes[i].rename && !PresentEntry(hostDir + "/" + changes[i].temporary)) {
        from = i + 1;
        break;
      }
    }
    for (std::size_t i = from; i < changes.size(); ++i) {
      const std::string target = hostDir + "/" + changes[i].target;
      if (changes[i].rename) {
        const std::string temporary = hostDir + "/" + changes[i].temporary;
        struct stat t {};
        if (::lstat(temporary.c_str(), &t) == 0 && S_ISREG(t.st_mode)) (void)::rename(temporary.c_str(), target.c_str());
      } else {
        (void)::unlink(target.c_str());
      }
    }
    SyncDirectory(hostDir);
  }
  ::unlink(path.c_str());
  SyncDirectory(hostDir);
  return true;
}

void FileCommit::DiscardSince(std::size_t mark) {
  while (staged_.size() > mark) {
    if (staged_.back().writer) staged_.back().writer->Abandon();
    staged_.pop_back();
  }
}

bool FileCommit::Empty() const { return staged_.empty(); }
std::size_t FileCommit::Mark() const { return staged_.size(); }

void FileCommit::Retag(std::size_t mark, int tag) {
  for (std::size_t k = mark; k < staged_.size(); ++k) staged_[k].tag = tag;
}

void FileCommit::Discard() {
  for (Staged& s : staged_) {
    if (s.writer) s.writer->Abandon();
  }
  staged_.clear();
}

}  // namespace platform
